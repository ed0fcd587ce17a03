// The bell: a short tone through SDL audio where there is a device, silence where there is none.
// Ringing never fails and never waits for the sound to end.
#pragma once

#include <SDL.h>

namespace lexideck::console::window {

class Bell {
 public:
  Bell() = default;
  Bell(const Bell&) = delete;
  Bell& operator=(const Bell&) = delete;
  ~Bell() { close(); }

  void ring();
  // Lets go of the audio device; a later bell opens it again.
  void close();

  // False once opening an audio device has failed: the bell is silent from then on.
  bool has_sound() const { return !failed_; }

 private:
  bool open();

  SDL_AudioDeviceID device_ = 0;
  bool failed_ = false;
  bool audio_initialised_ = false;
};

}  // namespace lexideck::console::window

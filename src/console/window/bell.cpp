// A PC speaker's beep: a square wave of about 800 Hz for a fifth of a second, queued to SDL
// audio. The audio device is opened at the first bell, so a program that never rings never
// touches the sound system.
#include "console/window/bell.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace lexideck::console::window {
namespace {

constexpr int kSampleRate = 22050;
constexpr int kToneHertz = 800;
constexpr int kToneMilliseconds = 200;
constexpr int kEdgeSamples = 64;   // soft start and end, so the tone does not click
constexpr std::int16_t kVolume = 3000;
// Bells rung faster than they sound are dropped rather than queued up for minutes.
constexpr Uint32 kMostQueuedBytes = kSampleRate * 2;

std::vector<std::int16_t> make_tone() {
  const int samples = kSampleRate * kToneMilliseconds / 1000;
  const int half_period = kSampleRate / kToneHertz / 2;
  std::vector<std::int16_t> tone(static_cast<std::size_t>(samples));
  for (int i = 0; i < samples; ++i) {
    const int edge = std::min({i, samples - 1 - i, kEdgeSamples});
    const int level = kVolume * edge / kEdgeSamples;
    tone[static_cast<std::size_t>(i)] =
        static_cast<std::int16_t>((i / half_period) % 2 == 0 ? level : -level);
  }
  return tone;
}

}  // namespace

void Bell::close() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  if (audio_initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  device_ = 0;
  audio_initialised_ = false;
}

bool Bell::open() {
  if (device_ != 0) return true;
  if (failed_) return false;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    failed_ = true;
    return false;
  }
  audio_initialised_ = true;
  SDL_AudioSpec wanted{};
  wanted.freq = kSampleRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = 1024;
  wanted.callback = nullptr;  // queued, not pulled
  SDL_AudioSpec got{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, 0);
  if (device_ == 0) {
    failed_ = true;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audio_initialised_ = false;
    return false;
  }
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void Bell::ring() {
  if (!open()) return;
  if (SDL_GetQueuedAudioSize(device_) > kMostQueuedBytes) return;
  static const std::vector<std::int16_t> tone = make_tone();
  // A failed queue is a bell not heard, nothing more.
  SDL_QueueAudio(device_, tone.data(), static_cast<Uint32>(tone.size() * sizeof(std::int16_t)));
}

}  // namespace lexideck::console::window

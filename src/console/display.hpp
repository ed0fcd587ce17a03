// The interface a display back-end implements: a terminal that presents characters, a window
// that presents pixels, or the headless display of the tests.
//
// A display only reads the console's screen model and only writes keys into the key queue; it
// never decides what the program shows.
#pragma once

#include "console/clock.hpp"
#include "console/key_queue.hpp"

namespace lexideck::console {

class Console;
enum class Mode;

class Display {
 public:
  virtual ~Display() = default;

  // The console changed mode (start -> graphics, graphics -> text, ... -> start). The model
  // already holds the new mode's content. On the way back to start mode the model still holds
  // the last screen, so a terminal can leave it on its own screen.
  virtual void mode_changed(const Console& console, Mode previous) = 0;

  // Show the model as it is now. Called at most about 60 times a second; should be cheap when
  // nothing changed (compare the screen's generation with the one last shown). A back-end
  // that must keep its window responsive may gather input here for the next `pump_keys`.
  virtual void present(const Console& console) = 0;

  // Move input that is waiting into the queue, without blocking.
  virtual void pump_keys(KeyQueue& keys) = 0;

  // Sleep until `deadline`, or until input arrives. Input that ends the sleep early must be
  // moved into the queue, so that the next wait does not end at once on the same input.
  virtual void wait_until(Clock::time_point deadline, KeyQueue& keys) = 0;

  // Throw away input typed so far that has not reached the queue yet (the console clears the
  // queue itself).
  virtual void discard_pending_input() = 0;

  // Sound the bell (code 7 printed).
  virtual void bell() = 0;

  // The program is ending: let go of the screen and show the cursor again.
  virtual void program_ended(const Console& console) = 0;

  // The program has ended (the console is back in start mode) while this display still shows
  // it on a screen of its own, as a window does: keep the last screen of `last_mode` on show
  // until the user is done with it (a key, a click, the close button), as the PC's monitor kept
  // it. A recorded end signal ends the hold at once and is left for the program to act on.
  // Displays whose screen outlives the program anyway (a terminal) keep nothing here.
  virtual void hold_last_screen(const Console& /*console*/, Mode /*last_mode*/) {}
};

}  // namespace lexideck::console

// The headless display: scripted keys, records for tests, text rows and PNG output.
#include "console/headless/headless_display.hpp"

#if LEXIDECK_HEADLESS_PNG
#include <png.h>
#endif

#include <utility>

#include "charset/cp437.hpp"
#include "console/end_request.hpp"
#include "console/palette.hpp"
#include "console/render.hpp"
#include "could_not.hpp"

namespace lexideck::console::headless {

ScriptEntry key(std::string key_string) { return ScriptEntry{std::move(key_string), 0}; }

ScriptEntry idle(int polls) { return ScriptEntry{std::string(), polls}; }

// A zero byte in `text` becomes a one-character string of code 0, which is no key string, so
// `append` refuses it later.
KeyScript typed(std::string_view text) {
  KeyScript keys;
  for (const char c : text) keys.push_back(key(std::string(1, c)));
  return keys;
}

KeyScript script(std::initializer_list<KeyScript> parts) {
  KeyScript keys;
  for (const KeyScript& part : parts) keys.insert(keys.end(), part.begin(), part.end());
  return keys;
}

// Goes through `append`, so a bad key makes the constructor throw as well.
HeadlessDisplay::HeadlessDisplay(KeyScript keys) { append(keys); }

void HeadlessDisplay::append(const KeyScript& keys) {
  for (const ScriptEntry& entry : keys) {
    // Dropped here because `pump_keys` spends a whole poll on any entry it meets: a queued idle(0)
    // would act like idle(1).
    if (entry.key.empty() && entry.idle_polls <= 0) continue;
    // A mistyped script would otherwise lose the key silently and end the run early.
    if (!entry.key.empty() && !is_key_string(entry.key)) {
      throw std::invalid_argument("not a key string in the key script");
    }
    // Entries are stored as they are checked, so those before a bad key stay in the script when it
    // throws.
    script_.push_back(entry);
  }
}

void HeadlessDisplay::mode_changed(const Console& console, Mode) {
  mode_changes_.push_back(console.mode());
}

// Like every display, it acts on a recorded end signal, so the program's ending can be tested.
void HeadlessDisplay::present(const Console&) {
  // Counted before the signal check, so the call that ends the program is included.
  ++presents_;
  throw_if_end_signalled();
}

void HeadlessDisplay::pump_keys(KeyQueue& keys) {
  ++polls_;
  throw_if_end_signalled();
  if (script_.empty()) {
    // Keys still waiting in the queue hold this off: the run ends only when both script and queue
    // are empty.
    if (keys.empty()) throw ScriptSpent();
    return;
  }
  // Each poll handles one entry at most. idle(3) counts down 2, 1, 0 and leaves on the third poll,
  // so the fourth takes the next entry. `next` refers into the deque, so its key must be moved out
  // before pop_front.
  ScriptEntry& next = script_.front();
  if (!next.key.empty()) {
    keys.push(std::move(next.key));
    script_.pop_front();
  } else if (--next.idle_polls <= 0) {
    script_.pop_front();
  }
}

void HeadlessDisplay::wait_until(Clock::time_point deadline, KeyQueue&) {
  // Recorded first, so a wait cut short by an end signal still shows in `waits()`, though the
  // clock then stays put.
  waits_.push_back(deadline);
  throw_if_end_signalled();
  clock_.advance_to(deadline);
}

void HeadlessDisplay::program_ended(const Console&) { ended_ = true; }

std::string text_row(const Console& console, int row) {
  std::string out;
  // UTF-8 takes at most three bytes up to U+FFFF, kNotAGlyph included.
  out.reserve(kColumns * 3);
  for (int column = 1; column <= kColumns; ++column) {
    if (console.mode() == Mode::graphics) {
      const auto glyph = console.recover_cell(row, column);
      if (glyph) {
        charset::append_utf8(out, console.code_page().to_unicode(glyph->character));
      } else {
        out += kNotAGlyph;
      }
    } else {
      const std::uint8_t code = console.screen().cell(row, column).character;
      charset::append_utf8(out, console.code_page().to_unicode(code));
    }
  }
  return out;
}

std::string trimmed_row(const Console& console, int row) {
  std::string out = text_row(console, row);
  // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so everything is erased.
  out.erase(out.find_last_not_of(' ') + 1);
  return out;
}

std::vector<std::string> text_rows(const Console& console) {
  std::vector<std::string> rows;
  for (int row = 1; row <= console.rows(); ++row) rows.push_back(text_row(console, row));
  return rows;
}

#if LEXIDECK_HEADLESS_PNG
void write_png(const Console& console, const std::string& path) {
  const Raster raster = render_colours(console);
  std::vector<png_byte> rgb;
  rgb.reserve(raster.colours.size() * 3);
  for (const std::uint8_t colour : raster.colours) {
    const Rgb c = palette_colour(colour);
    rgb.push_back(c.red);
    rgb.push_back(c.green);
    rgb.push_back(c.blue);
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(raster.width);
  image.height = static_cast<png_uint_32>(raster.height);
  image.format = PNG_FORMAT_RGB;
  const int ok = png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr);
  // The message is copied and the image freed before the throw, so failure releases it too.
  const std::string why = ok ? "" : path + ": " + image.message;
  png_image_free(&image);
  if (!ok) throw CouldNot(why);
}
#else
void write_png(const Console&, const std::string& path) {
  throw CouldNot(path + ": this build writes no PNG files (it has no libpng)");
}
#endif

}  // namespace lexideck::console::headless

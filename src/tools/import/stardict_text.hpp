// The text parts of a StarDict entry made one plain line, as a Lexideck meaning is: markup tags
// removed, character references decoded, line and block breaks and runs of white space made
// single blanks, list items and table cells split by "; ".
#pragma once

#include <string>
#include <string_view>

namespace lexideck::tools {

// True for the data types that hold text: m (plain), l (plain in some local encoding, read as
// UTF-8), t (phonetic), y (readings), g (Pango markup), h (HTML), x (XDXF), k (KingSoft XML),
// w (MediaWiki).
bool is_text_type(char type);

// The part's text as one line with no blank at either end. Plain types are only folded; the
// markup types lose their tags (and what script, style and XDXF's <k> headword hold) and have
// &amp; &lt; &#233; &#xE9; and the HTML names decoded.
std::string stardict_text(std::string_view text, char type);

// `next` appended to `line` (both stardict_text lines) after the "; " between items, or after a
// blank alone when `line` already ends in punctuation.
void append_item(std::string& line, std::string_view next);

}  // namespace lexideck::tools

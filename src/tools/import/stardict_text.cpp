// StarDict text parts to one plain line: tags, character references and white space.
#include "tools/import/stardict_text.hpp"

#include <array>
#include <cstdint>
#include <vector>

#include "charset/ascii.hpp"
#include "charset/cp437.hpp"

namespace lexideck::tools {
namespace {

// The HTML names of U+00A0 to U+00FF, in order.
constexpr std::array<std::string_view, 96> kLatin1Names = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",
    "uml",    "copy",   "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",
    "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",  "para",   "middot",
    "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest",
    "Agrave", "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil",
    "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave", "Iacute", "Icirc",  "Iuml",
    "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",   "times",
    "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",
    "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil",
    "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",
    "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide",
    "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};

// The Greek letters from U+0391 (the small ones from U+03B1, named in lower case); U+03A2 has no
// capital, and its small letter, the final sigma, is "sigmaf".
constexpr std::array<std::string_view, 25> kGreekNames = {
    "Alpha", "Beta",    "Gamma", "Delta", "Epsilon", "Zeta",  "Eta", "Theta", "Iota",
    "Kappa", "Lambda",  "Mu",    "Nu",    "Xi",      "Omicron", "Pi", "Rho",  "",
    "Sigma", "Tau",     "Upsilon", "Phi", "Chi",     "Psi",   "Omega"};

struct NamedCharacter {
  std::string_view name;
  char32_t character;  // 0: a mark of writing direction or joining, which is dropped
};

constexpr std::array<NamedCharacter, 46> kOtherNames = {{
    {"quot", 0x22},     {"amp", 0x26},      {"apos", 0x27},     {"lt", 0x3C},
    {"gt", 0x3E},       {"OElig", 0x152},   {"oelig", 0x153},   {"Scaron", 0x160},
    {"scaron", 0x161},  {"Yuml", 0x178},    {"fnof", 0x192},    {"circ", 0x2C6},
    {"tilde", 0x2DC},   {"sigmaf", 0x3C2},  {"ensp", 0x2002},   {"emsp", 0x2003},
    {"thinsp", 0x2009}, {"zwnj", 0},        {"zwj", 0},         {"lrm", 0},
    {"rlm", 0},         {"ndash", 0x2013},  {"mdash", 0x2014},  {"lsquo", 0x2018},
    {"rsquo", 0x2019},  {"sbquo", 0x201A},  {"ldquo", 0x201C},  {"rdquo", 0x201D},
    {"bdquo", 0x201E},  {"dagger", 0x2020}, {"Dagger", 0x2021}, {"bull", 0x2022},
    {"hellip", 0x2026}, {"permil", 0x2030}, {"prime", 0x2032},  {"Prime", 0x2033},
    {"lsaquo", 0x2039}, {"rsaquo", 0x203A}, {"euro", 0x20AC},   {"trade", 0x2122},
    {"larr", 0x2190},   {"rarr", 0x2192},   {"minus", 0x2212},  {"infin", 0x221E},
    {"le", 0x2264},     {"ge", 0x2265},
}};

// What named_character gives for a name HTML does not have.
constexpr char32_t kNoName = 0xFFFFFFFF;
// A tag longer than this is taken for text, so a stray '<' costs little however long the text.
constexpr std::size_t kMaxTag = 4096;
// A character reference longer than this ("&#x0010FFFF;") is none.
constexpr std::size_t kMaxReference = 12;

char32_t named_character(std::string_view name) {
  for (std::size_t i = 0; i < kLatin1Names.size(); ++i) {
    if (kLatin1Names[i] == name) return static_cast<char32_t>(0xA0 + i);
  }
  for (const NamedCharacter& n : kOtherNames) {
    if (n.name == name) return n.character;
  }
  for (std::size_t i = 0; i < kGreekNames.size(); ++i) {
    const std::string_view greek = kGreekNames[i];
    if (greek.empty() || name.size() != greek.size() || name.substr(1) != greek.substr(1)) continue;
    if (name[0] == greek[0]) return static_cast<char32_t>(0x391 + i);
    if (name[0] == charset::ascii_lower(greek[0])) return static_cast<char32_t>(0x3B1 + i);
  }
  return kNoName;
}

bool is_white(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == '\0'; }

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool ends_in_punctuation(std::string_view line) {
  return !line.empty() && std::string_view(".,;:!?").find(line.back()) != std::string_view::npos;
}

// The line being built: a blank or an item's "; " waits until more text follows, so runs of
// white space become one blank and neither end has one.
class Line {
 public:
  void blank() {
    if (pending_ == kNone) pending_ = kBlank;
  }
  void item() { pending_ = kItem; }
  void put(char c) {
    flush();
    out_ += c;
  }
  // A decoded character reference: 0 for a mark of direction or joining, which is dropped.
  void put(char32_t c) {
    if (c == 0) return;
    if ((c < 0x80 && is_white(static_cast<char>(c))) || c == 0xA0 || c == 0x2002 || c == 0x2003 ||
        c == 0x2009) {
      blank();
      return;
    }
    flush();
    charset::append_utf8(out_, c);
  }
  std::string take() { return std::move(out_); }

 private:
  enum Pending { kNone, kBlank, kItem };

  void flush() {
    if (pending_ != kNone && !out_.empty()) {
      if (pending_ == kItem && !ends_in_punctuation(out_)) out_ += ';';
      out_ += ' ';
    }
    pending_ = kNone;
  }

  std::string out_;
  Pending pending_ = kNone;
};

void put_plain(std::string_view text, Line& line) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (is_white(text[i])) {
      line.blank();
    } else if (text[i] == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xA0') {
      line.blank();  // a no-break space, as a blank
      ++i;
    } else {
      line.put(text[i]);
    }
  }
}

enum class TagKind { kInline, kBreak, kItem, kHidden };

// What a tag does to the line. XDXF's <tr> is a transcription, HTML's a table row.
TagKind tag_kind(std::string_view name, char type) {
  static constexpr std::string_view kBreaks[] = {
      "br", "p", "div", "h1", "h2", "h3", "h4", "h5", "h6", "dl", "dt", "dd", "blockquote",
      "ul", "ol", "table", "hr", "center", "pre", "section", "article", "header", "footer", "def"};
  for (std::string_view b : kBreaks) {
    if (name == b) return TagKind::kBreak;
  }
  if (name == "tr") return type == 'x' ? TagKind::kInline : TagKind::kBreak;
  if (name == "li" || name == "td" || name == "th") return TagKind::kItem;
  if (name == "script" || name == "style" || (name == "k" && type == 'x')) return TagKind::kHidden;
  return TagKind::kInline;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = charset::ascii_lower(c);
  return out;
}

// The markup being read: its type, the line, and the tags whose content is hidden but that were
// found without a closing tag (so each is looked for only once, whatever the text).
struct Markup {
  std::string_view text;
  char type;
  Line& line;
  std::vector<std::string> unclosed;
};

// The end of "</name ...>" from `from` on, ignoring case; npos when there is none.
std::size_t closing_tag_end(Markup& m, std::size_t from, const std::string& name) {
  for (const std::string& u : m.unclosed) {
    if (u == name) return std::string_view::npos;
  }
  const std::string_view text = m.text;
  for (std::size_t at = text.find("</", from); at != std::string_view::npos;
       at = text.find("</", at + 2)) {
    const std::string_view rest = text.substr(at + 2);
    if (rest.size() < name.size() || lower(rest.substr(0, name.size())) != name) continue;
    if (rest.size() > name.size() && (is_letter(rest[name.size()]) || is_digit(rest[name.size()]))) continue;
    const std::size_t end = text.find('>', at);
    return end == std::string_view::npos ? text.size() : end + 1;
  }
  m.unclosed.push_back(name);
  return std::string_view::npos;
}

// The markup at `at` (a '<'): applied to the line, returning the place after it, or 0 when the
// '<' is only a character.
std::size_t take_tag(Markup& m, std::size_t at) {
  const std::string_view text = m.text;
  const std::string_view rest = text.substr(at);
  if (rest.starts_with("<!--")) {
    const auto end = text.find("-->", at + 4);
    return end == std::string_view::npos ? text.size() : end + 3;
  }
  if (rest.starts_with("<![CDATA[")) {
    const auto end = text.find("]]>", at + 9);
    put_plain(text.substr(at + 9, end == std::string_view::npos ? end : end - at - 9), m.line);
    return end == std::string_view::npos ? text.size() : end + 3;
  }
  const std::string_view tag = rest.substr(0, kMaxTag);
  if (tag.size() > 1 && (tag[1] == '!' || tag[1] == '?')) {  // <!DOCTYPE ...>, <?xml ...?>
    const auto end = tag.find('>');
    return end == std::string_view::npos ? 0 : at + end + 1;
  }
  std::size_t i = 1;
  const bool closing = i < tag.size() && tag[i] == '/';
  if (closing) ++i;
  if (i >= tag.size() || !is_letter(tag[i])) return 0;
  const std::size_t name_start = i;
  while (i < tag.size() &&
         (is_letter(tag[i]) || is_digit(tag[i]) || tag[i] == '-' || tag[i] == ':' || tag[i] == '_')) {
    ++i;
  }
  const std::string name = lower(tag.substr(name_start, i - name_start));
  // The attributes, whose quoted values may hold a '>'.
  for (; i < tag.size() && tag[i] != '>'; ++i) {
    if (tag[i] == '"' || tag[i] == '\'') {
      const auto quote_end = tag.find(tag[i], i + 1);
      if (quote_end == std::string_view::npos) return 0;
      i = quote_end;
    }
  }
  if (i >= tag.size()) return 0;
  const std::size_t end = at + i + 1;
  switch (tag_kind(name, m.type)) {
    case TagKind::kBreak:
      m.line.blank();
      break;
    case TagKind::kItem:
      if (closing) {
        m.line.blank();
      } else {
        m.line.item();
      }
      break;
    case TagKind::kHidden:
      if (!closing && tag[i - 1] != '/') {
        const std::size_t after = closing_tag_end(m, end, name);
        if (after != std::string_view::npos) {
          m.line.blank();
          return after;
        }
      }
      break;
    case TagKind::kInline:
      break;
  }
  return end;
}

// The character reference at `at` (a '&'): put on the line, returning the place after it, or 0
// when the '&' is only a character.
std::size_t take_reference(std::string_view text, std::size_t at, Line& line) {
  const auto semicolon = text.substr(0, at + kMaxReference).find(';', at + 1);
  if (semicolon == std::string_view::npos) return 0;
  const std::string_view body = text.substr(at + 1, semicolon - at - 1);
  if (body.empty()) return 0;
  char32_t c = kNoName;
  if (body[0] == '#') {
    const bool hex = body.size() > 1 && (body[1] == 'x' || body[1] == 'X');
    const std::string_view digits = body.substr(hex ? 2 : 1);
    if (digits.empty() || digits.size() > 8) return 0;
    std::uint32_t value = 0;
    for (const char d : digits) {
      std::uint32_t v = 0;
      if (is_digit(d)) {
        v = static_cast<std::uint32_t>(d - '0');
      } else if (hex && charset::ascii_lower(d) >= 'a' && charset::ascii_lower(d) <= 'f') {
        v = static_cast<std::uint32_t>(charset::ascii_lower(d) - 'a' + 10);
      } else {
        return 0;
      }
      value = value * (hex ? 16 : 10) + v;  // at most 8 hex digits: no overflow
    }
    c = value;
    if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  } else {
    c = named_character(body);
    if (c == kNoName) return 0;
  }
  line.put(c);
  return semicolon + 1;
}

bool is_markup_type(char type) {
  return type == 'g' || type == 'h' || type == 'x' || type == 'k' || type == 'w';
}

}  // namespace

bool is_text_type(char type) {
  return is_markup_type(type) || type == 'm' || type == 'l' || type == 't' || type == 'y';
}

std::string stardict_text(std::string_view text, char type) {
  Line line;
  if (!is_markup_type(type)) {
    put_plain(text, line);
    return line.take();
  }
  Markup markup{text, type, line, {}};
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    std::size_t next = 0;
    if (c == '<') next = take_tag(markup, i);
    if (c == '&') next = take_reference(text, i, line);
    if (next > 0) {
      i = next;
      continue;
    }
    if (is_white(c)) {
      line.blank();
    } else if (c == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xA0') {
      line.blank();
      ++i;
    } else {
      line.put(c);
    }
    ++i;
  }
  return line.take();
}

void append_item(std::string& line, std::string_view next) {
  if (next.empty()) return;
  if (!line.empty()) line += ends_in_punctuation(line) ? " " : "; ";
  line.append(next);
}

}  // namespace lexideck::tools

// A TSV or CSV source that init reads often begins with a row naming its columns by language
// ("German,English"). When that row names the two languages init was given, it is a header and
// no entry: a word "German" meaning "English" would only mislead.
#pragma once

#include <string_view>

#include "tools/import/sources.hpp"

namespace lexideck::tools {

// True when the entry's word and meaning are the two language names, in either order, ignoring
// the case of letters (of Latin letters with accents too) and blanks around them.
bool names_the_languages(const SourceEntry& entry, std::string_view first,
                         std::string_view second);

}  // namespace lexideck::tools

// The commands that write dictionaries, import and init (a whole data directory), and their
// --help texts.
#pragma once

#include <string_view>

#include "tools/commands.hpp"

namespace lexideck::tools {

inline constexpr std::string_view kImportUsage =
    "usage: lexideck-dict import [OPTIONS] SOURCE OUTPUT\n"
    "\n"
    "Writes the dictionary file OUTPUT from SOURCE: tab-separated values (.tsv), CSV\n"
    "(.csv, RFC 4180 quoting), a dictd database (.index with .dict or .dict.dz;\n"
    "SOURCE may name either file or their common stem) or a StarDict dictionary (.ifo\n"
    "with .idx, .dict or .dict.dz, and .syn if any; SOURCE may name the .ifo or the\n"
    "stem). StarDict markup (HTML, Pango, XDXF) is made plain text on one line; a\n"
    "synonym in the .syn becomes an entry of its own with its headword's meaning;\n"
    "sounds, pictures and resources are left out and counted.\n"
    "\n"
    "  --from tsv|csv|dictd|stardict\n"
    "                         the format, when the name does not tell it\n"
    "  --sort                 sort the entries by word, so a word comes before its\n"
    "                         longer forms (default: the source's order)\n"
    "  --merge                join entries that only the same typed letters reach\n"
    "                         into one, meanings in source order split by \"; \"\n"
    "  --merge=numbered       the same, the meanings numbered \"1. ... 2. ...\"\n"
    "  --case-entries         with --sort: for each word with capitals whose lower-case\n"
    "                         form has no entry, one under that form, holding a copy\n"
    "                         of the word's first screen (haus for Haus)\n"
    "  --plain-letters        with --sort: the same for its form without accents\n"
    "                         (Madchen for M\u00e4dchen; madchen too with --case-entries)\n"
    "  --reverse              turn the source around: each translation a meaning\n"
    "                         lists becomes a word meaning the source word\n"
    "  --force                replace OUTPUT if it exists\n"
    "  --columns W,M          the word's and the meaning's column (tsv, csv; default\n"
    "                         1,2), by number from 1 or by name in the header row\n"
    "  --header               the first row names the columns and is no entry\n"
    "  --encoding E           utf-8 (default), latin-1, cp1252 or cp437 (tsv, csv)\n"
    "  --keep-pronunciation   keep the pronunciations of a dictd database or StarDict\n"
    "                         dictionary that the PC character set cannot write as\n"
    "                         they are\n"
    "  --whole-meanings       with --sort --merge: one entry per word, however long\n"
    "  --source-order         with --sort --merge: each sense whole, in source order\n"
    "  --no-label             with --sort --merge: no \"(WORD)\" in front\n"
    "\n"
    "With --sort --merge every entry can be shown: lexideck-dict check finds none\n"
    "hidden behind an earlier one. Each meaning is then one screen of the result\n"
    "(640 characters): it begins with its entry's word, \"(Haus) house <n>; ...\",\n"
    "gives the translations of all senses first (the general ones before those\n"
    "with a domain tag), then their notes, examples and cross-references, and ends\n"
    "\"(more: Haus 2)\" where the rest goes on in the entry \"Haus 2\". A merged\n"
    "meaning kept whole and longer than a field holds (32767 characters) is cut\n"
    "after its last whole sense, and the report says so.\n"
    "\n"
    "Text is written in the PC character set (code page 437): characters it lacks are\n"
    "written the nearest plain way (accents it does not have are dropped) or as '?',\n"
    "and counted; words and meanings that come out mostly '?' (Russian or Greek, say)\n"
    "are warned of. Every value is written so that Lexideck reads it back exactly; a\n"
    "double quote the format cannot carry becomes a single quote. OUTPUT is written\n"
    "as an unnamed file, read back with Lexideck's reader and only then given its\n"
    "name, so a failed or interrupted import leaves nothing. OUTPUT is never the\n"
    "source itself, not even with --force.\n"
    "\n"
    "Exit status: 0 when OUTPUT was written, 1 when it was not, 2 for bad usage.\n";

// The number of names decides how they are read. Three are LANG1 LANG2 SOURCE12, and five are DIR,
// both languages and both sources. Four could be either DIR LANG1 LANG2 SOURCE12 or LANG1 LANG2
// SOURCE12 SOURCE21, which is why the text spells out the rule: the first is DIR unless it is no
// directory and the last two both name sources. The case entries are on by default here and off in
// import, so init offers --no-case-entries where import offers --case-entries. Options shared with
// import are listed by name and explained in kImportUsage alone, so a new shared option belongs in
// both texts.
inline constexpr std::string_view kInitUsage =
    "usage: lexideck-dict init [OPTIONS] [DIR] LANG1 LANG2 SOURCE12 [SOURCE21]\n"
    "\n"
    "Makes a data directory for Lexideck in one step: imports SOURCE12 as the\n"
    "LANG1-to-LANG2 dictionary and SOURCE21 (or, without it, SOURCE12 reversed) as\n"
    "the LANG2-to-LANG1 one, both with --sort --merge --case-entries; writes\n"
    "ldeck.dat naming them and a help file for the keys; then checks the directory.\n"
    "Without DIR it is your own data directory, $XDG_DATA_HOME/lexideck (by default\n"
    "~/.local/share/lexideck), where lexideck started from the desktop looks. With\n"
    "four names, the first is DIR unless it is no directory and the last two both\n"
    "name sources. A first row of a TSV or CSV source that names LANG1 and LANG2 is\n"
    "taken for a header, not an entry.\n"
    "\n"
    "  --force             replace the data files DIR already holds\n"
    "  --no-case-entries   add no entries for the words' lower-case forms (init adds\n"
    "                      them, so that haus finds Haus where there is no haus)\n"
    "  --plain-letters     add entries for their forms without accents too (Madchen\n"
    "                      and madchen for M\u00e4dchen)\n"
    "  and import's --from, --merge=numbered, --columns, --header, --encoding,\n"
    "  --keep-pronunciation, --whole-meanings, --source-order and --no-label, for\n"
    "  both sources\n"
    "\n"
    "For a FreeDict pair from Debian (apt install dict-freedict-deu-eng):\n"
    "  lexideck-dict init German English /usr/share/dictd/freedict-deu-eng.index\n"
    "\n"
    "Exit status: 0 when the directory was made and its check found no problem, 1\n"
    "when it could not be made or the check found a problem, 2 for bad usage.\n";


// The behaviour callers may count on is the one kInitUsage describes, with its three exit
// statuses: 0 for a directory made and found in order, 1 for one that could not be made or whose
// check found a problem, 2 for bad usage. Both streams come from the caller, so the output can be
// captured or sent elsewhere. A change to the order of names, the defaults or the statuses has to
// be made in the help text as well.
int run_init(Arguments args, std::ostream& out, std::ostream& err);

}  // namespace lexideck::tools

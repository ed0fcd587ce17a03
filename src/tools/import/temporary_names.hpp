// The names of import's named temporaries, where a file system has no unnamed files, and the
// removal of those a killed import left behind.
//
// A name says who made it: `.lexideck-import-BOOT-PID-START-XXXXXX`, with the machine's boot id,
// the process id and the process's start time (in clock ticks since the boot). The next import
// into the directory removes the temporaries made during this boot by a process that is gone:
// its id names no process now, or one that started at another time (the id was used again).
// Temporaries of another boot id are left alone, as another machine may be writing them (a
// directory shared over the network); without /proc the names carry no maker and stay too.
#pragma once

#include <string>

namespace lexideck::tools {

inline constexpr char kTemporaryPrefix[] = ".lexideck-import-";

// kTemporaryPrefix, followed by this process's "BOOT-PID-START-" when /proc tells them.
std::string temporary_name_prefix();

// Removes the temporaries in `directory` that a process of this boot, now gone, left; returns
// how many. Anything else, and whatever cannot be looked at, is left as it is.
int remove_stale_temporaries(const std::string& directory);

}  // namespace lexideck::tools

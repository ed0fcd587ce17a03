// File names of text field files: the checks made before the system is asked, and the lookup
// that lets names written on case-blind systems find their files here.
#pragma once

#include <string>
#include <string_view>

namespace lexideck::fieldfile {

constexpr std::size_t kMaxPathLength = 129;

// What a path names, links followed. A dangling link, or a name the system will not look up,
// is nothing; errno then says why.
enum class PathKind { kNothing, kFile, kDirectory, kOther };
PathKind path_kind(const std::string& path);

// Whether anything at all has the name, a dangling link included; errno says why not.
bool name_taken(const std::string& path);

// Throws Failure 52 for an empty name and 64 for a name with a forbidden character (a control
// code, code 127 or above, any of "+,:;<=>[]| * ?), two dots in one name part, or more than
// 129 characters. Makes no system call.
void check_file_name(std::string_view name);

// Finds the file a checked name stands for. Each name part that does not exist with exactly
// this spelling is matched against its directory's entries ignoring ASCII case (the first such
// entry in byte order wins). Returns the path to open, or throws Failure 53 when the last part
// is missing, 76 when a directory part is, and 75 when the system refuses to look.
std::string resolve_file_name(std::string_view name);

}  // namespace lexideck::fieldfile

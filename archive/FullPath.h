#pragma once

#include <string>

namespace archive {

// A file's name as the user can find it: absolute, from the current folder, in the system's own
// separators, with the "." steps left out. Nothing else is changed: the name still names the
// same file for the system (a ".." after a symbolic link is kept on POSIX; Windows, which takes
// ".." by the letters, drops it as it would itself). UTF-8 in and out; the name as given when
// the current folder cannot be told.
std::string fullPath(const std::string& name);

} // namespace archive

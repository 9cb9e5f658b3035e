#pragma once

#include <ostream>

// The tool's standard output and error as the system shows text. On Windows a console is
// written in its own terms, wide characters, so that every name reads as it was typed whatever
// the console's code page; a file or a pipe gets the UTF-8 bytes the tool writes. Elsewhere they
// are the C++ streams. Standard error is flushed after each message.
std::ostream& consoleOut();
std::ostream& consoleErr();

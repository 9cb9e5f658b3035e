#include "Console.h"

#include <iostream>

// A terminal takes the UTF-8 bytes as they are.
std::ostream& consoleOut() {
    return std::cout;
}

std::ostream& consoleErr() {
    return std::cerr;
}

#pragma once

#include "Record.h"

#include <string>

// The records the concurrent-writer tests append: long enough that a write split anywhere shows.
inline archive::Record writerRecord(char writer, int i) {
    return {std::string(1, writer), std::to_string(i), std::string(40, writer), "\"quoted, too\"",
            std::to_string(i * 7)};
}

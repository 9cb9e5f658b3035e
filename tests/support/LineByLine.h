#pragma once

#include "History.h"

#include <string_view>
#include <vector>

// The text given to DrawParser::line alone, a line at a time: what history::parse, which reads
// many lines at once where it can, must read it as. Throws history::Error as parse does.
inline std::vector<history::Draw> lineByLine(std::string_view text, std::string_view since = {}) {
    std::vector<history::Draw> draws;
    history::DrawParser parser(since);
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        if (auto draw = parser.line(text.substr(start, end - start)))
            draws.push_back(*draw);
        start = end + 1;
    }
    if (auto draw = parser.finish())
        draws.push_back(*draw);
    return draws;
}

#pragma once

#include <cstdio>
#include <string>

// A history of draws named by letters, for the import's tests: the same letter, the same fifty
// numbers; each draw on its own day from 2020/01/02 on, in order, every wheel present.
inline std::string letteredHistory(const std::string& letters) {
    static constexpr const char* kCodes[] = {"BA", "CA", "FI", "GE", "MI",
                                             "NA", "PA", "RM", "TO", "VE"};
    std::string text;
    for (std::size_t d = 0; d < letters.size(); ++d) {
        const int day = 1 + static_cast<int>(d);
        char date[32];
        std::snprintf(date, sizeof date, "2020/%02d/%02d", 1 + day / 28, 1 + day % 28);
        for (int w = 0; w < 10; ++w) {
            text += date;
            text += '\t';
            text += kCodes[w];
            for (int p = 0; p < 5; ++p) {
                text += '\t';
                text += std::to_string(1 + (letters[d] - 'A' + 7 * w + 13 * p) % 90);
            }
            text += '\n';
        }
    }
    return text;
}

#pragma once

#include <string>
#include <string_view>

namespace archive {

// The form Italian spreadsheets read: fields separated by semicolons and decimals written with
// a comma, from the CSV the program writes (commas between fields, none inside one, decimals
// with a point).
inline std::string semicolonCsv(std::string_view csv) {
    std::string out;
    out.reserve(csv.size());
    std::size_t field = 0; // where the field being copied starts in `out`
    const auto endField = [&] {
        const std::string_view text(out.data() + field, out.size() - field);
        const std::size_t point = text.find('.');
        const bool decimal = point != std::string_view::npos && point > 0 &&
                             point + 1 < text.size() &&
                             text.find_first_not_of("0123456789.") == std::string_view::npos &&
                             text.find('.', point + 1) == std::string_view::npos;
        if (decimal)
            out[field + point] = ',';
    };
    for (const char c : csv) {
        if (c == ',' || c == '\n') {
            endField();
            out += c == ',' ? ';' : '\n';
            field = out.size();
        } else {
            out += c;
        }
    }
    endField();
    return out;
}

} // namespace archive

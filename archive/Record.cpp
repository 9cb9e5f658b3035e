#include "Record.h"

namespace archive {

void appendFormattedRecord(std::string& out, const Record& record) {
    for (int p = 0; p < kFieldsPerRecord; ++p) {
        if (p > 0)
            out += ',';
        out += '"';
        for (char c : record[p]) {
            if (c == '"')
                out += '"';
            out += c;
        }
        out += '"';
    }
    out += "\r\n";
}

std::string formatRecord(const Record& record) {
    std::string out;
    appendFormattedRecord(out, record);
    return out;
}

} // namespace archive

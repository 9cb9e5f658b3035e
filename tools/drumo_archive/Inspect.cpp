// dump and check, the two commands that only read an archive.
#include "Inspect.h"

#include "Dates.h"
#include "DrawMark.h"
#include "Draws.h"
#include "FileOps.h"
#include "StatisticsBuilder.h"
#include "ToolCommon.h"
#include "Wheels.h"

#include <cstdio>
#include <ostream>

namespace tool {
namespace {

void reportReadFailure(std::ostream& err, const std::string& path, std::uint64_t records,
                       const archive::Failure& failure) {
    fail(err, path,
         "reading fails at record " + std::to_string(records + 1) + ", byte offset " +
             std::to_string(failure.offset()) + ": " + failure.what(),
         kBadData);
}

// Appends `bytes` as a JSON string: UTF-8 kept, an invalid byte as U+FFFD, controls escaped.
void appendJsonString(std::string& out, std::string_view bytes) {
    out += '"';
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                    out += escaped;
                } else {
                    out += static_cast<char>(c);
                }
            }
            ++i;
            continue;
        }
        // The length of a well-formed sequence starting here, or 0.
        std::size_t length = 0;
        if (c >= 0xC2 && c <= 0xDF)
            length = 2;
        else if (c >= 0xE0 && c <= 0xEF)
            length = 3;
        else if (c >= 0xF0 && c <= 0xF4)
            length = 4;
        bool valid = length > 0 && i + length <= n;
        for (std::size_t k = 1; valid && k < length; ++k)
            valid = (s[i + k] & 0xC0) == 0x80;
        if (valid && length == 3) // no overlong forms, no surrogates
            valid = !(c == 0xE0 && s[i + 1] < 0xA0) && !(c == 0xED && s[i + 1] >= 0xA0);
        if (valid && length == 4)
            valid = !(c == 0xF0 && s[i + 1] < 0x90) && !(c == 0xF4 && s[i + 1] >= 0x90);
        if (valid) {
            out.append(bytes.substr(i, length));
            i += length;
        } else {
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    out += '"';
}

} // namespace

int dumpArchive(const std::string& path, std::ostream& out, std::ostream& err) {
    std::string line;
    const Reading reading = readArchive(path, [&](std::size_t, const archive::RecordView& record) {
        line.clear();
        line += '[';
        for (int p = 0; p < archive::kFieldsPerRecord; ++p) {
            if (p > 0)
                line += ',';
            appendJsonString(line, record[p]);
        }
        line += "]\n";
        out << line;
        return static_cast<bool>(out); // a full disk stops the dump at once
    });
    if (!out)
        return finishOutput(out, err, kCannotOpen);
    if (reading.failure) {
        reportReadFailure(err, path, reading.count, *reading.failure);
        return finishOutput(out, err, kBadData);
    }
    return finishOutput(out, err, kOk);
}

int listDates(const std::string& path, Format format, std::ostream& out, std::ostream& err) {
    archive::FileOps& ops = archive::FileOps::native();
    dates::DrawDates dates(ops.resolve(path));
    const stats::Reading reading =
        stats::readDraws(path, dates, [](const stats::DrawNumbers&, std::uint64_t, int) {});
    std::string text;
    if (format == Format::Csv)
        text += "estrazione,data\n";
    for (std::uint64_t d = 1; d <= dates.draws(); ++d) {
        const std::optional<dates::Day> day = dates.day(d);
        stats::appendCount(text, d);
        text += format == Format::Csv ? "," : " ";
        text += day ? day->text() : format == Format::Csv ? "" : "-";
        text += '\n';
        if (text.size() >= (1 << 16)) {
            out << text;
            text.clear();
        }
    }
    out << text;
    if (reading.failure) {
        reportReadFailure(err, path, reading.records, *reading.failure);
        return finishOutput(out, err, kBadData);
    }
    return finishOutput(out, err, kOk);
}

int checkArchive(const std::string& path, std::ostream& out, std::ostream& err) {
    archive::FileOps& ops = archive::FileOps::native();
    // The figures' own reading, at the least cost: no numbers, no pairs, only what they leave
    // out; the dates' checks only where a companion asks for them.
    dates::DrawDates dates(ops.resolve(path));
    stats::StatisticsBuilder figures(false, false, false);
    const stats::Reading reading = stats::readDraws(
        path, dates, [&](const stats::DrawNumbers& draw, std::uint64_t d, int records) {
            figures.addDraw(draw, d, records);
        });
    const std::uint64_t count = reading.records;
    const stats::Statistics counted = figures.finish();
    out << "records: " << count << "\n"
        << "complete draws: " << count / archive::kWheels << "\n"
        << "multiple of ten: " << (count % archive::kWheels == 0 ? "yes" : "no") << "\n"
        << "values not lotto numbers: "
        << notNumbersText(counted.notNumbers(), counted.firstNotNumber()) << "\n"
        << "draws with a date: " << dates.dated() << " (in "
        << dates::companionPath(ops.resolve(path)) << ")\n";
    if (const std::string mark = archive::drawMarkPath(ops.resolve(path)); ops.exists(mark))
        out << "draw entry: under way, or interrupted: " << mark
            << " (the next writer cuts off what it proves to be an interrupted draw)\n";
    int code = kOk;
    if (reading.failure) {
        out << "reading fails at: record " << count + 1 << ", byte offset "
            << reading.failure->offset() << "\n";
        reportReadFailure(err, path, count, *reading.failure);
        code = kBadData;
    } else if (count % archive::kWheels != 0) {
        fail(err, path,
             "the last draw has only " + std::to_string(count % archive::kWheels) +
                 " of its ten records",
             kBadData);
        code = kBadData;
    } else if (reading.lastEnding != archive::RecordEnding::Terminated) {
        // Whole draws as the reader counts them, but the next record appended would not start
        // a record of its own.
        out << "last record: "
            << (reading.lastEnding == archive::RecordEnding::OpenQuote
                    ? "ends inside an open quote, a record cut short"
                    : "lacks its line end (CR LF)")
            << "\n";
        fail(err, path, "its last record is not whole", kBadData);
        code = kBadData;
    }
    if (code != kOk)
        err << "drumo-archive: " << repairHint(path) << "\n";
    return finishOutput(out, err, code);
}

} // namespace tool

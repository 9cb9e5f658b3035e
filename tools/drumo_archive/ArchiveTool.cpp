#include "ArchiveTool.h"

#include "AppInfo.h"
#include "DrawMark.h"
#include "FileOps.h"
#include "History.h"
#include "Import.h"
#include "Number.h"
#include "Statistics.h"
#include "ToolCommon.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <optional>
#include <ostream>

namespace {

using tool::fail;
using tool::kBadData;
using tool::kCannotOpen;
using tool::kOk;
using tool::Reading;

const char* kUsage =
    "usage: drumo-archive COMMAND ...\n"
    "  import HISTORY ARCHIVE [--since YYYY/MM/DD] [--all]\n"
    "                       append the draws of the public history that follow ARCHIVE's last\n"
    "                       one (--all: every draw), ten records a draw, all or nothing;\n"
    "                       HISTORY - reads standard input\n"
    "  repair ARCHIVE       cut a damaged or partial tail back to the last whole draw\n"
    "  dump ARCHIVE         print each record as a JSON array of five strings\n"
    "  check ARCHIVE        count records and draws, and say where reading fails\n"
    "  stats ARCHIVE [--wheel NAME] [--format text|csv|json]\n"
    "                       frequency, current and maximum delay of each number on each wheel\n"
    "  --help, --version    -- ends the options, for names that start with -\n"
    "Exit codes: 0 success, 1 read failure or bad data, 2 a file cannot be opened or written,\n"
    "the archive is in use, or the command is wrong.\n";

int usage(std::ostream& err, const std::string& problem) {
    err << "drumo-archive: " << problem << "\n" << kUsage;
    return kCannotOpen;
}

void reportReadFailure(std::ostream& err, const std::string& path, const Reading& reading) {
    fail(err, path,
         "reading fails at record " + std::to_string(reading.count + 1) + ", byte offset " +
             std::to_string(reading.failure->offset()) + ": " + reading.failure->what(),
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

int dump(const std::string& path, std::ostream& out, std::ostream& err) {
    std::string line;
    const Reading reading =
        tool::readArchive(path, [&](std::size_t, const archive::RecordView& record) {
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
        return tool::finishOutput(out, err, kCannotOpen);
    if (reading.failure) {
        reportReadFailure(err, path, reading);
        return tool::finishOutput(out, err, kBadData);
    }
    return tool::finishOutput(out, err, kOk);
}

int check(const std::string& path, std::ostream& out, std::ostream& err) {
    const Reading reading =
        tool::readArchive(path, [](std::size_t, const archive::RecordView&) { return true; });
    const std::size_t count = reading.count;
    out << "records: " << count << "\n"
        << "complete draws: " << count / history::kWheels << "\n"
        << "multiple of ten: " << (count % history::kWheels == 0 ? "yes" : "no") << "\n";
    archive::FileOps& ops = archive::FileOps::native();
    if (const std::string mark = archive::drawMarkPath(ops.resolve(path)); ops.exists(mark))
        out << "draw entry: under way, or interrupted: " << mark
            << " (the next writer cuts off what it proves to be an interrupted draw)\n";
    int code = kOk;
    if (reading.failure) {
        out << "reading fails at: record " << count + 1 << ", byte offset "
            << reading.failure->offset() << "\n";
        reportReadFailure(err, path, reading);
        code = kBadData;
    } else if (count % history::kWheels != 0) {
        fail(err, path,
             "the last draw has only " + std::to_string(count % history::kWheels) +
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
        err << "drumo-archive: " << tool::repairHint(path) << "\n";
    return tool::finishOutput(out, err, code);
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

int stats(const std::string& path, const std::string& wheelName, const std::string& format,
          std::ostream& out, std::ostream& err) {
    std::optional<std::size_t> only;
    if (!wheelName.empty()) {
        for (std::size_t w = 0; w < history::kWheels; ++w)
            if (sameIgnoringCase(wheelName, history::kWheelNames[w]) ||
                sameIgnoringCase(wheelName, history::kWheelCodes[w]))
                only = w;
        if (!only)
            return usage(err, "unknown wheel " + history::excerpt(wheelName));
    }
    if (format != "text" && format != "csv" && format != "json")
        return usage(err, "--format takes text, csv or json, not " + history::excerpt(format));

    stats::StatisticsBuilder builder(/*allWheels=*/false);
    const Reading reading =
        tool::readArchive(path, [&](std::size_t, const archive::RecordView& record) {
            builder.add(record);
            return true;
        });
    if (reading.failure) {
        reportReadFailure(err, path, reading);
        return kBadData;
    }
    const stats::Statistics figures = builder.finish();

    char line[128];
    std::uint64_t notNumbers = 0;
    bool firstWheel = true;
    if (format == "csv")
        out << "ruota,numero,frequenza,ritardo_attuale,ritardo_massimo\n";
    if (format == "json")
        out << "[";
    for (std::size_t w = 0; w < history::kWheels; ++w) {
        if (only && *only != w)
            continue;
        const stats::WheelStats& wheel = figures.wheels[w];
        const std::string name(history::kWheelNames[w]);
        notNumbers += wheel.notNumbers;
        if (format == "text")
            out << name << " (" << wheel.draws << " draws)\n"
                << "number frequency delay max_delay\n";
        if (format == "json") {
            out << (firstWheel ? "" : ",") << "\n {\"ruota\":\"" << name
                << "\",\"estrazioni\":" << wheel.draws << ",\"non_numeri\":" << wheel.notNumbers
                << ",\"numeri\":[";
        }
        firstWheel = false;
        for (int n = 1; n <= stats::kNumbers; ++n) {
            const stats::NumberStats& s = wheel.numbers[static_cast<std::size_t>(n)];
            const auto f = static_cast<unsigned long long>(s.frequency);
            const auto d = static_cast<unsigned long long>(s.currentDelay);
            const auto m = static_cast<unsigned long long>(s.maxDelay);
            if (format == "text")
                std::snprintf(line, sizeof line, "%6d %9llu %5llu %9llu\n", n, f, d, m);
            else if (format == "csv")
                std::snprintf(line, sizeof line, "%s,%d,%llu,%llu,%llu\n", name.c_str(), n, f, d,
                              m);
            else
                std::snprintf(line, sizeof line,
                              "%s{\"numero\":%d,\"frequenza\":%llu,\"ritardo_attuale\":%llu,"
                              "\"ritardo_massimo\":%llu}",
                              n == 1 ? "" : ",", n, f, d, m);
            out << line;
        }
        if (format == "json")
            out << "]}";
    }
    if (format == "text")
        out << "values skipped (not a number from 1 to 90): " << notNumbers << "\n";
    if (format == "json")
        out << "\n]\n";
    return tool::finishOutput(out, err, kOk);
}

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty())
        return usage(err, "no command given");
    const std::string& command = args[0];
    if (command == "--help" || command == "-h") {
        out << kUsage;
        return tool::finishOutput(out, err, kOk);
    }
    if (command == "--version") {
        const auto v = appinfo::kVersion;
        out << "drumo-archive " << v.major << "." << v.minor << "." << v.revision << "\n";
        return tool::finishOutput(out, err, kOk);
    }

    // The command's own arguments, and the value of its one option, if any.
    std::vector<std::string> operands;
    std::optional<std::string> optionValue;
    bool all = false;
    bool optionsEnded = false;
    const std::string option = command == "import"  ? "--since"
                               : command == "stats" ? "--wheel"
                                                    : "";
    std::string format = "text";
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (optionsEnded) {
            operands.push_back(args[i]);
        } else if (args[i] == "--") {
            optionsEnded = true;
        } else if (command == "import" && args[i] == "--all") {
            all = true;
        } else if (command == "stats" && args[i] == "--format") {
            if (i + 1 == args.size() || args[i + 1].empty())
                return usage(err, "--format needs a value");
            format = args[++i];
        } else if (!option.empty() && args[i] == option) {
            if (i + 1 == args.size() || args[i + 1].empty())
                return usage(err, option + " needs a value");
            optionValue = args[++i];
        } else if (args[i].size() > 1 && args[i][0] == '-') {
            return usage(err, "unknown option " + history::excerpt(args[i]));
        } else {
            operands.push_back(args[i]);
        }
    }
    const std::string value = optionValue.value_or("");

    try {
        if (command == "import") {
            if (operands.size() != 2)
                return usage(err, "import takes HISTORY and ARCHIVE");
            if (optionValue && !history::isDate(value))
                return usage(err, "--since takes a real date as YYYY/MM/DD, not " +
                                      history::excerpt(value));
            return tool::finishOutput(
                out, err, tool::importHistory(operands[0], operands[1], value, all, out, err));
        }
        if (command == "dump" || command == "check" || command == "stats" || command == "repair") {
            if (operands.size() != 1)
                return usage(err, command + " takes one ARCHIVE");
            if (command == "dump")
                return dump(operands[0], out, err);
            if (command == "check")
                return check(operands[0], out, err);
            if (command == "repair")
                return tool::finishOutput(out, err, tool::repairArchive(operands[0], out, err));
            return stats(operands[0], value, format, out, err);
        }
    } catch (const archive::Failure& e) {
        return fail(err, "", e.what(), kCannotOpen);
    }
    return usage(err, "unknown command " + history::excerpt(command));
}

} // namespace

int runArchiveTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Whatever goes wrong ends in a message and an exit code, never in std::terminate.
    try {
        return run(args, out, err);
    } catch (const std::bad_alloc&) {
        return fail(err, "", "out of memory", kCannotOpen);
    } catch (const std::exception& e) {
        return fail(err, "", e.what(), kCannotOpen);
    }
}

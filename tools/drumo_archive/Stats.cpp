// The stats command: the statistics core's figures as text, CSV or JSON.
#include "Stats.h"

#include "DrawSelection.h"
#include "FileOps.h"
#include "National.h"
#include "Statistics.h"
#include "ToolCommon.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <future>
#include <ostream>

namespace tool {
namespace {

// A count right-aligned in `width` columns (or left-aligned), as printf's %Nd and %-Nd.
void appendAligned(std::string& out, std::uint64_t value, std::size_t width, bool left = false) {
    const std::size_t at = out.size();
    stats::appendCount(out, value);
    const std::size_t digits = out.size() - at;
    if (digits < width)
        out.insert(left ? out.end() : out.begin() + static_cast<std::ptrdiff_t>(at), width - digits,
                   ' ');
}

// One row of figures, in the request's format, appended to `out`; `first` for the first row of
// a wheel. `last` is the date of the last appearance, YYYY/MM/DD, or empty when it is not known.
void appendRow(std::string& out, Format format, int wheel, int a, int b, std::uint64_t frequency,
               std::uint64_t current, std::uint64_t longest, const std::string& last, bool first) {
    if (format == Format::Csv) {
        stats::appendCsvRow(out, wheel, a, b, frequency, current, longest, last);
        return;
    }
    const bool pair = b > 0;
    if (format == Format::Text) {
        // "%2d-%-3d" for a pair, "%6d" for a number, then "%9llu %5llu %9llu  %s".
        if (pair) {
            appendAligned(out, static_cast<std::uint64_t>(a), 2);
            out += '-';
            appendAligned(out, static_cast<std::uint64_t>(b), 3, true);
        } else {
            appendAligned(out, static_cast<std::uint64_t>(a), 6);
        }
        out += ' ';
        appendAligned(out, frequency, 9);
        out += ' ';
        appendAligned(out, current, 5);
        out += ' ';
        appendAligned(out, longest, 9);
        out += "  ";
        out += last.empty() ? "-" : last;
        out += '\n';
        return;
    }
    const auto f = static_cast<unsigned long long>(frequency);
    const auto d = static_cast<unsigned long long>(current);
    const auto m = static_cast<unsigned long long>(longest);
    char line[224];
    {
        const std::string lastJson = last.empty() ? "null" : "\"" + last + "\"";
        if (pair)
            std::snprintf(line, sizeof line,
                          "%s{\"numero1\":%d,\"numero2\":%d,\"frequenza\":%llu,"
                          "\"ritardo_attuale\":%llu,\"ritardo_massimo\":%llu,\"ultima_uscita\":%s}",
                          first ? "" : ",", a, b, f, d, m, lastJson.c_str());
        else
            std::snprintf(line, sizeof line,
                          "%s{\"numero\":%d,\"frequenza\":%llu,\"ritardo_attuale\":%llu,"
                          "\"ritardo_massimo\":%llu,\"ultima_uscita\":%s}",
                          first ? "" : ",", a, f, d, m, lastJson.c_str());
    }
    out += line;
}

// `job(0)` to `job(count - 1)`, each once, shared among up to `threads` threads, this one among
// them (a share whose thread cannot be had is taken here, as the window's pairs do); a failure,
// if any (this thread's, else the first share's in order), thrown once the threads are done.
void sideBySide(std::size_t count, std::size_t threads,
                const std::function<void(std::size_t)>& job) {
    const std::size_t workers =
        std::clamp<std::size_t>(threads, 1, std::max<std::size_t>(count, 1));
    const auto share = [&](std::size_t worker) {
        for (std::size_t i = worker; i < count; i += workers)
            job(i);
    };
    std::vector<std::future<void>> others;
    others.reserve(workers - 1);
    for (std::size_t worker = 1; worker < workers; ++worker)
        others.push_back(std::async(std::launch::async | std::launch::deferred, share, worker));
    share(0);
    for (std::future<void>& other : others)
        other.get();
}

} // namespace

int statistics(const StatsRequest& request, std::ostream& out, std::ostream& err) {
    // Pairs are given for all wheels too, numbers only when asked; the pairs alone.
    const bool allWheels = request.wheel == stats::kAllWheels || (request.pairs && !request.wheel);
    const stats::Options options{allWheels, request.pairs, request.lastDraws, !request.pairs};
    const stats::DrawRange range{request.lastDraws, request.since, request.until};
    dates::DrawDates dates(archive::FileOps::native().resolve(request.archive));
    const stats::Figures read = stats::readFigures(request.archive, options, range, dates);
    if (read.reading.failure)
        return fail(err, request.archive,
                    "reading fails at record " + std::to_string(read.reading.records + 1) +
                        ", byte offset " + std::to_string(read.reading.failure->offset()) + ": " +
                        read.reading.failure->what(),
                    kBadData);
    const stats::Statistics& figures = read.statistics;
    const auto dayOf = [&](std::optional<std::uint64_t> draw) {
        const std::optional<dates::Day> day = draw ? dates.day(*draw) : std::nullopt;
        return day ? day->text() : std::string();
    };

    const bool byDate = range.byDate();
    if (byDate && read.undatedLeftOut > 0 && request.format != Format::Text)
        err << "drumo-archive: " << request.archive << ": note: " << read.undatedLeftOut
            << " draws without a date, which may lie in that range, were left out\n";
    // The heading, each table whole, then the end: a stream's own work per row would cost more
    // than the rows.
    std::string text;
    const auto flush = [&] {
        out << text;
        text.clear();
    };
    if (request.format == Format::Csv) {
        text += request.pairs ? stats::kPairsCsvHeader : stats::kNumbersCsvHeader;
        text += '\n';
    }
    if (request.format == Format::Json)
        text += '[';
    if (request.format == Format::Text && request.lastDraws > 0) {
        text.append("the last ").append(std::to_string(read.draws - figures.firstDraw + 1));
        text.append(" draws: from draw ").append(std::to_string(figures.firstDraw));
        text.append(" to ").append(std::to_string(read.draws)).append("\n");
    }
    if (request.format == Format::Text && byDate) {
        text.append(std::to_string(read.taken())).append(" dated draws");
        if (request.since)
            text.append(" from ").append(request.since->text());
        if (request.until)
            text.append(" to ").append(request.until->text());
        if (read.taken() > 0)
            text.append(": draws ")
                .append(std::to_string(read.firstTaken()))
                .append(" to ")
                .append(std::to_string(read.lastTaken()));
        text.append("; ").append(std::to_string(read.undatedLeftOut));
        text.append(" draws without a date, which may lie in that range, left out\n");
    }
    // One wheel's table, into `into`: its heading, its rows (a pair's figures at `pairs[p]`),
    // its end.
    const auto writeWheel = [&](std::string& into, int w, const stats::WheelStats& wheel,
                                bool first, const stats::PairStats* pairs) {
        const std::string name(stats::wheelName(w));
        switch (request.format) {
        case Format::Text:
            into.append(name).append(" (").append(std::to_string(wheel.draws));
            into.append(" draws)\n").append(request.pairs ? "pair  " : "number");
            into.append(" frequency delay max_delay  last_out\n");
            break;
        case Format::Csv:
            break;
        case Format::Json:
            if (!first)
                into += ',';
            into.append("\n {\"ruota\":\"").append(name).append("\",\"estrazioni\":");
            into.append(std::to_string(wheel.draws)).append(",\"non_numeri\":");
            into.append(std::to_string(wheel.notNumbers));
            into.append(request.pairs ? ",\"ambi\":[" : ",\"numeri\":[");
            break;
        }
        if (request.pairs) {
            for (int p = 0; p < stats::kPairs; ++p) {
                const auto [a, b] = stats::pairAt(p);
                const stats::PairStats& s = pairs[p];
                appendRow(into, request.format, w, a, b, s.frequency, s.currentDelay, s.maxDelay,
                          dayOf(s.lastDraw), p == 0);
            }
        } else {
            for (int n = 1; n <= stats::kNumbers; ++n) {
                const stats::NumberStats& s = wheel.numbers[static_cast<std::size_t>(n)];
                appendRow(into, request.format, w, n, 0, s.frequency, s.currentDelay, s.maxDelay,
                          dayOf(s.lastDraw), n == 1);
            }
        }
        if (request.format == Format::Json)
            into += "]}";
    };
    // The tables asked for, in order.
    std::vector<std::function<void(std::string&)>> tables;
    std::uint64_t notNumbers = 0;
    std::optional<stats::Place> firstNotNumber;
    const int lastWheel = allWheels ? stats::kAllWheels : archive::kWheels - 1;
    for (int w = 0; w <= lastWheel; ++w) {
        if (request.wheel && *request.wheel != w)
            continue;
        const stats::WheelStats& wheel = figures.wheels[static_cast<std::size_t>(w)];
        if (w < archive::kWheels) {
            notNumbers += wheel.notNumbers;
            if (wheel.firstNotNumber &&
                (!firstNotNumber || wheel.firstNotNumber->draw < firstNotNumber->draw))
                firstNotNumber = wheel.firstNotNumber;
        }
        const stats::PairStats* const pairs =
            request.pairs ? figures.pairs.data() + w * stats::kPairs : nullptr;
        tables.push_back([&, w, first = tables.empty(), pairs](std::string& into) {
            writeWheel(into, w, figures.wheels[static_cast<std::size_t>(w)], first, pairs);
        });
    }
    // The national wheel after the others, over the same draws: those the companion holds it
    // for count.
    if (!request.wheel || *request.wheel == stats::kNational)
        tables.push_back([&, first = tables.empty()](std::string& into) {
            const std::vector<std::uint64_t> whole =
                byDate ? read.takenDraws
                       : stats::lastWholeDraws(read.draws, dates.draws(), request.lastDraws);
            const stats::NationalStatistics national =
                stats::nationalStatistics(dates, whole, request.pairs);
            writeWheel(into, stats::kNational, national.numbers, first,
                       request.pairs ? national.pairs.data() : nullptr);
        });
    // A table of pairs is 4,005 rows, as long to write as the figures took to count at 1x: the
    // tables of pairs are written side by side, as many at once as the processors allow, and
    // put out in order, each once it is whole. Each has its room made here, so that its rows
    // do not grow it on the thread that writes them: there a first allocation makes memory
    // of the thread's own (with glibc), whose first touch costs more than the rows. A row
    // longer than its room only grows its table.
    std::vector<std::string> written(tables.size());
    const std::size_t rowRoom = request.format == Format::Json ? 128 : 64;
    for (std::string& table : written)
        table.reserve((request.pairs ? stats::kPairs : stats::kNumbers) * rowRoom);
    sideBySide(tables.size(), request.pairs ? archive::processorsToRun() : 1, [&](std::size_t t) {
        // Written on the thread's own string: neighbours in `written` share a cache line,
        // which every append would take from the thread next door.
        std::string table = std::move(written[t]);
        tables[t](table);
        written[t] = std::move(table);
    });
    flush();
    for (const std::string& table : written)
        out << table;
    if (request.format == Format::Text)
        text.append("values skipped (not a number from 1 to 90): ")
            .append(notNumbersText(notNumbers, firstNotNumber))
            .append("\n");
    if (request.format == Format::Json)
        text += "\n]\n";
    flush();
    return finishOutput(out, err, kOk);
}

} // namespace tool

// The stats command: the statistics core's figures as text, CSV or JSON.
#include "Stats.h"

#include "DrawSelection.h"
#include "FileOps.h"
#include "History.h"
#include "National.h"
#include "Statistics.h"
#include "ToolCommon.h"

#include <cstdio>
#include <ostream>

namespace tool {
namespace {

std::string wheelName(int wheel) {
    return wheel == stats::kAllWheels
               ? "Tutte"
               : std::string(archive::kWheelNames[static_cast<std::size_t>(wheel)]);
}

// One row of figures, in the request's format; `first` for the first row of a wheel. `last`
// is the date of the last appearance, YYYY/MM/DD, or empty when it is not known.
void writeRow(std::ostream& out, Format format, const std::string& wheel, int a, int b,
              std::uint64_t frequency, std::uint64_t current, std::uint64_t longest,
              const std::string& last, bool first) {
    const auto f = static_cast<unsigned long long>(frequency);
    const auto d = static_cast<unsigned long long>(current);
    const auto m = static_cast<unsigned long long>(longest);
    const char* day = last.c_str();
    char line[224];
    const bool pair = b > 0;
    switch (format) {
    case Format::Text:
        if (pair)
            std::snprintf(line, sizeof line, "%2d-%-3d %9llu %5llu %9llu  %s\n", a, b, f, d, m,
                          last.empty() ? "-" : day);
        else
            std::snprintf(line, sizeof line, "%6d %9llu %5llu %9llu  %s\n", a, f, d, m,
                          last.empty() ? "-" : day);
        break;
    case Format::Csv:
        if (pair)
            std::snprintf(line, sizeof line, "%s,%d,%d,%llu,%llu,%llu,%s\n", wheel.c_str(), a, b, f,
                          d, m, day);
        else
            std::snprintf(line, sizeof line, "%s,%d,%llu,%llu,%llu,%s\n", wheel.c_str(), a, f, d, m,
                          day);
        break;
    case Format::Json: {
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
        break;
    }
    }
    out << line;
}

} // namespace

int statistics(const StatsRequest& request, std::ostream& out, std::ostream& err) {
    // Pairs are given for all wheels too, numbers only when asked; the pairs alone.
    const bool allWheels = request.wheel == stats::kAllWheels || (request.pairs && !request.wheel);
    const stats::Options options{allWheels, request.pairs, request.lastDraws, !request.pairs};
    const bool byDate = request.since || request.until;
    // A range needs its draws kept, and so do the pairs' last appearances.
    const bool keep = request.lastDraws > 0 || byDate || request.pairs;
    stats::StatisticsBuilder builder(options.allWheels, options.pairs, options.numbers);
    stats::DrawLog log(byDate ? 0 : static_cast<std::size_t>(request.lastDraws));
    dates::DrawDates dates(archive::FileOps::native().resolve(request.archive));
    const Reading reading =
        readArchive(request.archive, [&](std::size_t, const archive::RecordView& record) {
            dates.add(record);
            if (keep)
                log.add(record);
            else
                builder.add(record);
            return true;
        });
    if (reading.failure)
        return fail(err, request.archive,
                    "reading fails at record " + std::to_string(reading.count + 1) +
                        ", byte offset " + std::to_string(reading.failure->offset()) + ": " +
                        reading.failure->what(),
                    kBadData);
    stats::DatedDraws dated;
    if (byDate)
        dated = stats::drawsBetween(dates, request.since, request.until);
    const stats::Statistics figures = byDate ? stats::statisticsOf(log, options, dated.draws)
                                      : keep ? log.statistics(options)
                                             : builder.finish();
    // The draws the figures took, for the pairs' last appearances.
    const std::vector<std::uint64_t> taken =
        byDate ? dated.draws : stats::drawsFromTo(figures.firstDraw, log.wholeDraws());
    const auto dayOf = [&](std::optional<std::uint64_t> draw) {
        const std::optional<dates::Day> day = draw ? dates.day(*draw) : std::nullopt;
        return day ? day->text() : std::string();
    };

    if (byDate && dated.undatedLeftOut > 0 && request.format != Format::Text)
        err << "drumo-archive: " << request.archive << ": note: " << dated.undatedLeftOut
            << " draws without a date, which may lie in that range, were left out\n";
    if (request.format == Format::Csv)
        out << (request.pairs ? stats::kPairsCsvHeader : stats::kNumbersCsvHeader) << "\n";
    if (request.format == Format::Json)
        out << "[";
    if (request.format == Format::Text && request.lastDraws > 0)
        out << "the last " << log.draws() - figures.firstDraw + 1 << " draws: from draw "
            << figures.firstDraw << " to " << log.draws() << "\n";
    if (request.format == Format::Text && byDate)
        out << dated.draws.size() << " dated draws"
            << (request.since ? " from " + request.since->text() : std::string())
            << (request.until ? " to " + request.until->text() : std::string())
            << (dated.draws.empty() ? std::string()
                                    : ": draws " + std::to_string(dated.draws.front()) + " to " +
                                          std::to_string(dated.draws.back()))
            << "; " << dated.undatedLeftOut
            << " draws without a date, which may lie in that range, left out\n";
    // One wheel's figures: its heading, its rows (a pair's figures and last draw from
    // `pairOf(p, a, b)`, `lastOf(p)`), its end.
    const auto writeWheel = [&](const std::string& name, const stats::WheelStats& wheel, bool first,
                                const auto& pairOf, const auto& lastOf) {
        switch (request.format) {
        case Format::Text:
            out << name << " (" << wheel.draws << " draws)\n"
                << (request.pairs ? "pair  " : "number")
                << " frequency delay max_delay  last_out\n";
            break;
        case Format::Csv:
            break;
        case Format::Json:
            out << (first ? "" : ",") << "\n {\"ruota\":\"" << name
                << "\",\"estrazioni\":" << wheel.draws << ",\"non_numeri\":" << wheel.notNumbers
                << (request.pairs ? ",\"ambi\":[" : ",\"numeri\":[");
            break;
        }
        if (request.pairs) {
            for (int p = 0; p < stats::kPairs; ++p) {
                const auto [a, b] = stats::pairAt(p);
                const stats::PairStats& s = pairOf(p, a, b);
                const std::uint64_t lastDraw = lastOf(p);
                writeRow(out, request.format, name, a, b, s.frequency, s.currentDelay, s.maxDelay,
                         dayOf(lastDraw ? std::optional<std::uint64_t>(lastDraw) : std::nullopt),
                         p == 0);
            }
        } else {
            for (int n = 1; n <= stats::kNumbers; ++n) {
                const stats::NumberStats& s = wheel.numbers[static_cast<std::size_t>(n)];
                writeRow(out, request.format, name, n, 0, s.frequency, s.currentDelay, s.maxDelay,
                         dayOf(s.lastDraw), n == 1);
            }
        }
        if (request.format == Format::Json)
            out << "]}";
    };
    std::uint64_t notNumbers = 0;
    std::optional<stats::Place> firstNotNumber;
    const int lastWheel = allWheels ? stats::kAllWheels : archive::kWheels - 1;
    bool first = true;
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
        const std::vector<std::uint64_t> last =
            request.pairs ? stats::pairLastDraws(log, taken, w) : std::vector<std::uint64_t>();
        writeWheel(
            wheelName(w), wheel, first,
            [&](int, int a, int b) -> const stats::PairStats& { return figures.pair(w, a, b); },
            [&](int p) { return last[static_cast<std::size_t>(p)]; });
        first = false;
    }
    // The national wheel after the others, over the same draws: those the companion holds it
    // for count.
    if (!request.wheel || *request.wheel == stats::kNational) {
        const std::vector<std::uint64_t> whole =
            byDate ? dated.draws : stats::drawsFromTo(figures.firstDraw, dates.draws());
        const stats::NationalStatistics national =
            stats::nationalStatistics(dates, whole, request.pairs);
        writeWheel(
            std::string(stats::kNationalName), national.numbers, first,
            [&](int, int a, int b) -> const stats::PairStats& { return national.pair(a, b); },
            [&](int p) { return national.pairLastDraws[static_cast<std::size_t>(p)]; });
    }
    if (request.format == Format::Text)
        out << "values skipped (not a number from 1 to 90): "
            << notNumbersText(notNumbers, firstNotNumber) << "\n";
    if (request.format == Format::Json)
        out << "\n]\n";
    return finishOutput(out, err, kOk);
}

} // namespace tool

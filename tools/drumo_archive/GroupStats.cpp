// stats --group and --groups: groups of numbers followed as one, as text, CSV or JSON.
#include "GroupStats.h"

#include "DrawSelection.h"
#include "FileOps.h"
#include "National.h"
#include "ToolCommon.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

namespace tool {
namespace {

// A group's name inside JSON quotes: the names are letters, digits, blanks and "-".
std::string jsonText(const std::string& text) {
    return "\"" + text + "\"";
}

} // namespace

int groupStatistics(const StatsRequest& request, const std::vector<groups::Group>& groups,
                    std::ostream& out, std::ostream& err) {
    const bool byDate = request.since || request.until;
    stats::DrawLog log(byDate ? 0 : static_cast<std::size_t>(request.lastDraws));
    dates::DrawDates dates(archive::FileOps::native().resolve(request.archive));
    const stats::Reading reading = stats::readDraws(
        request.archive, dates, [&](const stats::DrawNumbers& draw, std::uint64_t, int records) {
            log.addDraw(draw, records);
        });
    if (reading.failure)
        return fail(err, request.archive,
                    "reading fails at record " + std::to_string(reading.records + 1) +
                        ", byte offset " + std::to_string(reading.failure->offset()) + ": " +
                        reading.failure->what(),
                    kBadData);
    stats::DatedDraws dated;
    if (byDate)
        dated = stats::drawsBetween(dates, request.since, request.until);
    else
        dated.draws = stats::lastWholeDraws(log.draws(), log.wholeDraws(), request.lastDraws);
    const groups::Figures figures = groups::figures(groups, log, dates, dated.draws);
    const auto dayOf = [&](std::optional<std::uint64_t> draw) {
        const std::optional<dates::Day> day = draw ? dates.day(*draw) : std::nullopt;
        return day ? day->text() : std::string();
    };

    if (byDate && dated.undatedLeftOut > 0 && request.format != Format::Text)
        err << "drumo-archive: " << request.archive << ": note: " << dated.undatedLeftOut
            << " draws without a date, which may lie in that range, were left out\n";
    if (request.format == Format::Text && request.lastDraws > 0 && !dated.draws.empty())
        out << "the last " << dated.draws.size() << " whole draws: from draw "
            << dated.draws.front() << " to " << dated.draws.back() << "\n";
    if (request.format == Format::Text && byDate)
        out << dated.draws.size() << " dated draws"
            << (request.since ? " from " + request.since->text() : std::string())
            << (request.until ? " to " + request.until->text() : std::string()) << "; "
            << dated.undatedLeftOut
            << " draws without a date, which may lie in that range, left out\n";
    if (request.format == Format::Csv)
        out << groups::kCsvHeader << "\n";
    if (request.format == Format::Json)
        out << "[";
    bool firstWheel = true;
    for (int w = 0; w < groups::kFigureWheels; ++w) {
        if (request.wheel && *request.wheel != w)
            continue;
        const std::string name(stats::wheelName(w));
        const std::uint64_t draws = figures.draws[static_cast<std::size_t>(w)];
        if (request.format == Format::Text)
            out << name << " (" << draws << " draws)\n"
                << "group                frequency delay max_delay  last_out\n";
        if (request.format == Format::Json)
            out << (firstWheel ? "" : ",") << "\n {\"ruota\":\"" << name
                << "\",\"estrazioni\":" << draws << ",\"gruppi\":[";
        firstWheel = false;
        for (std::size_t g = 0; g < groups.size(); ++g) {
            const stats::NumberStats& s = figures.groups[g][static_cast<std::size_t>(w)];
            const std::string last = dayOf(s.lastDraw);
            switch (request.format) {
            case Format::Text: {
                // A player's group can be longer than its column: it then pushes the figures on.
                std::string label = groups[g].name;
                label.resize(std::max<std::size_t>(label.size(), 20), ' ');
                char line[96];
                std::snprintf(line, sizeof line, " %9llu %5llu %9llu  %s\n",
                              static_cast<unsigned long long>(s.frequency),
                              static_cast<unsigned long long>(s.currentDelay),
                              static_cast<unsigned long long>(s.maxDelay),
                              last.empty() ? "-" : last.c_str());
                out << label << line;
                break;
            }
            case Format::Csv:
                out << name << "," << groups[g].name << "," << s.frequency << "," << s.currentDelay
                    << "," << s.maxDelay << "\n";
                break;
            case Format::Json:
                out << (g == 0 ? "" : ",") << "{\"gruppo\":" << jsonText(groups[g].name)
                    << ",\"numeri\":[";
                for (std::size_t i = 0; i < groups[g].numbers.size(); ++i)
                    out << (i == 0 ? "" : ",") << groups[g].numbers[i];
                out << "],\"frequenza\":" << s.frequency
                    << ",\"ritardo_attuale\":" << s.currentDelay
                    << ",\"ritardo_massimo\":" << s.maxDelay
                    << ",\"ultima_uscita\":" << (last.empty() ? "null" : jsonText(last)) << "}";
                break;
            }
        }
        if (request.format == Format::Json)
            out << "]}";
    }
    if (request.format == Format::Json)
        out << "\n]\n";
    return finishOutput(out, err, kOk);
}

} // namespace tool

// The ticket command: the core's check of a ticket, as text, CSV or JSON.
#include "TicketCommand.h"

#include "DrawSelection.h"
#include "FileOps.h"
#include "History.h"
#include "National.h"
#include "ToolCommon.h"

#include <ostream>

namespace tool {
namespace {

std::string numbersOut(const std::vector<int>& out) {
    std::string text;
    for (const int n : out) {
        if (!text.empty())
            text += ' ';
        text += std::to_string(n);
    }
    return text;
}

} // namespace

int checkTicket(const std::string& archive, const ticket::Ticket& ticket,
                const ticket::Range& range, std::optional<dates::Day> since,
                std::optional<dates::Day> until, Format format, std::ostream& out,
                std::ostream& err) {
    const bool byDate = since || until;
    // Only the draws the range can take are kept: the last N, or every one up to its end.
    stats::DrawLog log(!byDate && range.first == 0 ? static_cast<std::size_t>(range.count) : 0);
    dates::DrawDates dates(archive::FileOps::native().resolve(archive));
    const Reading reading = readArchive(archive, [&](std::size_t, const archive::RecordView& r) {
        log.add(r);
        dates.add(r);
        return byDate || range.first == 0 || log.wholeDraws() < range.last();
    });
    if (reading.failure && (byDate || range.first == 0 || log.wholeDraws() < range.last()))
        return fail(err, archive,
                    "reading fails at record " + std::to_string(reading.count + 1) +
                        ", byte offset " + std::to_string(reading.failure->offset()) + ": " +
                        reading.failure->what(),
                    kBadData);
    stats::DatedDraws dated;
    if (byDate) {
        dated = stats::drawsBetween(dates, since, until);
        if (dated.draws.empty()) {
            std::string problem = "no dated draw";
            if (since)
                problem.append(" from ").append(since->text());
            if (until)
                problem.append(" to ").append(until->text());
            problem.append(" (")
                .append(std::to_string(dates.dated()))
                .append(" of its ")
                .append(std::to_string(dates.draws()))
                .append(" draws have a date)");
            return fail(err, archive, problem, kCannotOpen);
        }
    } else if (const auto problem = ticket::problem(range, log.wholeDraws())) {
        return fail(err, archive, *problem, kCannotOpen);
    }
    const ticket::Result result = byDate ? ticket::check(ticket, dated.draws, log, dates)
                                         : ticket::check(ticket, range, log, dates);
    const auto dayOf = [&](std::uint64_t draw) {
        const std::optional<dates::Day> day = dates.day(draw);
        return day ? day->text() : std::string();
    };
    if (byDate && dated.undatedLeftOut > 0 && format != Format::Text)
        err << "drumo-archive: " << archive << ": note: " << dated.undatedLeftOut
            << " draws without a date, which may lie in that range, were left out\n";

    const auto wheelName = [](int w) {
        return w == ticket::kNationalWheel
                   ? std::string(stats::kNationalName)
                   : std::string(archive::kWheelNames[static_cast<std::size_t>(w)]);
    };
    // A win's tax and net as CSV and JSON give them: empty, or null, where the rule is unknown.
    const auto withheld = [](const ticket::WheelWin& win, const ticket::BetWin& bet,
                             const char* none) {
        return win.withholdingPerMille ? ticket::euros(bet.withheld) : std::string(none);
    };
    const auto net = [](const ticket::WheelWin& win, const ticket::BetWin& bet, const char* none) {
        return win.withholdingPerMille ? ticket::euros(bet.cents - bet.withheld)
                                       : std::string(none);
    };
    const auto betName = [](int bet) {
        return std::string(ticket::kBetNames[static_cast<std::size_t>(bet - 1)]);
    };
    switch (format) {
    case Format::Text:
        out << "draws " << result.firstDraw << " to " << result.lastDraw;
        if (!dayOf(result.firstDraw).empty() || !dayOf(result.lastDraw).empty())
            out << " (" << (dayOf(result.firstDraw).empty() ? "-" : dayOf(result.firstDraw))
                << " to " << (dayOf(result.lastDraw).empty() ? "-" : dayOf(result.lastDraw)) << ")";
        out << "\n";
        if (byDate)
            out << dated.draws.size() << " dated draws; " << dated.undatedLeftOut
                << " draws without a date, which may lie in that range, left out\n";
        for (const ticket::WheelWin& win : result.wins)
            for (const ticket::BetWin& bet : win.bets)
                out << "draw " << win.draw << (dayOf(win.draw).empty() ? "" : " of ")
                    << dayOf(win.draw) << " " << wheelName(win.wheel) << ": " << numbersOut(win.out)
                    << ": " << betName(bet.bet) << " x" << bet.combinations << " "
                    << ticket::euros(bet.cents)
                    << (win.withholdingPerMille ? ", net " + ticket::euros(bet.cents - bet.withheld)
                                                : std::string())
                    << "\n";
        out << "spent " << ticket::euros(result.spentCents) << ", won "
            << ticket::euros(result.wonCents) << " gross";
        if (result.cappedDraws > 0)
            out << ", paid " << ticket::euros(result.paidCents) << " (" << result.cappedDraws
                << " draws over the " << ticket::euros(ticket::kMaxWinCents)
                << " a ticket wins at most in a draw)";
        out << "; withheld " << ticket::euros(result.withheldCents) << ", net "
            << ticket::euros(result.netCents()) << "\n";
        if (result.unknownRuleCents > 0)
            out << "of which " << ticket::euros(result.unknownRuleCents)
                << " won in draws before 2005 or without a date, whose withholding is not "
                   "known: counted gross\n";
        if (result.notNumbers > 0)
            out << "values of the wheels played that are not numbers, and so won nothing: "
                << notNumbersText(result.notNumbers, result.firstNotNumber) << "\n";
        break;
    case Format::Csv:
        out << ticket::kCsvHeader << "\n";
        for (const ticket::WheelWin& win : result.wins)
            for (const ticket::BetWin& bet : win.bets)
                out << win.draw << "," << dayOf(win.draw) << "," << wheelName(win.wheel) << ","
                    << numbersOut(win.out) << "," << betName(bet.bet) << "," << bet.combinations
                    << "," << ticket::euros(bet.cents) << "," << withheld(win, bet, "") << ","
                    << net(win, bet, "") << "\n";
        break;
    case Format::Json: {
        out << "{\"prima\":" << result.firstDraw << ",\"ultima\":" << result.lastDraw
            << ",\"vincite\":[";
        bool first = true;
        for (const ticket::WheelWin& win : result.wins)
            for (const ticket::BetWin& bet : win.bets) {
                out << (first ? "" : ",") << "\n {\"estrazione\":" << win.draw
                    << ",\"data\":" << (dayOf(win.draw).empty() ? "null" : "\"") << dayOf(win.draw)
                    << (dayOf(win.draw).empty() ? "" : "\"") << ",\"ruota\":\""
                    << wheelName(win.wheel) << "\",\"usciti\":[";
                for (std::size_t i = 0; i < win.out.size(); ++i)
                    out << (i ? "," : "") << win.out[i];
                out << "],\"sorte\":\"" << betName(bet.bet)
                    << "\",\"combinazioni\":" << bet.combinations
                    << ",\"vincita\":" << ticket::euros(bet.cents)
                    << ",\"ritenuta\":" << withheld(win, bet, "null")
                    << ",\"netta\":" << net(win, bet, "null") << "}";
                first = false;
            }
        out << "],\n\"giocato\":" << ticket::euros(result.spentCents)
            << ",\"vinto\":" << ticket::euros(result.wonCents)
            << ",\"pagato\":" << ticket::euros(result.paidCents)
            << ",\"estrazioni_oltre_il_limite\":" << result.cappedDraws
            << ",\"ritenuta\":" << ticket::euros(result.withheldCents)
            << ",\"netto\":" << ticket::euros(result.netCents())
            << ",\"lordo_senza_regola\":" << ticket::euros(result.unknownRuleCents) << "}\n";
        break;
    }
    }
    return finishOutput(out, err, kOk);
}

} // namespace tool

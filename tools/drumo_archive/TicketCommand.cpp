// The ticket command: the core's check of a ticket, as text, CSV or JSON.
#include "TicketCommand.h"

#include "DrawSelection.h"
#include "FileOps.h"
#include "ToolCommon.h"
#include "Withholding.h"

#include <deque>
#include <ostream>

namespace tool {
namespace {

// The draws of the range, each as the check needs it, kept until the archive has been read and
// the range is known to be in it: a few bytes a draw, whatever they win.
struct Kept {
    std::deque<ticket::DrawHits> hits;
    // Their draws: consecutive from `first`, or, by date, these.
    std::uint64_t first = 0;
    std::vector<std::uint64_t> chosen;
    std::uint64_t drawAt(std::size_t i) const { return chosen.empty() ? first + i : chosen[i]; }
};

} // namespace

int checkTicket(const std::string& archive, const ticket::Ticket& ticket,
                const ticket::Range& range, std::optional<dates::Day> since,
                std::optional<dates::Day> until, Format format, std::ostream& out,
                std::ostream& err) {
    const bool byDate = since || until;
    dates::DrawDates dates(archive::FileOps::native().resolve(archive));
    ticket::Checker checker(ticket);
    stats::DaysBetween between(since, until);
    Kept kept;
    std::uint64_t whole = 0;
    const stats::Reading reading = stats::readDraws(
        archive, dates, [&](const stats::DrawNumbers& draw, std::uint64_t d, int records) {
            if (records < archive::kRecordsPerDraw)
                return true; // only whole draws are checked
            whole = d;
            const auto hits = [&] { return checker.hitsOf(draw, dates.national(d)); };
            if (byDate) {
                if (between.take(dates.day(d))) {
                    kept.hits.push_back(hits());
                    kept.chosen.push_back(d);
                }
                return true;
            }
            if (range.first == 0) {
                // The last N: only they are kept.
                kept.hits.push_back(hits());
                if (kept.hits.size() > range.count)
                    kept.hits.pop_front();
                kept.first = d + 1 - kept.hits.size();
                return true;
            }
            if (d >= range.first) {
                kept.first = range.first;
                kept.hits.push_back(hits());
            }
            // Nothing past the range's end is read.
            return d < range.last();
        });
    if (reading.failure && (byDate || range.first == 0 || whole < range.last()))
        return fail(err, archive,
                    "reading fails at record " + std::to_string(reading.records + 1) +
                        ", byte offset " + std::to_string(reading.failure->offset()) + ": " +
                        reading.failure->what(),
                    kBadData);
    if (byDate && kept.chosen.empty()) {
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
    if (!byDate)
        if (const auto problem = ticket::problem(range, whole))
            return fail(err, archive, *problem, kCannotOpen);
    const std::uint64_t undatedLeftOut = byDate ? between.undatedLeftOut() : 0;
    const std::uint64_t firstDraw = kept.drawAt(0);
    const std::uint64_t lastDraw = kept.drawAt(kept.hits.size() - 1);
    const auto dayOf = [&](std::uint64_t draw) {
        const std::optional<dates::Day> day = dates.day(draw);
        return day ? day->text() : std::string();
    };
    if (byDate && undatedLeftOut > 0 && format != Format::Text)
        err << "drumo-archive: " << archive << ": note: " << undatedLeftOut
            << " draws without a date, which may lie in that range, were left out\n";

    // A win's tax and net as JSON gives them: null where the rule is unknown.
    const auto withheld = [](const ticket::WheelWin& win, const ticket::BetWin& bet) {
        return win.withholdingPerMille ? ticket::euros(bet.withheld) : std::string("null");
    };
    const auto net = [](const ticket::WheelWin& win, const ticket::BetWin& bet) {
        return win.withholdingPerMille ? ticket::euros(bet.cents - bet.withheld)
                                       : std::string("null");
    };
    // Each win written as it is found, a piece at a time.
    std::string text;
    const auto flush = [&](bool always) {
        if (always || text.size() >= (1 << 16)) {
            out << text;
            text.clear();
        }
    };
    switch (format) {
    case Format::Text: {
        const std::string first = dayOf(firstDraw), last = dayOf(lastDraw);
        text.append("draws ").append(std::to_string(firstDraw)).append(" to ");
        text.append(std::to_string(lastDraw));
        if (!first.empty() || !last.empty())
            text.append(" (")
                .append(first.empty() ? "-" : first)
                .append(" to ")
                .append(last.empty() ? "-" : last)
                .append(")");
        text.append("\n");
        if (byDate)
            text.append(std::to_string(kept.chosen.size()))
                .append(" dated draws; ")
                .append(std::to_string(undatedLeftOut))
                .append(" draws without a date, which may lie in that range, left out\n");
        break;
    }
    case Format::Csv:
        text += ticket::kCsvHeader;
        text += '\n';
        break;
    case Format::Json:
        text.append("{\"prima\":").append(std::to_string(firstDraw));
        text.append(",\"ultima\":").append(std::to_string(lastDraw)).append(",\"vincite\":[");
        break;
    }
    bool firstWin = true;
    for (std::size_t i = 0; i < kept.hits.size(); ++i) {
        const std::uint64_t d = kept.drawAt(i);
        checker.check(
            kept.hits[i], d, ticket::withholdingPerMille(dates.day(d)),
            [&](const ticket::WheelWin& win) {
                const std::string day = dayOf(win.draw);
                const std::string wheel(stats::wheelName(win.wheel));
                for (const ticket::BetWin& bet : win.bets) {
                    const std::string betName(
                        ticket::kBetNames[static_cast<std::size_t>(bet.bet - 1)]);
                    switch (format) {
                    case Format::Text:
                        text.append("draw ").append(std::to_string(win.draw));
                        if (!day.empty())
                            text.append(" of ").append(day);
                        text.append(" ").append(wheel).append(": ");
                        text.append(ticket::numbersText(win.out)).append(": ").append(betName);
                        text.append(" x").append(std::to_string(bet.combinations)).append(" ");
                        text.append(ticket::euros(bet.cents));
                        if (win.withholdingPerMille)
                            text.append(", net ").append(ticket::euros(bet.cents - bet.withheld));
                        text.append("\n");
                        break;
                    case Format::Csv:
                        ticket::appendCsvRow(text, win, bet, day);
                        break;
                    case Format::Json:
                        if (!firstWin)
                            text += ',';
                        text.append("\n {\"estrazione\":").append(std::to_string(win.draw));
                        text.append(",\"data\":");
                        if (day.empty())
                            text.append("null");
                        else
                            text.append("\"").append(day).append("\"");
                        text.append(",\"ruota\":\"").append(wheel).append("\",\"usciti\":[");
                        for (std::size_t n = 0; n < win.out.size(); ++n) {
                            if (n > 0)
                                text += ',';
                            text += std::to_string(win.out[n]);
                        }
                        text.append("],\"sorte\":\"").append(betName);
                        text.append("\",\"combinazioni\":")
                            .append(std::to_string(bet.combinations));
                        text.append(",\"vincita\":").append(ticket::euros(bet.cents));
                        text.append(",\"ritenuta\":").append(withheld(win, bet));
                        text.append(",\"netta\":").append(net(win, bet)).append("}");
                        firstWin = false;
                        break;
                    }
                }
                flush(false);
            });
    }
    const ticket::Totals& result = checker.totals();
    switch (format) {
    case Format::Text:
        text.append("spent ").append(ticket::euros(result.spentCents)).append(", won ");
        text.append(ticket::euros(result.wonCents)).append(" gross");
        if (result.cappedDraws > 0)
            text.append(", paid ")
                .append(ticket::euros(result.paidCents))
                .append(" (")
                .append(std::to_string(result.cappedDraws))
                .append(" draws over the ")
                .append(ticket::euros(ticket::kMaxWinCents))
                .append(" a ticket wins at most in a draw)");
        text.append("; withheld ").append(ticket::euros(result.withheldCents)).append(", net ");
        text.append(ticket::euros(result.netCents())).append("\n");
        if (result.unknownRuleCents > 0)
            text.append("of which ")
                .append(ticket::euros(result.unknownRuleCents))
                .append(" won in draws before 2005 or without a date, whose withholding is not "
                        "known: counted gross\n");
        if (result.notNumbers > 0)
            text.append("values of the wheels played that are not numbers, and so won nothing: ")
                .append(notNumbersText(result.notNumbers, result.firstNotNumber))
                .append("\n");
        break;
    case Format::Csv:
        break;
    case Format::Json:
        text.append("],\n\"giocato\":").append(ticket::euros(result.spentCents));
        text.append(",\"vinto\":").append(ticket::euros(result.wonCents));
        text.append(",\"pagato\":").append(ticket::euros(result.paidCents));
        text.append(",\"estrazioni_oltre_il_limite\":").append(std::to_string(result.cappedDraws));
        text.append(",\"ritenuta\":").append(ticket::euros(result.withheldCents));
        text.append(",\"netto\":").append(ticket::euros(result.netCents()));
        text.append(",\"lordo_senza_regola\":")
            .append(ticket::euros(result.unknownRuleCents))
            .append("}\n");
        break;
    }
    flush(true);
    return finishOutput(out, err, kOk);
}

} // namespace tool

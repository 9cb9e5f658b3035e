// The ticket command: the core's check of a ticket, as text, CSV or JSON.
#include "TicketCommand.h"

#include "History.h"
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
                const ticket::Range& range, Format format, std::ostream& out, std::ostream& err) {
    // Only the draws the range can take are kept: the last N, or every one up to its end.
    stats::DrawLog log(range.first == 0 ? static_cast<std::size_t>(range.count) : 0);
    const Reading reading = readArchive(archive, [&](std::size_t, const archive::RecordView& r) {
        log.add(r);
        return range.first == 0 || log.wholeDraws() < range.last();
    });
    if (reading.failure && (range.first == 0 || log.wholeDraws() < range.last()))
        return fail(err, archive,
                    "reading fails at record " + std::to_string(reading.count + 1) +
                        ", byte offset " + std::to_string(reading.failure->offset()) + ": " +
                        reading.failure->what(),
                    kBadData);
    if (const auto problem = ticket::problem(range, log.wholeDraws()))
        return fail(err, archive, *problem, kCannotOpen);
    const ticket::Result result = ticket::check(ticket, range, log);

    const auto wheelName = [](int w) {
        return std::string(archive::kWheelNames[static_cast<std::size_t>(w)]);
    };
    const auto betName = [](int bet) {
        return std::string(ticket::kBetNames[static_cast<std::size_t>(bet - 1)]);
    };
    switch (format) {
    case Format::Text:
        out << "draws " << result.firstDraw << " to " << result.lastDraw << "\n";
        for (const ticket::WheelWin& win : result.wins)
            for (const ticket::BetWin& bet : win.bets)
                out << "draw " << win.draw << " " << wheelName(win.wheel) << ": "
                    << numbersOut(win.out) << ": " << betName(bet.bet) << " x" << bet.combinations
                    << " " << ticket::euros(bet.cents) << "\n";
        out << "spent " << ticket::euros(result.spentCents) << ", won "
            << ticket::euros(result.wonCents)
            << " (gross: the withholding tax on wins is not computed)\n";
        if (result.notNumbers > 0)
            out << "values of the wheels played that are not numbers, and so won nothing: "
                << notNumbersText(result.notNumbers, result.firstNotNumber) << "\n";
        break;
    case Format::Csv:
        out << ticket::kCsvHeader << "\n";
        for (const ticket::WheelWin& win : result.wins)
            for (const ticket::BetWin& bet : win.bets)
                out << win.draw << "," << wheelName(win.wheel) << "," << numbersOut(win.out) << ","
                    << betName(bet.bet) << "," << bet.combinations << ","
                    << ticket::euros(bet.cents) << "\n";
        break;
    case Format::Json: {
        out << "{\"prima\":" << result.firstDraw << ",\"ultima\":" << result.lastDraw
            << ",\"vincite\":[";
        bool first = true;
        for (const ticket::WheelWin& win : result.wins)
            for (const ticket::BetWin& bet : win.bets) {
                out << (first ? "" : ",") << "\n {\"estrazione\":" << win.draw << ",\"ruota\":\""
                    << wheelName(win.wheel) << "\",\"usciti\":[";
                for (std::size_t i = 0; i < win.out.size(); ++i)
                    out << (i ? "," : "") << win.out[i];
                out << "],\"sorte\":\"" << betName(bet.bet)
                    << "\",\"combinazioni\":" << bet.combinations
                    << ",\"vincita\":" << ticket::euros(bet.cents) << "}";
                first = false;
            }
        out << "],\n\"giocato\":" << ticket::euros(result.spentCents)
            << ",\"vinto\":" << ticket::euros(result.wonCents)
            << ",\"nota\":\"vincite lorde: la ritenuta fiscale non \\u00e8 calcolata\"}\n";
        break;
    }
    }
    return finishOutput(out, err, kOk);
}

} // namespace tool

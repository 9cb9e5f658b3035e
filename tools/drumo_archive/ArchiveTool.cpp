#include "ArchiveTool.h"

#include "AppInfo.h"
#include "CsvForm.h"
#include "Dates.h"
#include "Euros.h"
#include "FullPath.h"
#include "GroupStats.h"
#include "Groups.h"
#include "History.h"
#include "ImportCommand.h"
#include "Inspect.h"
#include "National.h"
#include "Number.h"
#include "RepairCommand.h"
#include "Statistics.h"
#include "Stats.h"
#include "Ticket.h"
#include "TicketCommand.h"
#include "ToolCommon.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>

namespace {

using tool::fail;
using tool::kBadData;
using tool::kCannotOpen;
using tool::kOk;
using tool::Reading;

const char* kUsage =
    "usage: drumo-archive COMMAND ...\n"
    "  import HISTORY ARCHIVE [--since YYYY/MM/DD] [--all | --replace]\n"
    "                       append the draws of the public history that follow ARCHIVE's last\n"
    "                       one, ten records a draw, all or nothing, and date those it holds;\n"
    "                       --replace takes the history's draws for those that differ from\n"
    "                       them; --all appends every draw to an archive the history does not\n"
    "                       know; HISTORY - reads standard input\n"
    "  repair ARCHIVE       cut a damaged or partial tail back to the last whole draw\n"
    "  dump ARCHIVE         print each record as a JSON array of five strings\n"
    "  check ARCHIVE        count records and draws, and say where reading fails and\n"
    "                       where the first value that is not a lotto number is\n"
    "  dates ARCHIVE [--format text|csv]\n"
    "                       each whole draw's date, as the archive's companion gives it\n"
    "  stats ARCHIVE [--wheel NAME|Tutte|Nazionale] [--pairs]\n"
    "        [--last N | --since DAY --until DAY]\n"
    "        [--format text|csv|json]\n"
    "        [--separator ,|;]  ; for the CSV Italian spreadsheets read (decimals with a comma)\n"
    "                       frequency, current and maximum delay of each number (or pair) on\n"
    "                       each wheel, over every draw or the last N\n"
    "  stats ARCHIVE --group N,N.. | --groups cadenze|decine|figure|gemelli,..\n"
    "        [--wheel NAME|Tutte|Nazionale] [--last N | --since DAY --until DAY]\n"
    "        [--format text|csv|json [--separator ,|;]]\n"
    "                       the same of groups of numbers, each out when any of its\n"
    "                       numbers is: a set of one's own, or the classic groups\n"
    "  ticket ARCHIVE --numbers N,N.. --wheels NAME,..|Tutte|Nazionale\n"
    "         (--bets estratto|ambo|terno|quaterna|cinquina,.. --stake EUROS |\n"
    "          --stake BET=EUROS,..) (--last N | --from K --draws N |\n"
    "         --since YYYY/MM/DD --until YYYY/MM/DD)\n"
    "         [--format text|csv|json [--separator ,|;]]\n"
    "                       what the ticket would have won over those draws, gross, paid\n"
    "                       (at most 6,000,000 a draw) and net of the withholding\n"
    "  --help, --version    -- ends the options, for names that start with -\n"
    "Exit codes: 0 success, 1 read failure or bad data, 2 a file cannot be opened or written,\n"
    "the archive is in use, or the command is wrong.\n";

// What --numbers and --group take, in the terms of the game's own limits.
const std::string kNumbersTaken =
    " takes numbers from 1 to " + std::to_string(stats::kNumbers) + " separated by commas, not ";

int usage(std::ostream& err, const std::string& problem) {
    err << "drumo-archive: " << problem << "\n" << kUsage;
    return tool::kWrongCommand;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The wheel a name or code stands for, or "Tutte" for all wheels; the national wheel, where
// it is taken.
std::optional<int> wheelNamed(std::string_view name, bool national = false) {
    if (sameIgnoringCase(name, stats::kAllWheelsName))
        return stats::kAllWheels;
    if (national && (sameIgnoringCase(name, stats::kNationalName) || sameIgnoringCase(name, "RN")))
        return groups::kNational;
    for (std::size_t w = 0; w < archive::kWheels; ++w)
        if (sameIgnoringCase(name, archive::kWheelNames[w]) ||
            sameIgnoringCase(name, archive::kWheelCodes[w]))
            return static_cast<int>(w);
    return std::nullopt;
}

// A count of one or more, as a user types it.
std::optional<std::uint64_t> positive(const std::string& text) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value == 0)
        return std::nullopt;
    return value;
}

// What each command takes besides its operands: options with a value, and flags.
struct CommandOptions {
    std::set<std::string> values;
    std::set<std::string> flags;
};
const std::map<std::string, CommandOptions> kCommands = {
    {"import", {{"--since"}, {"--all", "--replace"}}},
    {"stats",
     {{"--wheel", "--format", "--last", "--separator", "--since", "--until", "--group", "--groups"},
      {"--pairs"}}},
    {"ticket",
     {{"--numbers", "--wheels", "--bets", "--stake", "--last", "--from", "--draws", "--format",
       "--separator", "--since", "--until"},
      {}}},
    {"dates", {{"--format"}, {}}},
    {"dump", {}},
    {"check", {}},
    {"repair", {}},
};

struct Parsed {
    std::vector<std::string> operands;
    std::map<std::string, std::string> values;
    std::set<std::string> flags;
};

// The command's arguments; a problem for the usage message, when there is one.
std::optional<std::string> parse(const std::vector<std::string>& args,
                                 const CommandOptions& options, Parsed& parsed) {
    bool optionsEnded = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            parsed.operands.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (options.flags.count(arg)) {
            parsed.flags.insert(arg);
        } else if (options.values.count(arg)) {
            if (i + 1 == args.size() || args[i + 1].empty())
                return arg + " needs a value";
            parsed.values[arg] = args[++i];
        } else {
            return "unknown option " + history::excerpt(arg);
        }
    }
    return std::nullopt;
}

// The items of a comma-separated list.
std::vector<std::string> items(const std::string& list) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t comma; (comma = list.find(',', start)) != std::string::npos; start = comma + 1)
        out.push_back(list.substr(start, comma - start));
    out.push_back(list.substr(start));
    return out;
}

// Why a stake is not taken, in the tool's words.
std::string stakeFault(money::Fault fault) {
    switch (fault) {
    case money::Fault::Empty:
        return "nothing given";
    case money::Fault::NotAmount:
        break;
    case money::Fault::Decimals:
        return "more than two decimals";
    case money::Fault::Ambiguous:
        return "a comma before three digits is thousands or decimals; write 1000, 1.000 or 1,00";
    case money::Fault::Zero:
        return "the stake must be more than 0";
    case money::Fault::TooLarge:
        return "the stake must be at most " + ticket::euros(ticket::kMaxStakeCents) + " euros";
    }
    return "not an amount";
}

// --since and --until, as days; a problem for the usage message when one is not a real date.
std::optional<std::string> dateRange(const Parsed& parsed, std::optional<dates::Day>& since,
                                     std::optional<dates::Day>& until) {
    for (const auto& [option, day] : {std::pair{"--since", &since}, std::pair{"--until", &until}}) {
        const auto found = parsed.values.find(option);
        if (found == parsed.values.end())
            continue;
        *day = dates::parseDay(found->second);
        if (!*day)
            return std::string(option) + " takes a real date as YYYY/MM/DD, not " +
                   history::excerpt(found->second);
    }
    if (since && until && *until < *since)
        return "--until " + until->text() + " comes before --since " + since->text();
    return std::nullopt;
}

std::optional<tool::Format> formatNamed(const Parsed& parsed, std::string& wrong) {
    const auto format = parsed.values.find("--format");
    if (format == parsed.values.end() || format->second == "text")
        return tool::Format::Text;
    if (format->second == "csv")
        return tool::Format::Csv;
    if (format->second == "json")
        return tool::Format::Json;
    wrong = "--format takes text, csv or json, not " + history::excerpt(format->second);
    return std::nullopt;
}

// What is wrong with a player's group, in the tool's words.
std::string groupFault(const groups::Fault& fault) {
    switch (fault.kind) {
    case groups::Fault::Kind::Empty:
        return "no number given";
    case groups::Fault::Kind::NotANumber:
        return history::excerpt(fault.text) + " is not a number from 1 to 90";
    case groups::Fault::Kind::NumberTwice:
        return std::to_string(fault.value) + " is given twice";
    }
    return {};
}

int ticketCommand(const std::string& path, const Parsed& parsed, std::ostream& out,
                  std::ostream& err) {
    const auto value = [&](const char* option) {
        const auto found = parsed.values.find(option);
        return found == parsed.values.end() ? std::optional<std::string>() : found->second;
    };
    // The bets may be named by the stakes alone.
    for (const char* needed : {"--numbers", "--wheels", "--stake"})
        if (!value(needed))
            return usage(err, std::string("ticket needs ") + needed);
    ticket::Ticket t;
    for (const std::string& item : items(*value("--numbers"))) {
        const std::optional<std::uint64_t> n = positive(item);
        // Any count is the ticket's to judge; one past all counting is not a number at all.
        if (!n || *n > 1000)
            return usage(err, "--numbers" + kNumbersTaken + history::excerpt(item));
        t.numbers.push_back(static_cast<int>(*n));
    }
    for (const std::string& item : items(*value("--wheels"))) {
        const std::optional<int> wheel = wheelNamed(item, true);
        if (!wheel)
            return usage(err, "unknown wheel " + history::excerpt(item));
        if (*wheel == stats::kAllWheels)
            for (int w = 0; w < archive::kWheels; ++w)
                t.wheels.push_back(w);
        else
            t.wheels.push_back(*wheel);
    }
    const auto betNamed = [](std::string_view name) -> std::optional<int> {
        const auto bet =
            std::find_if(ticket::kBetNames.begin(), ticket::kBetNames.end(),
                         [&](std::string_view known) { return sameIgnoringCase(name, known); });
        if (bet == ticket::kBetNames.end())
            return std::nullopt;
        return static_cast<int>(bet - ticket::kBetNames.begin()) + 1;
    };
    const std::string unknownBet = " (estratto, ambo, terno, quaterna, cinquina)";
    if (value("--bets"))
        for (const std::string& item : items(*value("--bets"))) {
            const std::optional<int> bet = betNamed(item);
            if (!bet)
                return usage(err, "unknown bet " + history::excerpt(item) + unknownBet);
            t.bets.push_back(*bet);
        }
    const std::string stakes = *value("--stake");
    const auto readStake = [&](const std::string& typed,
                               std::int64_t& cents) -> std::optional<std::string> {
        const money::Typed stake = money::typedEuros(typed, ticket::kMaxStakeCents);
        if (!stake.fault) {
            cents = stake.cents;
            return std::nullopt;
        }
        return "--stake takes euros such as 1, 0.50 or 0,50, for every bet, or a stake for each "
               "bet such as ambo=2,terno=0,50; not " +
               history::excerpt(typed) + ": " + stakeFault(*stake.fault);
    };
    if (stakes.find('=') == std::string::npos) {
        std::int64_t cents = 0;
        if (const auto wrong = readStake(stakes, cents))
            return usage(err, *wrong);
        if (t.bets.empty())
            return usage(err, "ticket needs --bets, or a stake for each bet in --stake");
        t.stakeEach(cents);
    } else {
        // "ambo=2,terno=0,50": a piece without "=" is the decimals of the stake before it.
        std::vector<std::string> named;
        for (const std::string& piece : items(stakes))
            if (piece.find('=') != std::string::npos || named.empty())
                named.push_back(piece);
            else
                named.back() += "," + piece;
        std::vector<int> staked;
        for (const std::string& item : named) {
            const std::size_t equals = item.find('=');
            const std::optional<int> bet =
                equals == std::string::npos ? std::nullopt : betNamed(item.substr(0, equals));
            if (!bet)
                return usage(err, "--stake names an unknown bet in " + history::excerpt(item) +
                                      unknownBet);
            if (std::find(staked.begin(), staked.end(), *bet) != staked.end())
                return usage(err, "--stake gives " + std::string(ticket::kBetNames[*bet - 1]) +
                                      " twice");
            if (const auto wrong = readStake(item.substr(equals + 1),
                                             t.stakeCents[static_cast<std::size_t>(*bet - 1)]))
                return usage(err, *wrong);
            staked.push_back(*bet);
        }
        if (t.bets.empty())
            t.bets = staked;
        for (const int bet : t.bets)
            if (bet >= 1 && bet <= ticket::kBets &&
                std::find(staked.begin(), staked.end(), bet) == staked.end())
                return usage(err, "--stake gives no stake for " +
                                      std::string(ticket::kBetNames[bet - 1]));
        for (const int bet : staked)
            if (std::find(t.bets.begin(), t.bets.end(), bet) == t.bets.end())
                return usage(err, "--stake gives a stake for " +
                                      std::string(ticket::kBetNames[bet - 1]) +
                                      ", which --bets does not play");
    }
    if (const auto problem = ticket::problem(t))
        return usage(err, "wrong ticket: " + *problem);

    ticket::Range range;
    std::optional<dates::Day> since, until;
    if (const auto wrong = dateRange(parsed, since, until))
        return usage(err, *wrong);
    const auto count = [&](const char* option) -> std::optional<std::uint64_t> {
        return value(option) ? positive(*value(option)) : std::nullopt;
    };
    if ((since || until) && !value("--last") && !value("--from") && !value("--draws")) {
        // The dated draws between the two days.
    } else if (since || until) {
        return usage(err,
                     "ticket takes either --last N, --from K --draws N, or --since and --until");
    } else if (value("--last") && !value("--from") && !value("--draws")) {
        if (!count("--last"))
            return usage(err, "--last takes a number of draws, 1 or more");
        range.count = *count("--last");
    } else if (!value("--last") && value("--from") && value("--draws")) {
        if (!count("--from") || !count("--draws"))
            return usage(err, "--from and --draws take numbers, 1 or more");
        range.first = *count("--from");
        range.count = *count("--draws");
    } else {
        return usage(err,
                     "ticket takes either --last N, --from K --draws N, or --since and --until");
    }
    std::string wrong;
    const std::optional<tool::Format> format = formatNamed(parsed, wrong);
    if (!format)
        return usage(err, wrong);
    return tool::checkTicket(path, t, range, since, until, *format, out, err);
}

int stats(const std::string& path, const Parsed& parsed, std::ostream& out, std::ostream& err) {
    tool::StatsRequest request;
    request.archive = path;
    request.pairs = parsed.flags.count("--pairs") > 0;
    const auto group = parsed.values.find("--group");
    const auto families = parsed.values.find("--groups");
    const bool grouped = group != parsed.values.end() || families != parsed.values.end();
    if (grouped && request.pairs)
        return usage(err, "--pairs does not go with --group or --groups");
    std::vector<groups::Group> chosen;
    if (families != parsed.values.end())
        for (const std::string& item : items(families->second)) {
            const std::optional<groups::Family> family = groups::familyNamed(item);
            if (!family)
                return usage(err, "unknown groups " + history::excerpt(item) +
                                      " (cadenze, decine, figure, gemelli)");
            for (groups::Group& g : groups::family(*family))
                chosen.push_back(std::move(g));
        }
    if (group != parsed.values.end()) {
        const groups::Parsed own = groups::parseSet(group->second);
        if (own.fault)
            return usage(err, "--group" + kNumbersTaken + history::excerpt(group->second) + ": " +
                                  groupFault(*own.fault));
        chosen.push_back(*own.group);
    }
    if (const auto wheel = parsed.values.find("--wheel"); wheel != parsed.values.end()) {
        request.wheel = wheelNamed(wheel->second, true);
        if (!request.wheel)
            return usage(err, "unknown wheel " + history::excerpt(wheel->second));
    }
    if (const auto format = parsed.values.find("--format"); format != parsed.values.end()) {
        if (format->second == "csv")
            request.format = tool::Format::Csv;
        else if (format->second == "json")
            request.format = tool::Format::Json;
        else if (format->second != "text")
            return usage(err, "--format takes text, csv or json, not " +
                                  history::excerpt(format->second));
    }
    if (const auto last = parsed.values.find("--last"); last != parsed.values.end()) {
        const std::optional<std::uint64_t> draws = positive(last->second);
        if (!draws)
            return usage(err, "--last takes a number of draws, 1 or more, not " +
                                  history::excerpt(last->second));
        request.lastDraws = *draws;
    }
    if (const auto wrong = dateRange(parsed, request.since, request.until))
        return usage(err, *wrong);
    if (request.lastDraws > 0 && (request.since || request.until))
        return usage(err, "stats takes --last N or --since and --until, not both");
    return grouped ? tool::groupStatistics(request, chosen, out, err)
                   : tool::statistics(request, out, err);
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

    const auto known = kCommands.find(command);
    if (known == kCommands.end())
        return usage(err, "unknown command " + history::excerpt(command));
    Parsed parsed;
    if (const auto problem = parse(args, known->second, parsed))
        return usage(err, *problem);
    // Every file by its whole path, for the work and for the messages alike: a user with two
    // lotto.txt reads which one was meant. Standard input, import's "-", stays as it is.
    std::vector<std::string> operands;
    for (std::size_t i = 0; i < parsed.operands.size(); ++i)
        operands.push_back(command == "import" && i == 0 && parsed.operands[i] == "-"
                               ? parsed.operands[i]
                               : archive::fullPath(parsed.operands[i]));

    try {
        if (command == "import") {
            if (operands.size() != 2)
                return usage(err, "import takes HISTORY and ARCHIVE");
            const auto since = parsed.values.find("--since");
            const std::string date = since == parsed.values.end() ? "" : since->second;
            if (since != parsed.values.end() && !history::isDate(date))
                return usage(err, "--since takes a real date as YYYY/MM/DD, not " +
                                      history::excerpt(date));
            if (parsed.flags.count("--all") && parsed.flags.count("--replace"))
                return usage(err, "--all and --replace do not go together");
            return tool::importHistory(operands[0], operands[1], date,
                                       parsed.flags.count("--all") > 0,
                                       parsed.flags.count("--replace") > 0, out, err);
        }
        if (operands.size() != 1)
            return usage(err, command + " takes one ARCHIVE");
        if (command == "dump")
            return tool::dumpArchive(operands[0], out, err);
        if (command == "check")
            return tool::checkArchive(operands[0], out, err);
        if (command == "dates") {
            std::string wrong;
            const std::optional<tool::Format> format = formatNamed(parsed, wrong);
            if (!format || *format == tool::Format::Json)
                return usage(err, format ? "--format takes text or csv for dates" : wrong);
            return tool::listDates(operands[0], *format, out, err);
        }
        if (command == "repair")
            return tool::repairArchive(operands[0], out, err);
        // --separator ";" gives the CSV as Italian spreadsheets read it.
        const auto separator = parsed.values.find("--separator");
        if (separator != parsed.values.end()) {
            const auto format = parsed.values.find("--format");
            if (separator->second != "," && separator->second != ";")
                return usage(err, "--separator takes , or ;, not " +
                                      history::excerpt(separator->second));
            if (format == parsed.values.end() || format->second != "csv")
                return usage(err, "--separator goes with --format csv");
        }
        std::ostringstream csv;
        const bool semicolons = separator != parsed.values.end() && separator->second == ";";
        std::ostream& to = semicolons ? csv : out;
        const int code = command == "ticket" ? ticketCommand(operands[0], parsed, to, err)
                                             : stats(operands[0], parsed, to, err);
        if (semicolons) {
            out << archive::semicolonCsv(csv.str());
            return tool::finishOutput(out, err, code);
        }
        return code;
    } catch (const archive::Failure& e) {
        return fail(err, "", e.what(), kCannotOpen);
    }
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

#include "ArchiveTool.h"
#include "ArchiveReader.h"
#include "FileOps.h"
#include "HistoryCounts.h"
#include "Statistics.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

namespace {

using namespace std::string_literals;

int pairRow(int a, int b) {
    return stats::pairIndex(a, b);
}

struct ToolRun {
    int code;
    std::string out;
    std::string err;
};

ToolRun tool(std::vector<std::string> args) {
    std::ostringstream out, err;
    const int code = runArchiveTool(args, out, err);
    return {code, out.str(), err.str()};
}

std::vector<archive::Record> records(const std::string& path) {
    std::vector<archive::Record> all;
    archive::ArchiveReader reader(path);
    while (!reader.atEnd())
        all.push_back(reader.readRecord());
    return all;
}

// Three draws: the first with every wheel and the national one, the second without Cagliari,
// the third with Bari alone.
const std::string kHistory = "2020/01/02\tBA\t1\t2\t3\t4\t5\n"
                             "2020/01/02\tCA\t6\t7\t8\t9\t10\n"
                             "2020/01/02\tFI\t11\t12\t13\t14\t15\n"
                             "2020/01/02\tGE\t16\t17\t18\t19\t20\n"
                             "2020/01/02\tMI\t21\t22\t23\t24\t25\n"
                             "2020/01/02\tNA\t26\t27\t28\t29\t30\n"
                             "2020/01/02\tPA\t31\t32\t33\t34\t35\n"
                             "2020/01/02\tRM\t36\t37\t38\t39\t40\n"
                             "2020/01/02\tTO\t41\t42\t43\t44\t45\n"
                             "2020/01/02\tVE\t46\t47\t48\t49\t50\n"
                             "2020/01/02\tRN\t51\t52\t53\t54\t55\n"
                             "2020/01/04\tBA\t1\t60\t61\t62\t63\n"
                             "2020/01/04\tFI\t64\t65\t66\t67\t68\n"
                             "2020/01/07\tBA\t70\t71\t72\t73\t74\n";

class ArchiveTool : public ::testing::Test {
protected:
    TempDir dir;
    std::string history = dir.file("history.txt");
    std::string archive = dir.file("archive.txt");
    void SetUp() override { writeBytes(history, kHistory); }
};

TEST_F(ArchiveTool, ImportsTenRecordsADrawInWheelOrder) {
    const ToolRun run = tool({"import", history, archive});
    ASSERT_EQ(run.code, 0) << run.err;
    const auto all = records(archive);
    ASSERT_EQ(all.size(), 30u);
    EXPECT_EQ(all[0], (archive::Record{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(all[9], (archive::Record{"46", "47", "48", "49", "50"})); // no national wheel
    EXPECT_EQ(all[10], (archive::Record{"1", "60", "61", "62", "63"}));
    EXPECT_EQ(all[11], archive::Record{}); // Cagliari missing
    EXPECT_EQ(all[12], (archive::Record{"64", "65", "66", "67", "68"}));
    EXPECT_EQ(all[20][0], "70");
    EXPECT_EQ(all[29], archive::Record{});
}

TEST_F(ArchiveTool, ImportSinceADateKeepsTheLaterDraws) {
    ASSERT_EQ(tool({"import", history, archive, "--since", "2020/01/04"}).code, 0);
    EXPECT_EQ(records(archive).size(), 20u);
    EXPECT_EQ(tool({"import", history, archive, "--since", "2020-01-04"}).code, 2);
}

TEST_F(ArchiveTool, AMalformedLineLeavesTheArchiveAsItWas) {
    const std::vector<std::pair<std::string, std::string>> faults = {
        {"2020/01/09\tBA\t1\t2\t3\t4\n", "7 tab-separated fields"},
        {"2020/01/09\tXX\t1\t2\t3\t4\t5\n", "unknown wheel"},
        {"2020/01/09\tBA\t1\t2\t3\t4\t91\n", "bad number"},
        {"2020/13/09\tBA\t1\t2\t3\t4\t5\n", "bad date"},
        {"2020/01/01\tBA\t1\t2\t3\t4\t5\n", "out of order"},
        {"2020/01/07\tBA\t1\t2\t3\t4\t5\n", "twice"},
    };
    std::string kept;
    for (int w = 0; w < 10; ++w)
        kept += "\"kept\",\"\",\"\",\"\",\"\"\r\n";
    writeBytes(archive, kept);
    for (const auto& [line, problem] : faults) {
        writeBytes(history, kHistory + line);
        const ToolRun run = tool({"import", history, archive});
        EXPECT_EQ(run.code, 1) << line;
        EXPECT_NE(run.err.find("line 15"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(problem), std::string::npos) << run.err;
        EXPECT_EQ(readBytes(archive), kept);
        EXPECT_FALSE(std::filesystem::exists(archive + ".importing"));
    }
}

TEST_F(ArchiveTool, DumpWritesJsonAndSaysWhereReadingFails) {
    writeBytes(archive, "\"12\",\"a\"\"b\",\"x\\y\",\"\t\x01\",\"\xC3\xA9\xFF\"\r\n"
                        "\"1\",\"2\"\r\n");
    const ToolRun run = tool({"dump", archive});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "[\"12\",\"a\\\"b\",\"x\\\\y\",\"\\t\\u0001\",\"\xC3\xA9\xEF\xBF\xBD\"]\n");
    EXPECT_NE(run.err.find("record 2, byte offset 30"), std::string::npos) << run.err;

    writeBytes(archive, "1,2,3,4,5\r\n");
    EXPECT_EQ(tool({"dump", archive}).out, "[\"1\",\"2\",\"3\",\"4\",\"5\"]\n");
}

TEST_F(ArchiveTool, CheckCountsRecordsAndDraws) {
    ASSERT_EQ(tool({"import", history, archive}).code, 0);
    ToolRun run = tool({"check", archive});
    EXPECT_EQ(run.code, 0);
    const std::string dates =
        "draws with a date: 3 (in " + archive::FileOps::native().resolve(archive) + ".dates)\n";
    EXPECT_EQ(run.out, "records: 30\ncomplete draws: 3\nmultiple of ten: yes\n"
                       "values not lotto numbers: 0\n" +
                           dates);

    writeBytes(archive, readBytes(archive) + "1,2,3,4,5\r\n1,2");
    run = tool({"check", archive});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "records: 31\ncomplete draws: 3\nmultiple of ten: no\n"
                       "values not lotto numbers: 0\n" +
                           dates + "reading fails at: record 32, byte offset " +
                           std::to_string(readBytes(archive).size() - 3) + "\n");
}

TEST_F(ArchiveTool, StatsGivesFrequencyAndDelay) {
    ASSERT_EQ(tool({"import", history, archive}).code, 0);
    writeBytes(archive, readBytes(archive) + "\"x\",\"0\",\"91\",\"\",\"5\"\r\n");
    const ToolRun run = tool({"stats", archive, "--wheel", "bari"});
    ASSERT_EQ(run.code, 0) << run.err;
    std::map<int, std::pair<int, int>> table;
    std::map<int, int> longest;
    std::map<int, std::string> dates;
    std::istringstream lines(run.out);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "Bari (4 draws)");
    std::getline(lines, line);
    EXPECT_EQ(line, "number frequency delay max_delay  last_out");
    int n, frequency, delay, maxDelay;
    std::string lastOut;
    while (lines >> n >> frequency >> delay >> maxDelay >> lastOut) {
        table[n] = {frequency, delay};
        longest[n] = maxDelay;
        dates[n] = lastOut;
    }
    EXPECT_EQ(longest[1], 2);  // after the second draw, to the end
    EXPECT_EQ(longest[70], 2); // the two draws before its first appearance
    EXPECT_EQ(longest[90], 4);
    // Bari drew 1 2 3 4 5, then 1 60 61 62 63, then 70 .. 74, then only 5 of its values count.
    EXPECT_EQ(table[1], std::make_pair(2, 2));
    EXPECT_EQ(table[2], std::make_pair(1, 3));
    EXPECT_EQ(table[5], std::make_pair(2, 0));
    EXPECT_EQ(table[70], std::make_pair(1, 1));
    EXPECT_EQ(table[90], std::make_pair(0, 4));
    // The date of the last appearance; the draw after the history's has none.
    EXPECT_EQ(dates[1], "2020/01/04");
    EXPECT_EQ(dates[70], "2020/01/07");
    EXPECT_EQ(dates[5], "-");
    EXPECT_EQ(dates[90], "-");
    EXPECT_NE(run.out.find("values skipped (not a number from 1 to 90): 4, the first in draw 4, "
                           "Bari (record 31)\n"),
              std::string::npos);
    // Cagliari's empty record of the second draw does not count as a draw for it.
    const ToolRun cagliari = tool({"stats", archive, "--wheel", "CA"});
    EXPECT_EQ(cagliari.out.substr(0, cagliari.out.find('\n')), "Cagliari (1 draws)");
    // Check tells the same, for every wheel: a value typed wrong can be found.
    writeBytes(archive, readBytes(archive) + "1,2,3,4,5\r\n1,2,+9,4,5\r\n");
    EXPECT_NE(tool({"check", archive})
                  .out.find("values not lotto numbers: 5, the first in draw 4, Bari (record 31)\n"),
              std::string::npos);
    EXPECT_NE(tool({"stats", archive, "--wheel", "Firenze"})
                  .out.find("values skipped (not a number from 1 to 90): 1, the first in draw 4, "
                            "Firenze (record 33)\n"),
              std::string::npos);
}

// The same figures as the text, in the columns a spreadsheet or a program reads.
TEST_F(ArchiveTool, StatsInCsvAndJsonHaveTheirColumns) {
    ASSERT_EQ(tool({"import", history, archive}).code, 0);
    const ToolRun csv = tool({"stats", archive, "--wheel", "Bari", "--format", "csv"});
    ASSERT_EQ(csv.code, 0) << csv.err;
    std::istringstream lines(csv.out);
    std::vector<std::string> rows;
    for (std::string line; std::getline(lines, line);)
        rows.push_back(line);
    ASSERT_EQ(rows.size(), 91u);
    EXPECT_EQ(rows[0], "ruota,numero,frequenza,ritardo_attuale,ritardo_massimo,ultima_uscita");
    EXPECT_EQ(rows[1], "Bari,1,2,1,1,2020/01/04");
    EXPECT_EQ(rows[70], "Bari,70,1,0,2,2020/01/07");
    EXPECT_EQ(rows[90], "Bari,90,0,3,3,");
    // Every wheel, in order, ninety rows each.
    std::istringstream all(tool({"stats", archive, "--format", "csv"}).out);
    std::vector<std::string> wheels;
    std::string line;
    std::getline(all, line);
    for (int row = 0; std::getline(all, line); ++row)
        if (row % 90 == 0)
            wheels.push_back(line.substr(0, line.find(',')));
    EXPECT_EQ(wheels,
              (std::vector<std::string>{"Bari", "Cagliari", "Firenze", "Genova", "Milano", "Napoli",
                                        "Palermo", "Roma", "Torino", "Venezia", "Nazionale"}));

    const ToolRun json = tool({"stats", archive, "--wheel", "Bari", "--format", "json"});
    ASSERT_EQ(json.code, 0) << json.err;
    EXPECT_EQ(json.out.rfind("[\n {\"ruota\":\"Bari\",\"estrazioni\":3,\"non_numeri\":0,"
                             "\"numeri\":[{\"numero\":1,\"frequenza\":2,\"ritardo_attuale\":1,"
                             "\"ritardo_massimo\":1,\"ultima_uscita\":\"2020/01/04\"},",
                             0),
              0u)
        << json.out.substr(0, 200);
    EXPECT_NE(json.out.find("{\"numero\":90,\"frequenza\":0,\"ritardo_attuale\":3,"
                            "\"ritardo_massimo\":3,\"ultima_uscita\":null}]}\n]\n"),
              std::string::npos);
}

// The pairs' tables are written side by side: whatever thread wrote each, they come in wheel
// order, each whole, joined as the format joins them.
TEST_F(ArchiveTool, StatsOfPairsComeWheelByWheelInEveryFormat) {
    ASSERT_EQ(tool({"import", history, archive}).code, 0);
    struct Case {
        std::string format;
        std::string (*heading)(const std::string& name, bool first);
        std::string row; // what each row of a pair starts with
    };
    const Case cases[] = {
        {"text", [](const std::string& name, bool) { return "\n" + name + " ("; }, "\n"},
        {"json",
         [](const std::string& name, bool first) {
             return std::string(first ? "[" : "]},") + "\n {\"ruota\":\"" + name + "\",";
         },
         "{\"numero1\":"},
        {"csv", [](const std::string& name, bool) { return "\n" + name + ",1,2,"; }, "\n"},
    };
    for (const Case& c : cases) {
        const ToolRun run = tool({"stats", archive, "--pairs", "--format", c.format});
        ASSERT_EQ(run.code, 0) << c.format << run.err;
        const std::string out = "\n" + run.out;
        const auto rowsBetween = [&](std::size_t from, std::size_t to) {
            std::size_t rows = 0;
            for (std::size_t at = out.find(c.row, from); at <= to; at = out.find(c.row, at + 1))
                ++rows;
            return rows;
        };
        std::size_t at = 0; // the heading of the table before
        for (int w = 0; w <= stats::kNational; ++w) {
            const std::size_t found =
                out.find(c.heading(std::string(stats::wheelName(w)), w == 0), at);
            ASSERT_NE(found, std::string::npos) << c.format << ": " << w;
            // The table before is whole: every pair, and in text its two lines of heading (the
            // line end the next heading starts with ends its last row).
            if (w > 0) {
                EXPECT_EQ(rowsBetween(at + 1, found), 4005u + (c.format == "text" ? 2 : 0))
                    << c.format << ": before " << w;
            }
            at = found;
        }
        // The national table, the last, is whole too, and the end follows it.
        if (c.format == "csv") {
            EXPECT_EQ(rowsBetween(at, out.size()), 4005u + 1);
        }
        if (c.format == "json") {
            EXPECT_EQ(out.substr(out.size() - 6), "}]}\n]\n") << out.substr(out.size() - 100);
        }
    }
}

TEST_F(ArchiveTool, StatsOfPairsAndOfTheLastDraws) {
    ASSERT_EQ(tool({"import", history, archive}).code, 0);
    // Every wheel in label order, then Tutte, then the national wheel; the pairs in increasing
    // order.
    const ToolRun pairs = tool({"stats", archive, "--pairs", "--format", "csv"});
    ASSERT_EQ(pairs.code, 0) << pairs.err;
    std::istringstream lines(pairs.out);
    std::vector<std::string> rows;
    for (std::string line; std::getline(lines, line);)
        rows.push_back(line);
    ASSERT_EQ(rows.size(), 1u + 12 * 4005);
    EXPECT_EQ(rows[0],
              "ruota,numero1,numero2,frequenza,ritardo_attuale,ritardo_massimo,ultima_uscita");
    EXPECT_EQ(rows[1], "Bari,1,2,1,2,2,2020/01/02");
    EXPECT_EQ(rows[2], "Bari,1,3,1,2,2,2020/01/02");
    EXPECT_EQ(rows[4005], "Bari,89,90,0,3,3,");
    EXPECT_EQ(rows[4005 + 1], "Cagliari,1,2,0,1,1,");
    EXPECT_EQ(rows[10 * 4005 + 1], "Tutte,1,2,1,2,2,2020/01/02");
    EXPECT_EQ(rows[10 * 4005 + pairRow(60, 61) + 1], "Tutte,60,61,1,1,1,2020/01/04");
    // Drawn in the first draw only, whose national numbers were 51 .. 55: one draw counts.
    EXPECT_EQ(rows[11 * 4005 + pairRow(51, 52) + 1], "Nazionale,51,52,1,0,0,2020/01/02");
    EXPECT_EQ(rows[11 * 4005 + pairRow(1, 2) + 1], "Nazionale,1,2,0,1,1,");

    struct Case {
        std::vector<std::string> args;
        std::string row; // one line the output holds
    };
    const std::vector<Case> cases = {
        // The last draw alone: Bari's 70 .. 74.
        {{"--last", "1", "--wheel", "Bari", "--format", "csv"}, "Bari,70,1,0,0,2020/01/07"},
        {{"--last", "1", "--wheel", "Bari", "--format", "csv"}, "Bari,1,0,1,1,\n"},
        // The last two: Bari 1 60 61 62 63, then 70 .. 74; Cagliari counts none of them.
        {{"--last", "2", "--wheel", "BA", "--format", "csv"}, "Bari,1,1,1,1,2020/01/04"},
        {{"--last", "2", "--wheel", "Cagliari"}, "Cagliari (0 draws)"},
        {{"--last", "2", "--pairs", "--wheel", "Tutte", "--format", "csv"},
         "Tutte,64,65,1,1,1,2020/01/04"},
        {{"--last", "99", "--wheel", "tutte", "--format", "csv"}, "Tutte,1,2,1,1,2020/01/04"},
        // By dates: the two draws from 2020/01/03 on, as --last 2.
        {{"--since", "2020/01/03", "--wheel", "BA", "--format", "csv"}, "Bari,1,1,1,1,2020/01/04"},
        {{"--until", "2020/01/04", "--wheel", "BA", "--format", "csv"}, "Bari,70,0,2,2,\n"},
        {{"--since", "2020/01/03", "--until", "2020/01/06", "--wheel", "BA"},
         "1 dated draws from 2020/01/03 to 2020/01/06: draws 2 to 2; 0 draws without a date"},
        {{"--last", "2", "--pairs", "--wheel", "Bari", "--format", "json"},
         "{\"numero1\":70,\"numero2\":74,\"frequenza\":1,\"ritardo_attuale\":0,"
         "\"ritardo_massimo\":1,\"ultima_uscita\":\"2020/01/07\"}"},
        {{"--last", "2"}, "the last 2 draws: from draw 2 to 3"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"stats", archive};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ToolRun run = tool(args);
        EXPECT_EQ(run.code, 0) << c.row << run.err;
        EXPECT_NE(run.out.find(c.row), std::string::npos) << c.row << "\n"
                                                          << run.out.substr(0, 300);
    }
    for (const char* wrong : {"0", "-3", "x", "18x", ""}) {
        const ToolRun run = tool({"stats", archive, "--last", wrong});
        EXPECT_EQ(run.code, 2) << wrong;
        EXPECT_NE(run.err.find("--last"), std::string::npos) << run.err;
    }
}

TEST_F(ArchiveTool, TicketSaysWhatItWouldHaveWon) {
    ASSERT_EQ(tool({"import", history, archive}).code, 0);
    // Bari drew 1 2 3 4 5, then 1 60 61 62 63, then 70 .. 74.
    const ToolRun run =
        tool({"ticket", archive, "--numbers", "1,2,60", "--wheels", "Bari,FI", "--bets",
              "estratto,Ambo", "--stake", "1,5", "--last", "3", "--format", "csv"});
    ASSERT_EQ(run.code, 0) << run.err;
    // 2020: 8% withheld.
    EXPECT_EQ(run.out, "estrazione,data,ruota,usciti,sorte,combinazioni,vincita,ritenuta,netta\n"
                       "1,2020/01/02,Bari,1 2,estratto,2,5.62,0.45,5.17\n"
                       "1,2020/01/02,Bari,1 2,ambo,1,62.50,5.00,57.50\n"
                       "2,2020/01/04,Bari,1 60,estratto,2,5.62,0.45,5.17\n"
                       "2,2020/01/04,Bari,1 60,ambo,1,62.50,5.00,57.50\n");
    const ToolRun text = tool({"ticket", archive, "--numbers", "70", "--wheels", "Tutte", "--bets",
                               "estratto", "--stake", "10", "--from", "2", "--draws", "2"});
    ASSERT_EQ(text.code, 0) << text.err;
    EXPECT_EQ(text.out, "draws 2 to 3 (2020/01/04 to 2020/01/07)\n"
                        "draw 3 of 2020/01/07 Bari: 70: estratto x1 11.23, net 10.33\n"
                        "spent 20.00, won 11.23 gross; withheld 0.90, net 10.33\n");
    const ToolRun json = tool({"ticket", archive, "--numbers", "70", "--wheels", "BA", "--bets",
                               "estratto", "--stake", "1", "--last", "1", "--format", "json"});
    EXPECT_NE(json.out.find("{\"estrazione\":3,\"data\":\"2020/01/07\",\"ruota\":\"Bari\","
                            "\"usciti\":[70],"
                            "\"sorte\":\"estratto\",\"combinazioni\":1,\"vincita\":11.23,"
                            "\"ritenuta\":0.90,\"netta\":10.33}"),
              std::string::npos)
        << json.out;

    const std::vector<std::string> base = {"ticket", archive,   "--wheels", "Bari",   "--bets",
                                           "ambo",   "--stake", "1",        "--last", "1"};
    const std::vector<std::pair<std::vector<std::string>, std::string>> wrong = {
        {{"--numbers", "1,91"}, "not from 1 to 90"},
        {{"--numbers", "1,1"}, "twice"},
        {{"--numbers", "1,2,3,4,5,6,7,8,9,10,11"}, "more than 10"},
        {{"--numbers", "1,x"}, "--numbers takes"},
        {{"--numbers", "1"}, "ambo needs 2 numbers"},
        {{"--numbers", "1,2", "--wheels", "Atlantide"}, "unknown wheel"},
        {{"--numbers", "1,2", "--bets", "ambetto"}, "unknown bet"},
        {{"--numbers", "1,2", "--bets", "ambo,estratto,ambo"}, "ambo played twice"},
        {{"--numbers", "1,2", "--stake", "0"}, "stake"},
        {{"--numbers", "1,2", "--stake", "1,234"}, "--stake takes"},
        {{"--numbers", "1,2", "--stake", "0.505"}, "more than two decimals"},
        {{"--numbers", "1,2", "--stake", "10.000,01"}, "at most 10000.00 euros"},
        // A stake for each bet; a list without the bets' names could be decimals.
        {{"--numbers", "1,2", "--stake", "2,1,0.5"}, "a stake for each bet such as ambo=2"},
        {{"--numbers", "1,2", "--stake", "ambetto=1"}, "--stake names an unknown bet"},
        {{"--numbers", "1,2", "--stake", "ambo=1,ambo=2"}, "--stake gives ambo twice"},
        {{"--numbers", "1,2", "--stake", "ambo=0"}, "the stake must be more than 0"},
        {{"--numbers", "1,2", "--bets", "estratto,ambo", "--stake", "ambo=1"},
         "--stake gives no stake for estratto"},
        {{"--numbers", "1,2", "--stake", "ambo=1,estratto=1"},
         "a stake for estratto, which --bets does not play"},
        {{"--numbers", "1,2", "--last", "4"}, "holds only 3 whole draws"},
        {{"--numbers", "1,2", "--from", "3"}, "either --last N, --from K --draws N, or --since"},
        {{"--numbers", "1,2", "--since", "2020/02/30"}, "--since takes a real date"},
        {{"--numbers", "1,2", "--since", "2020/01/05", "--until", "2020/01/03"},
         "--until 2020/01/03 comes before --since 2020/01/05"},
    };
    for (const auto& [changes, said] : wrong) {
        std::vector<std::string> args = base;
        for (std::size_t i = 0; i < changes.size(); i += 2) {
            const auto at = std::find(args.begin(), args.end(), changes[i]);
            if (at == args.end())
                args.insert(args.end(), {changes[i], changes[i + 1]});
            else
                *(at + 1) = changes[i + 1];
        }
        if (said.find("either") != std::string::npos)
            args.insert(args.end(), {"--draws", "1"});
        const ToolRun r = tool(args);
        EXPECT_EQ(r.code, 2) << said;
        EXPECT_NE(r.err.find(said), std::string::npos) << said << ": " << r.err;
    }
    // The form Italian spreadsheets read.
    const ToolRun italian =
        tool({"ticket", archive, "--numbers", "1,2,60", "--wheels", "Bari,FI", "--bets", "ambo",
              "--stake", "1,5", "--last", "3", "--format", "csv", "--separator", ";"});
    EXPECT_EQ(italian.out,
              "estrazione;data;ruota;usciti;sorte;combinazioni;vincita;ritenuta;netta\n"
              "1;2020/01/02;Bari;1 2;ambo;1;62,50;5,00;57,50\n"
              "2;2020/01/04;Bari;1 60;ambo;1;62,50;5,00;57,50\n");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"stats", archive, "--format", "csv", "--separator", "|"},
          std::vector<std::string>{"stats", archive, "--separator", ";"}})
        EXPECT_EQ(tool(args).code, 2) << args.back();
    EXPECT_EQ(tool({"stats", archive, "--wheel", "Bari", "--format", "csv", "--separator", ";"})
                  .out.substr(0, 71),
              "ruota;numero;frequenza;ritardo_attuale;ritardo_massimo;ultima_uscita\nBa");

    // From the archive's last draw, that draw alone.
    const ToolRun lastOne =
        tool({"ticket", archive, "--numbers", "70", "--wheels", "Bari", "--bets", "estratto",
              "--stake", "1", "--from", "3", "--draws", "1"});
    EXPECT_EQ(lastOne.code, 0) << lastOne.err;
    EXPECT_EQ(lastOne.out.substr(0, lastOne.out.find('\n')),
              "draws 3 to 3 (2020/01/07 to 2020/01/07)");
    EXPECT_NE(lastOne.out.find("draw 3 of 2020/01/07 Bari: 70: estratto x1 11.23"),
              std::string::npos)
        << lastOne.out;
    const ToolRun outside = tool({"ticket", archive, "--numbers", "1,2", "--wheels", "Bari",
                                  "--bets", "ambo", "--stake", "1", "--from", "3", "--draws", "2"});
    EXPECT_EQ(outside.code, 2);
    EXPECT_NE(outside.err.find("not all in the archive"), std::string::npos) << outside.err;
    // A count whose last draw passes what 64 bits hold is still read to the archive's end.
    const ToolRun huge =
        tool({"ticket", archive, "--numbers", "1,2", "--wheels", "Bari", "--bets", "ambo",
              "--stake", "1", "--from", "2", "--draws", "18446744073709551615"});
    EXPECT_EQ(huge.code, 2);
    EXPECT_NE(huge.err.find("draws 2 to 18446744073709551615 are not all in the archive, which "
                            "holds 3 whole draws"),
              std::string::npos)
        << huge.err;
}

// A stake on each bet, as a slip takes them, and the national wheel, drawn in the first draw
// only; one draw's wins are paid up to the cap, and the net follows the day's withholding.
TEST_F(ArchiveTool, TicketTakesAStakeOnEachBetAndTheNationalWheel) {
    ASSERT_EQ(tool({"import", history, archive}).code, 0);
    // Draw 1: Bari 1 2 3 4 5, the national wheel 51 .. 55.
    const ToolRun csv =
        tool({"ticket", archive, "--numbers", "1,2,53,54", "--wheels", "Bari,Nazionale", "--stake",
              "ambo=2,terno=0,50", "--last", "3", "--format", "csv"});
    ASSERT_EQ(csv.code, 0) << csv.err;
    // Two of the six ambi and no terno on Bari, as on the national wheel; 2 x 250 x 1/6 / 2.
    EXPECT_EQ(csv.out, "estrazione,data,ruota,usciti,sorte,combinazioni,vincita,ritenuta,netta\n"
                       "1,2020/01/02,Bari,1 2,ambo,1,41.67,3.33,38.34\n"
                       "1,2020/01/02,Nazionale,53 54,ambo,1,41.67,3.33,38.34\n");
    const ToolRun text = tool({"ticket", archive, "--numbers", "1,2,3,4,5", "--wheels", "BA",
                               "--stake", "cinquina=2,ambo=1", "--last", "3"});
    ASSERT_EQ(text.code, 0) << text.err;
    EXPECT_NE(text.out.find("draw 1 of 2020/01/02 Bari: 1 2 3 4 5: cinquina x1 12000000.00, net "
                            "11040000.00\n"),
              std::string::npos)
        << text.out;
    // 12,000,000 and the ten ambi's 250 are paid a ticket's most, 8% withheld.
    EXPECT_NE(text.out.find("spent 9.00, won 12000250.00 gross, paid 6000000.00 (1 draws over "
                            "the 6000000.00 a ticket wins at most in a draw); withheld "
                            "480000.00, net 5520000.00\n"),
              std::string::npos)
        << text.out;
}

// A report that cannot be written does not make an import that happened look failed.
TEST_F(ArchiveTool, AnImportWhoseReportCannotBeWrittenSaysItHappened) {
    std::ostringstream out, err;
    out.setstate(std::ios::badbit);
    EXPECT_EQ(runArchiveTool({"import", history, archive}, out, err), 2);
    EXPECT_EQ(records(archive).size(), 30u);
    EXPECT_NE(err.str().find("cannot write the output"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("3 draws were imported into " + archive), std::string::npos)
        << err.str();
}

// Each draw's date as the companion gives it, and the commands that take draws between dates:
// the dated draws only, the undated ones that may lie there said to be left out.
TEST_F(ArchiveTool, DatesAreListedAndChooseTheDraws) {
    ASSERT_EQ(tool({"import", history, archive}).code, 0);
    std::string typed;
    for (int w = 0; w < 10; ++w)
        typed += "\"70\",\"71\",\"2\",\"3\",\"4\"\r\n";
    writeBytes(archive, readBytes(archive) + typed);
    EXPECT_EQ(tool({"dates", archive, "--format", "csv"}).out,
              "estrazione,data\n1,2020/01/02\n2,2020/01/04\n3,2020/01/07\n4,\n");
    EXPECT_EQ(tool({"dates", archive}).out, "1 2020/01/02\n2 2020/01/04\n3 2020/01/07\n4 -\n");
    EXPECT_EQ(tool({"dates", archive, "--format", "json"}).code, 2);

    const std::vector<std::string> ticket = {"ticket", archive,  "--numbers", "70,71",   "--wheels",
                                             "Bari",   "--bets", "ambo",      "--stake", "1"};
    const auto withRange = [&](std::vector<std::string> range) {
        std::vector<std::string> args = ticket;
        args.insert(args.end(), range.begin(), range.end());
        return tool(args);
    };
    // The typed draw 4 (70 71 on Bari) has no date: it may be after 2020/01/07, so it is left
    // out and said to be.
    const ToolRun since = withRange({"--since", "2020/01/05", "--format", "csv"});
    EXPECT_EQ(since.code, 0) << since.err;
    EXPECT_EQ(since.out, "estrazione,data,ruota,usciti,sorte,combinazioni,vincita,ritenuta,netta\n"
                         "3,2020/01/07,Bari,70 71,ambo,1,250.00,20.00,230.00\n");
    EXPECT_NE(since.err.find("1 draws without a date, which may lie in that range, were left out"),
              std::string::npos)
        << since.err;
    // Before the last dated draw, nothing undated can be.
    const ToolRun until = withRange({"--until", "2020/01/05"});
    EXPECT_EQ(until.code, 0) << until.err;
    EXPECT_NE(until.out.find("2 dated draws; 0 draws without a date"), std::string::npos)
        << until.out;
    const ToolRun none = withRange({"--since", "2021/01/01"});
    EXPECT_EQ(none.code, 2);
    EXPECT_NE(none.err.find("no dated draw from 2021/01/01 (3 of its 4 draws have a date)"),
              std::string::npos)
        << none.err;
    EXPECT_EQ(tool({"stats", archive, "--last", "2", "--since", "2020/01/01"}).code, 2);
}

// A group is out on a wheel when any of its numbers is; the national wheel counts only the
// draws whose companion holds it (here the first), a typed draw none.
TEST_F(ArchiveTool, StatsOfGroupsOnEveryWheelAndTheNationalOne) {
    ASSERT_EQ(tool({"import", history, archive}).code, 0);
    std::string typed;
    for (int w = 0; w < 10; ++w)
        typed += "\"70\",\"71\",\"2\",\"3\",\"4\"\r\n";
    writeBytes(archive, readBytes(archive) + typed);
    const ToolRun csv = tool({"stats", archive, "--group", "1,53,70", "--format", "csv"});
    ASSERT_EQ(csv.code, 0) << csv.err;
    EXPECT_EQ(csv.out, "ruota,gruppo,frequenza,ritardo_attuale,ritardo_massimo\n"
                       "Bari,1-53-70,4,0,0\n"
                       "Cagliari,1-53-70,1,0,1\n"
                       "Firenze,1-53-70,1,0,2\n"
                       "Genova,1-53-70,1,0,1\n"
                       "Milano,1-53-70,1,0,1\n"
                       "Napoli,1-53-70,1,0,1\n"
                       "Palermo,1-53-70,1,0,1\n"
                       "Roma,1-53-70,1,0,1\n"
                       "Torino,1-53-70,1,0,1\n"
                       "Venezia,1-53-70,1,0,1\n"
                       "Tutte,1-53-70,4,0,0\n"
                       "Nazionale,1-53-70,1,0,0\n");
    const ToolRun last = tool({"stats", archive, "--group", "1,53,70", "--wheel", "RN", "--last",
                               "1", "--format", "csv"});
    EXPECT_EQ(last.out, "ruota,gruppo,frequenza,ritardo_attuale,ritardo_massimo\n"
                        "Nazionale,1-53-70,0,0,0\n")
        << last.err;
    const ToolRun text =
        tool({"stats", archive, "--groups", "gemelli,cadenze", "--wheel", "Nazionale"});
    EXPECT_EQ(text.code, 0) << text.err;
    EXPECT_NE(text.out.find("Nazionale (1 draws)\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("cadenza 0                    0     1         1  -\n"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("cadenza 3                    1     0         0  2020/01/02\n"),
              std::string::npos)
        << text.out;
    const ToolRun json =
        tool({"stats", archive, "--group", "70", "--wheel", "Bari", "--format", "json"});
    EXPECT_EQ(json.out, "[\n {\"ruota\":\"Bari\",\"estrazioni\":4,\"gruppi\":[{\"gruppo\":\"70\","
                        "\"numeri\":[70],\"frequenza\":2,\"ritardo_attuale\":0,"
                        "\"ritardo_massimo\":2,\"ultima_uscita\":null}]}\n]\n");

    struct Wrong {
        std::vector<std::string> args;
        const char* says;
    };
    for (const Wrong& w : {
             Wrong{{"--group", "1,91"}, "'91' is not a number from 1 to 90"},
             Wrong{{"--group", "5,05"}, "5 is given twice"},
             Wrong{{"--group", " "}, "no number given"},
             Wrong{{"--groups", "ambi"}, "unknown groups 'ambi'"},
             Wrong{{"--group", "1", "--pairs"}, "--pairs does not go with --group"},
         }) {
        std::vector<std::string> args = {"stats", archive};
        args.insert(args.end(), w.args.begin(), w.args.end());
        const ToolRun run = tool(args);
        EXPECT_EQ(run.code, 2) << w.says;
        EXPECT_NE(run.err.find(w.says), std::string::npos) << run.err;
    }
}

TEST_F(ArchiveTool, DoubleDashEndsTheOptions) {
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    writeBytes("-a.txt", kHistory);
    const ToolRun imported = tool({"import", "--", "-a.txt", "--since"});
    const ToolRun checked = tool({"check", "--", "--since"});
    const ToolRun refused = tool({"check", "-a.txt"});
    std::filesystem::current_path(previous);
    EXPECT_EQ(imported.code, 0) << imported.err;
    EXPECT_EQ(checked.code, 0) << checked.err;
    EXPECT_EQ(checked.out.substr(0, checked.out.find('\n')), "records: 30");
    EXPECT_EQ(refused.code, 2);
    EXPECT_NE(refused.err.find("unknown option '-a.txt'"), std::string::npos) << refused.err;
}

// A name typed without a folder is said by its whole path, in what went well and what did not.
TEST_F(ArchiveTool, MessagesNameTheArchiveByItsWholePath) {
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    writeBytes("storico.txt", kHistory);
    const ToolRun imported = tool({"import", "storico.txt", "lotto.txt"});
    const ToolRun missing = tool({"check", "./assente.txt"});
    std::filesystem::current_path(previous);
    const auto whole = [&](const char* name) {
        const std::u8string path = (std::filesystem::current_path() / dir.path() / name).u8string();
        return std::string(path.begin(), path.end());
    };
    EXPECT_NE(imported.out.find("into " + whole("lotto.txt")), std::string::npos) << imported.out;
    EXPECT_NE(missing.err.find(whole("assente.txt")), std::string::npos) << missing.err;
}

TEST_F(ArchiveTool, CheckSaysWhenTheLastRecordIsNotWhole) {
    ASSERT_EQ(tool({"import", history, archive}).code, 0);
    const std::string whole = readBytes(archive);
    const std::vector<std::pair<std::string, std::string>> cases = {
        // The last value's closing quote lost: its quote takes the line end too.
        {whole.substr(0, whole.size() - 3) + "\r\n", "ends inside an open quote"},
        {whole.substr(0, whole.size() - 2), "lacks its line end"},
    };
    for (const auto& [bytes, said] : cases) {
        writeBytes(archive, bytes);
        const ToolRun run = tool({"check", archive});
        EXPECT_EQ(run.code, 1) << said;
        EXPECT_NE(run.out.find(said), std::string::npos) << run.out;
        EXPECT_NE(run.err.find("repair"), std::string::npos) << run.err;
    }
}

TEST_F(ArchiveTool, UsageAndOpeningErrors) {
    const std::vector<std::pair<std::vector<std::string>, int>> cases = {
        {{}, 2},
        {{"frobnicate"}, 2},
        {{"dump"}, 2},
        {{"dump", dir.file("missing.txt")}, 2},
        {{"check", dir.path().string()}, 2},
        {{"import", dir.file("missing.txt"), archive}, 2},
        {{"stats", history, "--wheel", "Atlantide"}, 2},
        {{"stats", history, "--bogus"}, 2},
        {{"--help"}, 0},
    };
    for (const auto& [args, code] : cases)
        EXPECT_EQ(tool(args).code, code) << (args.empty() ? "" : args[0]);
    const ToolRun version = tool({"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, "drumo-archive 1.0.0\n");
    EXPECT_NE(tool({"dump", dir.file("missing.txt")}).err.find("missing.txt"), std::string::npos);
}

TEST_F(ArchiveTool, TheWholeHistoryImportsAndDumpsBackItsNumbers) {
    const std::string source = DRUMO_HISTORY;
    ASSERT_EQ(tool({"import", source, archive}).code, 0);
    const ToolRun dumped = tool({"dump", archive});
    ASSERT_EQ(dumped.code, 0);

    std::vector<std::string> json;
    std::istringstream lines(dumped.out);
    for (std::string line; std::getline(lines, line);)
        json.push_back(line);
    ASSERT_EQ(json.size(), kHistoryRecords);

    // Every source line but the national wheel's stands at its draw's record for its wheel.
    const std::string codes = "BA CA FI GE MI NA PA RM TO VE";
    std::istringstream in(readBytes(source));
    std::string date, code, previous;
    std::size_t draw = 0, checked = 0;
    std::string n[5];
    while (in >> date >> code >> n[0] >> n[1] >> n[2] >> n[3] >> n[4]) {
        if (!previous.empty() && date != previous)
            ++draw;
        previous = date;
        if (code == "RN")
            continue;
        const std::size_t record = draw * 10 + codes.find(code) / 3;
        const std::string expected = "[\"" + n[0] + "\",\"" + n[1] + "\",\"" + n[2] + "\",\"" +
                                     n[3] + "\",\"" + n[4] + "\"]";
        ASSERT_EQ(json[record], expected) << date << " " << code;
        ++checked;
    }
    EXPECT_EQ(draw + 1, kHistoryDraws);
    EXPECT_EQ(checked, kHistoryLines - kHistoryNationalLines);
}

} // namespace

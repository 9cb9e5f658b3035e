// The public history's format as the official site and editors give it: the draws, their
// national wheel, and a precise message for every line that is not one.
#include "History.h"
#include "LineByLine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

namespace {

TEST(History, ADateIsARealDayOfTheCalendar) {
    const std::vector<std::pair<const char*, bool>> cases = {
        {"2024/02/29", true},  {"2000/02/29", true},  {"1900/02/29", false}, {"2023/02/29", false},
        {"2021/04/31", false}, {"2021/12/31", true},  {"2021/13/01", false}, {"2021/00/10", false},
        {"2021/1/01", false},  {"2021-01-01", false},
    };
    for (const auto& [text, real] : cases)
        EXPECT_EQ(history::isDate(text), real) << text;
}

const std::string kDraw = "2020/01/02\tBA\t1\t2\t3\t4\t5\n2020/01/02\tCA\t6\t7\t8\t9\t10\n"
                          "2020/01/02\tRN\t90\t1\t45\t2\t3\n";

TEST(History, TakesTheDrawsAsPublishedAndAsEditorsLeaveThem) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"as published", kDraw},
        {"CR LF line ends", "2020/01/02\tBA\t1\t2\t3\t4\t5\r\n2020/01/02\tCA\t6\t7\t8\t9\t10\r\n"
                            "2020/01/02\tRN\t90\t1\t45\t2\t3\r\n"},
        {"a byte-order mark", "\xEF\xBB\xBF" + kDraw},
        {"blank lines at the end", kDraw + "\n\r\n\n"},
        {"no line end after the last line", kDraw.substr(0, kDraw.size() - 1)},
        {"leading zeros", "2020/01/02\tBA\t01\t2\t3\t4\t5\n2020/01/02\tCA\t6\t7\t8\t9\t10\n"
                          "2020/01/02\tRN\t90\t01\t45\t2\t3\n"},
    };
    for (const auto& [name, text] : cases) {
        const std::vector<history::Draw> draws = history::parse(text);
        ASSERT_EQ(draws.size(), 1u) << name;
        const history::Draw& d = draws[0];
        EXPECT_EQ(d.date(), "2020/01/02") << name;
        EXPECT_EQ(d.wheels, 0b11) << name;
        EXPECT_EQ(d.numbers[0], (std::array<std::uint8_t, 5>{1, 2, 3, 4, 5})) << name;
        EXPECT_EQ(d.national, (dates::National{90, 1, 45, 2, 3})) << name;
        const std::vector<archive::Record> records = history::toRecords(draws);
        EXPECT_EQ(records[1], (archive::Record{"6", "7", "8", "9", "10"})) << name;
        EXPECT_EQ(records[2], archive::Record{}) << name;
    }
}

TEST(History, EveryWrongLineIsNamedWithWhatIsWrong) {
    const std::string ok = "2020/01/02\tBA\t1\t2\t3\t4\t5\n";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {ok + "2020/01/02\tCA\t6\t7\t8\t9\t10\t\n", "line 2: a tab after the last field"},
        {ok + "2020/01/02\tCA\t6\t7\t8\t9\t10\t11\n",
         "line 2: expected 7 tab-separated fields, found more"},
        {ok + "2020/01/02\tCA\t6\t7\t8\t9\n", "line 2: expected 7 tab-separated fields, found 6"},
        {ok + "2020/01/02 CA 6 7 8 9 10\n",
         "line 2: expected 7 tab-separated fields, found 1 (separated by blanks, not tabs?)"},
        {ok + "\n2020/01/04\tBA\t1\t2\t3\t4\t5\n", "line 2: a blank line among the draws"},
        {"\xEF\xBB\xBF\xEF\xBB\xBF" + ok, "line 1: bad date '???2020/01/02'"},
        {ok + "\xEF\xBB\xBF" + ok, "line 2: bad date '???2020/01/02"},
        {ok + "2020/02/30\tCA\t6\t7\t8\t9\t10\n", "line 2: bad date '2020/02/30'"},
        {ok + "2020/01/02\tXX\t6\t7\t8\t9\t10\n", "line 2: unknown wheel 'XX'"},
        {ok + "2020/01/02\tCA\t6\t7\t8\t9\t91\n", "line 2: bad number '91'"},
        {ok + "2020/01/02\tCA\t6\t7\t8\t9\t06\n", "line 2: number 6 twice on one wheel"},
        {ok + "2020/01/01\tCA\t6\t7\t8\t9\t10\n", "line 2: date out of order"},
        {ok + ok, "line 2: wheel BA twice in one draw"},
        {"2020/01/02\tRN\t1\t2\t3\t4\t5\n",
         "line 1: the draw of 2020/01/02 has none of the ten wheels"},
    };
    // Alone, and followed by lines of a later draw, as a wrong line in a long history is.
    const std::string later = "2020/01/09\tBA\t1\t2\t3\t4\t5\n2020/01/09\tCA\t6\t7\t8\t9\t10\n"
                              "2020/01/09\tFI\t11\t12\t13\t14\t15\n";
    for (const auto& [text, said] : cases)
        for (const std::string& more : {std::string(), later}) {
            try {
                history::parse(text + more);
                ADD_FAILURE() << said << ": read as a history";
            } catch (const history::Error& e) {
                EXPECT_EQ(std::string(e.what()).substr(0, said.size()), said);
            }
        }
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// parse() reads many lines at once where it can, as the import does: the same draws as a line at
// a time, whatever the line ends, the numbers' digits or the draws left out.
TEST(History, ManyLinesAtOnceReadAsOneAtATime) {
    const std::string published = readFile(DRUMO_HISTORY);
    ASSERT_GT(published.size(), 1000000u);
    std::string crlf = "\xEF\xBB\xBF";
    for (const char c : published)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    std::string digits; // numbers of one digit and two, every wheel and the national one
    for (int d = 1; d <= 28; ++d)
        for (const char* code :
             {"BA", "CA", "FI", "GE", "MI", "NA", "PA", "RM", "TO", "VE", "RN"}) {
            char line[64];
            std::snprintf(line, sizeof line, "2021/02/%02d\t%s\t%d\t%d\t%d\t%d\t%d\n", d, code,
                          d % 9 + 1, d + 10, 90 - d, (d + 3) % 9 + 1, d + 39);
            digits += line;
        }
    const std::vector<std::tuple<const char*, std::string, const char*>> cases = {
        {"as published", published, ""},
        {"with CR LF and a byte-order mark", crlf, ""},
        {"from a day on", published, "2000/01/01"},
        {"numbers of one digit", digits, ""},
    };
    for (const auto& [name, text, since] : cases) {
        const std::vector<history::Draw> many = history::parse(text, since);
        const std::vector<history::Draw> one = lineByLine(text, since);
        ASSERT_EQ(many.size(), one.size()) << name;
        EXPECT_GT(many.size(), 10u) << name;
        for (std::size_t d = 0; d < many.size(); ++d) {
            EXPECT_EQ(many[d].day, one[d].day) << name << ", draw " << d;
            EXPECT_EQ(many[d].wheels, one[d].wheels) << name << ", draw " << d;
            EXPECT_EQ(many[d].numbers, one[d].numbers) << name << ", draw " << d;
            EXPECT_EQ(many[d].national, one[d].national) << name << ", draw " << d;
        }
    }
}

} // namespace

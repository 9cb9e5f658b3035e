#include "ColumnRows.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>

#include <string>
#include <vector>

namespace {

TEST(ColumnRows, KeepsEveryRowInOrder) {
    // Short, empty and long rows, across several blocks of rows.
    std::vector<std::string> expected;
    ColumnRows rows;
    for (int i = 0; i < 1000; ++i) {
        std::string text;
        if (i % 97 == 5)
            text.assign(300 + i, 'x');
        else if (i % 2 == 1)
            text = "";
        else
            text = std::to_string(i % 90 + 1);
        expected.push_back(text);
        rows.append(text);
    }
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(rows.at(i), expected[i]) << "row " << i;
}

TEST(ColumnRows, EveryWayOfAddingRowsKeepsTheirOrder) {
    // Single rows, blank rows and value-and-blank pairs, mixed so that pairs start at odd and even
    // rows and straddle every block boundary.
    std::vector<std::string> expected;
    ColumnRows rows;
    for (int i = 0; i < 3000; ++i) {
        const std::string text = i % 11 == 0  ? std::string(1 + i % 300, 'v')
                                 : i % 7 == 3 ? std::string()
                                              : std::to_string(i % 100);
        switch (i % 3) {
        case 0:
            rows.append(text);
            expected.push_back(text);
            break;
        case 1:
            rows.appendBlank();
            expected.emplace_back();
            break;
        default:
            rows.appendWithBlank(text);
            expected.push_back(text);
            expected.emplace_back();
        }
    }
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(rows.at(i), expected[i]) << "row " << i;
}

// Columns of a long archive live in large blocks of memory of their own: grown into them a row at
// a time or reserved up front, trimmed, and given back, the rows stay as they were.
TEST(ColumnRows, ALongColumnKeepsItsRowsWhateverItsMemory) {
    const auto value = [](std::size_t pair) {
        return pair % 13 == 0 ? std::string() : std::to_string(pair % 90 + 1);
    };
    constexpr std::size_t kPairs = 1'000'000; // megabytes of lengths and of text
    for (const bool reserved : {false, true}) {
        ColumnRows rows;
        if (reserved)
            rows.reserve(2 * kPairs + 100, 2 * kPairs + 100);
        for (std::size_t p = 0; p < kPairs; ++p)
            rows.appendWithBlank(value(p));
        rows.shrinkToFit(1000, 1000);
        rows.append("last");
        ASSERT_EQ(rows.size(), 2 * kPairs + 1) << reserved;
        for (std::size_t p = 0; p < kPairs; ++p) {
            ASSERT_EQ(rows.at(2 * p), value(p)) << "row " << 2 * p << ", reserved " << reserved;
            ASSERT_EQ(rows.at(2 * p + 1), "") << "row " << 2 * p + 1 << ", reserved " << reserved;
        }
        EXPECT_EQ(rows.at(2 * kPairs), "last");
        EXPECT_TRUE(rows.isAscii());
    }
}

// Filling columns a record at a time gives the rows one appendWithBlank per value gives, with
// room reserved or not, across block ends, with long and empty values anywhere in a record; a
// failure of the source keeps the records before it.
TEST(ColumnRows, FillingFromRecordsGivesTheRowsOfOneValueAtATime) {
    using Record = std::array<std::string, 3>;
    std::vector<Record> records;
    for (int i = 0; i < 5000; ++i) {
        Record r;
        for (int p = 0; p < 3; ++p) {
            const int k = i * 3 + p;
            r[p] = k % 101 == 7   ? std::string(3 + k % 400, 'L')
                   : k % 17 == 3  ? std::string()
                   : k % 211 == 5 ? std::string("\xc3\xa9")
                   : k % 97 == 11 ? std::string("100") // just past the short values
                                  : std::to_string(k % 90 + 1);
        }
        records.push_back(r);
    }
    for (const std::size_t reserve : {std::size_t{0}, std::size_t{3000}, std::size_t{20000}}) {
        for (const std::size_t failAt :
             {records.size(), std::size_t{10}, std::size_t{1111}, std::size_t{4321}}) {
            std::array<ColumnRows, 3> expected, filled;
            for (std::size_t i = 0; i < failAt; ++i)
                for (int p = 0; p < 3; ++p)
                    expected[p].appendWithBlank(records[i][p]);
            for (ColumnRows& c : filled)
                c.reserve(reserve, reserve);
            std::size_t next = 0;
            std::array<std::string_view, 3> view;
            const auto source = [&]() -> const std::array<std::string_view, 3>* {
                if (next == records.size())
                    return nullptr;
                if (next == failAt)
                    throw std::runtime_error("the source failed");
                for (int p = 0; p < 3; ++p)
                    view[p] = records[next][p];
                ++next;
                return &view;
            };
            const bool fails = failAt < records.size();
            try {
                ColumnRows::appendRecordsWithBlanks(filled, source);
                EXPECT_FALSE(fails);
            } catch (const std::runtime_error&) {
                EXPECT_TRUE(fails);
            }
            for (int p = 0; p < 3; ++p) {
                filled[p].append("after"); // the column goes on where the fill stopped
                expected[p].append("after");
                ASSERT_EQ(filled[p].size(), expected[p].size()) << reserve << "/" << failAt;
                for (std::size_t r = 0; r < expected[p].size(); ++r)
                    ASSERT_EQ(filled[p].at(r), expected[p].at(r))
                        << "column " << p << " row " << r << ", reserve " << reserve;
            }
        }
    }
}

TEST(ColumnRows, ClearEmptiesTheColumn) {
    ColumnRows rows;
    for (int i = 0; i < 10000; ++i)
        rows.append("42");
    rows.clear();
    EXPECT_EQ(rows.size(), 0u);
    EXPECT_TRUE(rows.empty());
    rows.append("7");
    EXPECT_EQ(rows.at(0), "7");
}

} // namespace

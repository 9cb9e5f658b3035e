#include "ColumnRows.h"

#include <gtest/gtest.h>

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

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

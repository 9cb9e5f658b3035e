// The one rule of what a lotto number is, for every reader of draws.
#include "Number.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Leading zeros are allowed, but a value is a number from 1 to 90 only by its value: "091" is
// 91, not 9 or 90, and "00" is not a number at all.
TEST(Number, OnlyValuesFrom1To90AreNumbers) {
    const std::vector<std::pair<std::string, std::optional<int>>> cases = {
        {"1", 1},     {"90", 90}, {"09", 9}, {"007", 7},  {" 42\t", 42},
        {"0090", 90}, {"00", {}}, {"0", {}}, {"091", {}}, {"91", {}},
        {"100", {}},  {"9x", {}}, {"", {}},  {"+5", {}},  {"4 2", {}},
    };
    for (const auto& [text, number] : cases)
        EXPECT_EQ(archive::lottoNumber(text), number) << "'" << text << "'";
}

} // namespace

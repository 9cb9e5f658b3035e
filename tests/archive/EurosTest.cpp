// Euros as people type them: every form taken, and every form refused with its reason.
#include "Euros.h"

#include <gtest/gtest.h>

namespace {

using money::Fault;

constexpr std::int64_t kMost = 1'000'000; // 10.000,00 euros

TEST(Euros, TakesWhatCanMeanOneAmountOnly) {
    const std::vector<std::pair<const char*, std::int64_t>> taken = {
        {"2", 200},
        {"0,5", 50},
        {"0.5", 50},
        {"0,50", 50},
        {"0.50", 50},
        {"1,5", 150},
        {"1.5", 150},
        {"1.05", 105},
        {",5", 50},
        {".05", 5},
        {"007", 700},
        {"0,01", 1},
        // A point before three digits after a first group of thousands can only be thousands.
        {"1.000", 100'000},
        {"1.234", 123'400},
        {"1.000,50", 100'050},
        {"10.000", 1'000'000},
        {"10000,00", 1'000'000},
        {" 3 ", 300},
        {"2,50 \xE2\x82\xAC", 250},
        {"2\xE2\x82\xAC", 200},
    };
    for (const auto& [text, cents] : taken) {
        const money::Typed typed = money::typedEuros(text, kMost);
        EXPECT_FALSE(typed.fault) << text;
        EXPECT_EQ(typed.cents, cents) << text;
    }
}

TEST(Euros, RefusesWhatIsNotOneAmountOfMoney) {
    const std::vector<std::pair<const char*, Fault>> refused = {
        {"", Fault::Empty},
        {"  ", Fault::Empty},
        {"\xE2\x82\xAC", Fault::Empty},
        {"abc", Fault::NotAmount},
        {"-1", Fault::NotAmount},
        {"+1", Fault::NotAmount},
        {"1 000", Fault::NotAmount},
        {"1e3", Fault::NotAmount},
        {"1,", Fault::NotAmount},
        {"1.", Fault::NotAmount},
        {",", Fault::NotAmount},
        {"1,5,0", Fault::NotAmount},
        {"1.5.0", Fault::NotAmount},
        {"1.00,5", Fault::NotAmount},
        {"1.0000", Fault::Decimals},
        {"01.000", Fault::Decimals},
        {"0.505", Fault::Decimals},
        {"1234.567", Fault::Decimals},
        {"0,505", Fault::Decimals},
        {"1,5555", Fault::Decimals},
        {"1234,567", Fault::Decimals},
        // English thousands, or Italian decimals too many: not guessed.
        {"1,000", Fault::Ambiguous},
        {"1,234", Fault::Ambiguous},
        {"1,000.50", Fault::Ambiguous},
        {"1,000,000", Fault::Ambiguous},
        {"0", Fault::Zero},
        {"0,00", Fault::Zero},
        {"0.0", Fault::Zero},
        {"10000,01", Fault::TooLarge},
        {"10.001", Fault::TooLarge},
        {"1.000.000", Fault::TooLarge},
        {"99999999999999999999999", Fault::TooLarge},
    };
    for (const auto& [text, fault] : refused) {
        const money::Typed typed = money::typedEuros(text, kMost);
        ASSERT_TRUE(typed.fault) << text << " taken as " << typed.cents;
        EXPECT_EQ(*typed.fault, fault) << text;
    }
}

} // namespace

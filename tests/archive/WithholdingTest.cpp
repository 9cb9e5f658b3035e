// The tax withheld on a win, by the rule in force on the draw's day.
#include "Withholding.h"

#include <gtest/gtest.h>

namespace {

TEST(Withholding, TheRateInForceOnTheDrawsDay) {
    struct Case {
        const char* day;
        std::optional<int> perMille;
    };
    for (const Case& c : {
             Case{"2004/12/31", std::nullopt}, // before the single withholding: not known here
             Case{"2005/01/01", 60},
             Case{"2009/11/26", 60},
             Case{"2017/09/30", 60},
             Case{"2017/10/01", 80},
             Case{"2026/12/24", 80},
         })
        EXPECT_EQ(ticket::withholdingPerMille(dates::parseDay(c.day)), c.perMille) << c.day;
    EXPECT_EQ(ticket::withholdingPerMille(std::nullopt), std::nullopt); // a draw without a date
}

TEST(Withholding, RoundsToTheNearestCentHalfUp) {
    struct Case {
        std::int64_t gross;
        int perMille;
        std::int64_t withheld;
    };
    for (const Case& c : {
             Case{112'320, 80, 8'986},          // 1,123.20 at 8%: 89.856
             Case{6'500'000, 60, 390'000},      // 65,000.00 at 6%
             Case{1'250, 80, 100},              // 12.50 at 8%
             Case{1'256, 80, 100},              // 100.48 cents, down
             Case{1'275, 60, 77},               // 76.5 cents, half up
             Case{600'000'000, 80, 48'000'000}, // the cap of a ticket
         })
        EXPECT_EQ(ticket::withheldCents(c.gross, c.perMille), c.withheld) << c.gross;
}

} // namespace

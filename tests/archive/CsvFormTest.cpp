// The CSV as the program writes it, and the form Italian spreadsheets read.
#include "CsvForm.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// What Italian spreadsheets read: semicolons between fields, a comma in decimals only.
TEST(CsvForm, TheSemicolonFormOfACsv) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"estrazione,ruota,usciti,vincita\n1,Bari,1 2,83.33\n",
         "estrazione;ruota;usciti;vincita\n1;Bari;1 2;83,33\n"},
        {"6000000.00,0.50,12", "6000000,00;0,50;12"},
        {"1.2.3,.5,5.,x.y,v1.2", "1.2.3;.5;5.;x.y;v1.2"},
        {"", ""},
    };
    for (const auto& [comma, semicolon] : cases)
        EXPECT_EQ(archive::semicolonCsv(comma), semicolon) << comma;
}

} // namespace

#include "Withholding.h"

#include <array>

namespace ticket {

namespace {

struct Rule {
    std::uint32_t from; // YYYYMMDD, the first day it applies
    int perMille;
};

// Newest first.
constexpr std::array<Rule, 2> kRules = {{
    // D.L. 24 aprile 2017 n. 50, art. 6 comma 2 (conv. L. 21 giugno 2017 n. 96): "la ritenuta
    // sulle vincite del lotto [...] è fissata all'otto per cento a decorrere dal 1° ottobre 2017".
    {20171001, 80},
    // L. 30 dicembre 2004 n. 311 (legge finanziaria 2005), art. 1 comma 488: a single
    // withholding of 6 per cent on lotto wins, in force from 1 January 2005. The small
    // withholdings before it are not held here: a win before 2005 is shown gross.
    {20050101, 60},
}};

} // namespace

std::optional<int> withholdingPerMille(std::optional<dates::Day> day) {
    if (!day)
        return std::nullopt;
    for (const Rule& rule : kRules)
        if (day->ymd >= rule.from)
            return rule.perMille;
    return std::nullopt;
}

std::int64_t withheldCents(std::int64_t grossCents, int perMille) {
    return (grossCents * perMille + 500) / 1000;
}

} // namespace ticket

#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Euros as a person types them, the one rule for every field and option that takes money.
//
// A comma is the decimal separator, as Italians write; a point is one too where it can be
// nothing else ("0.5", "1.50"), and separates thousands where it can only do that ("1.000",
// "2.500,50": groups of three digits after a first of one to three). At most two decimals. A
// comma before three digits ("1,000") is thousands in English and decimals in Italian, and is
// refused rather than guessed. Blanks around the amount and a "€" after it are allowed.
namespace money {

enum class Fault {
    Empty,     // nothing typed
    NotAmount, // anything but digits and separators where they can stand
    Decimals,  // more than two decimals
    Ambiguous, // a comma before three digits
    Zero,      // an amount of nothing
    TooLarge,  // more than the most the field takes
};

struct Typed {
    std::int64_t cents = 0;     // when there is no fault
    std::optional<Fault> fault; // why the text is not taken
};

// The text as an amount from one cent to `mostCents`.
Typed typedEuros(std::string_view text, std::int64_t mostCents);

} // namespace money

#pragma once

#include "Stats.h"
#include "Ticket.h"

#include <iosfwd>
#include <string>

namespace tool {

// What a ticket would have won over a range of the archive's draws, or over its dated draws
// between two days when either is given.
int checkTicket(const std::string& archive, const ticket::Ticket& ticket,
                const ticket::Range& range, std::optional<dates::Day> since,
                std::optional<dates::Day> until, Format format, std::ostream& out,
                std::ostream& err);

} // namespace tool

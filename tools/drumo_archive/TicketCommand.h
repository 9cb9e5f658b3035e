#pragma once

#include "Stats.h"
#include "Ticket.h"

#include <iosfwd>
#include <string>

namespace tool {

// What a ticket would have won over a range of the archive's draws.
int checkTicket(const std::string& archive, const ticket::Ticket& ticket,
                const ticket::Range& range, Format format, std::ostream& out, std::ostream& err);

} // namespace tool

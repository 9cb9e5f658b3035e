#pragma once

#include "Record.h"

#include <QString>

// What the system said when an archive could not be written, as a sentence a user can act on,
// naming the archive `name`; empty when it said nothing useful.
QString causeText(archive::Failure::Cause cause, const QString& name);

#pragma once

#include <QString>

// The program's shared state, owned by the entry point and handed to the windows that use it.
struct Modulo1 {
    // The archive that draws are appended to, as the user typed it; may be empty.
    QString NomeArchivio;
};

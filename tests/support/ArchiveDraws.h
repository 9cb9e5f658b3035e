#pragma once

#include "Dates.h"
#include "DrawSelection.h"
#include "Draws.h"
#include "HistoryImport.h"

#include <string>

// An archive's draws and its companion's dates, read as the windows and the tool read them.
inline void readArchive(const std::string& archive, dates::DrawDates& dates, stats::DrawLog& log) {
    dates = dates::DrawDates(archive::FileOps::native().resolve(archive));
    log = stats::readDrawLog(archive, dates);
}

// A history imported into a new archive, and read back; false when the import does not happen.
inline bool importAndRead(const std::string& history, const std::string& archive,
                          dates::DrawDates& dates, stats::DrawLog& log) {
    if (archive::importHistory({history, archive, "", false, {}}).outcome !=
        archive::ImportResult::Outcome::Imported)
        return false;
    readArchive(archive, dates, log);
    return true;
}

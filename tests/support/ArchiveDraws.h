#pragma once

#include "ArchiveReader.h"
#include "Dates.h"
#include "HistoryImport.h"
#include "Statistics.h"

#include <string>

// An archive's draws and its companion's dates, read as the windows and the tool read them.
inline void readDraws(const std::string& archive, dates::DrawDates& dates, stats::DrawLog& log) {
    dates = dates::DrawDates(archive::FileOps::native().resolve(archive));
    archive::ArchiveReader reader(archive);
    while (!reader.atEnd()) {
        const archive::RecordView& record = reader.readRecordView();
        dates.add(record);
        log.add(record);
    }
}

// A history imported into a new archive, and read back; false when the import does not happen.
inline bool importAndRead(const std::string& history, const std::string& archive,
                          dates::DrawDates& dates, stats::DrawLog& log) {
    if (archive::importHistory({history, archive, "", false, {}}).outcome !=
        archive::ImportResult::Outcome::Imported)
        return false;
    readDraws(archive, dates, log);
    return true;
}

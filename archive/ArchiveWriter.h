#pragma once

#include "FileOps.h"
#include "Record.h"

#include <string>
#include <vector>

namespace archive {

// Appends records to an archive. Each record reaches the file in one write at its end, so a crash
// or a second writer never splits a record, and a failed write is cut back so that the file always
// ends on a whole record.
class ArchiveWriter {
public:
    // Creates the file when missing; throws Failure(Open) for an empty name, a folder, a device or
    // anything that cannot be created or written.
    explicit ArchiveWriter(const std::string& path, FileOps& ops = FileOps::native());
    ~ArchiveWriter();
    ArchiveWriter(const ArchiveWriter&) = delete;
    ArchiveWriter& operator=(const ArchiveWriter&) = delete;

    // Throws Failure(Write); the file then holds exactly what it held before the call.
    void append(const Record& record);
    // All the records in one write: they all reach the file, or none does.
    void append(const std::vector<Record>& records);
    // Syncs to disk and releases the file; throws Failure(Write) if the data may not be on disk.
    void close();

private:
    void writeWhole(const std::string& bytes);

    FileOps& ops_;
    std::string path_;
    int handle_ = -1;
    std::string line_;
};

// Deletes one archive file; a folder, a missing file or an empty name throws Failure(Delete).
void deleteArchive(const std::string& path, FileOps& ops = FileOps::native());

} // namespace archive

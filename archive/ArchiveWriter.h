#pragma once

#include "FileOps.h"
#include "Record.h"

#include <string>
#include <vector>

namespace archive {

// Appends records to an archive. Each record reaches the file in one write at its end, so a crash
// or a second writer never splits a record, and a failed write is cut back so that the file always
// ends on a whole record.
//
// A record's wheel is known only from its position, so a writer also keeps whole draws: it holds
// the archive's exclusive lock while it is open, and a draw begun with beginDraw() either ends
// with commitDraw() or is cut back off the file, by abandonDraw() or, after a crash, by the next
// writer to open the archive.
class ArchiveWriter {
public:
    enum class Locking { Exclusive, None };

    // Creates the file when missing; throws Failure(Open) for an empty name, a folder, a device or
    // anything that cannot be created or written, and Failure(Busy) when another writer holds it.
    // Locking::None is for appenders that must not wait for a lock, such as the tests of the
    // atomic append itself.
    explicit ArchiveWriter(const std::string& path, FileOps& ops = FileOps::native(),
                           Locking locking = Locking::Exclusive);
    ~ArchiveWriter();
    ArchiveWriter(const ArchiveWriter&) = delete;
    ArchiveWriter& operator=(const ArchiveWriter&) = delete;

    // Throws Failure(Write); the file then holds exactly what it held before the call.
    void append(const Record& record);
    // All the records in one write: they all reach the file, or none does.
    void append(const std::vector<Record>& records);

    // Marks where a draw starts, so that a crash before commitDraw() cannot leave part of it.
    void beginDraw();
    // The draw is whole: it is synced to disk and no longer cut back.
    void commitDraw();
    // Cuts the file back to where the draw began, unless somebody else appended since; true when
    // the file holds no part of the draw any more.
    bool abandonDraw();

    // Syncs to disk and releases the file; throws Failure(Write) if the data may not be on disk.
    void close();

    int handle() const { return handle_; }
    // The file's length when it was opened, after any interrupted draw was cut back.
    std::int64_t startSize() const { return startSize_; }
    // Bytes of an interrupted draw that opening cut back, or 0.
    std::int64_t recoveredBytes() const { return recoveredBytes_; }

private:
    void open(Locking locking);
    void writeWhole(const std::string& bytes);
    void recoverInterruptedDraw();
    void removeMarker();

    FileOps& ops_;
    std::string path_;
    int handle_ = -1;
    std::string line_;
    std::int64_t startSize_ = 0;
    std::int64_t recoveredBytes_ = 0;
    std::int64_t drawStart_ = -1;
    // Where our records end after a failed write was cut back, which the position no longer says.
    std::int64_t cutEnd_ = -1;
};

// The side file that marks a draw being entered into `archive`: it holds the byte offset at
// which the draw began.
std::string drawMarkerPath(const std::string& archive);

// Deletes one archive file; a folder, a missing file or an empty name throws Failure(Delete).
void deleteArchive(const std::string& path, FileOps& ops = FileOps::native());

} // namespace archive

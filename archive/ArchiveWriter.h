#pragma once

#include "ArchiveShape.h"
#include "FileOps.h"
#include "Record.h"

#include <optional>
#include <string>
#include <vector>

namespace archive {

// Appends records to an archive. Each record reaches the file in one write at its end, so a crash
// or a second writer never splits a record, and a failed write is cut back so that the file always
// ends on a whole record.
//
// A record's wheel is known only from its position, so a writer also keeps whole draws: it holds
// the archive's exclusive lock while it is open, and on opening it reads the archive and judges
// its tail (ArchiveShape.h) before anything is written. A draw entry that was interrupted
// (DrawTransaction.h, DrawMark.h) is settled there: its part is cut off only when the side file
// proves it to be that draw's, and a copy of it is kept beside the archive first.
class ArchiveWriter {
public:
    enum class Locking { Exclusive, None };
    // What opening does with an archive that cannot take whole draws as it is: one that ends
    // with part of a draw that no side file proves to be an interrupted entry's, or without its
    // last line end, or a name with no archive but a finished import beside it. Refuse, with
    // Failure(Interrupted, NotWhole or ImportLeft); or, for repair, which judges the tail by its
    // records alone, open (putting the finished import in place) and report it.
    enum class Unproven { Refuse, Report };

    // Creates the file when missing; throws Failure(Open) for an empty name, a folder, a device or
    // anything that cannot be created, written or read, and Failure(Busy) when another writer
    // holds it. Locking::None is for appenders that must not wait for a lock, such as the tests of
    // the atomic append itself; they neither read nor judge the tail.
    // `visit` sees every whole draw as the tail is judged (ArchiveShape.h), for a writer that
    // wants the archive's draws too.
    explicit ArchiveWriter(const std::string& path, FileOps& ops = FileOps::native(),
                           Locking locking = Locking::Exclusive,
                           Unproven unproven = Unproven::Refuse, DrawVisitor visit = {});
    ~ArchiveWriter();
    ArchiveWriter(const ArchiveWriter&) = delete;
    ArchiveWriter& operator=(const ArchiveWriter&) = delete;

    // Throws Failure(Write); the file then holds exactly what it held before the call.
    void append(const Record& record);
    // All the records in one write: they all reach the file, or none does.
    void append(const std::vector<Record>& records);

    // Copies the bytes from `offset` to the end into a new file beside the archive, then cuts
    // them off, and returns the copy's name (empty when there was nothing to cut). Throws
    // Failure(Write), having cut nothing, when the copy cannot be made.
    std::string cutBack(std::int64_t offset);
    // True when the archive is still the file opening found, of the length it had then (after
    // any cut back) and with the same last bytes: nobody, with the lock or without, changed it.
    bool unchangedSinceOpening();
    // Puts the finished file `temporary` in the archive's place in one step, provided it is
    // unchanged since opening; the writer then holds the new archive, locked throughout. After
    // Replaced::No or Changed, the archive is as it was and the writer closed.
    Replaced replaceWith(const std::string& temporary);

    // Throws Failure(Write) if what was written may not be on disk.
    void sync();
    // Syncs to disk and releases the file; throws Failure(Write) if the data may not be on disk.
    void close();

    FileOps& ops() { return ops_; }
    int handle() const { return handle_; }
    // The name as given, for messages, and as the system knows the file.
    const std::string& name() const { return name_; }
    const std::string& resolvedPath() const { return resolved_; }
    const FileIdentity& identity() const { return identity_; }
    // The file's length now, or -1.
    std::int64_t size() { return ops_.size(handle_); }
    // Where this writer's last write ended, or -1 before any.
    std::int64_t writtenEnd();
    // The file's length when it was opened, after any interrupted draw was cut back.
    std::int64_t startSize() const { return startSize_; }
    // Bytes of an interrupted draw that opening cut back, or 0, and where they were kept.
    std::int64_t recoveredBytes() const { return recoveredBytes_; }
    const std::string& recoveredCopy() const { return recoveredCopy_; }
    // Why the side file left by an interrupted entry proves nothing, when opening with
    // Unproven::Report met one.
    const std::optional<std::string>& unprovenDraw() const { return unprovenDraw_; }
    // How the records lay once opened (after any cut back); only with Locking::Exclusive.
    const ArchiveShape& shape() const { return shape_; }
    // The finished import that opening put in the place of a missing archive, or empty.
    const std::string& restoredImport() const { return restoredImport_; }

private:
    void open(Locking locking, Unproven unproven);
    void restoreFinishedImport(Unproven unproven);
    void writeWhole(const std::string& bytes);
    void judgeTail(Unproven unproven);

    FileOps& ops_;
    std::string name_;
    std::string resolved_;
    FileIdentity identity_;
    int handle_ = -1;
    std::string line_;
    std::int64_t startSize_ = 0;
    std::int64_t recoveredBytes_ = 0;
    std::string recoveredCopy_;
    std::optional<std::string> unprovenDraw_;
    DrawVisitor visit_;
    ArchiveShape shape_;
    std::string startTail_;
    std::string restoredImport_;
    bool wrote_ = false;
    // Where our records end after a failed write was cut back, which the position no longer says.
    std::int64_t cutEnd_ = -1;
};

// A new file beside `path`, named `path` + `suffix` + the local time (and a number when that
// is taken), created empty; its name, or nothing when none can be made.
std::optional<std::string> createBeside(FileOps& ops, const std::string& path,
                                        const std::string& suffix, int& handle);
// Moves the file `from` beside `path` under such a name, never over another file; its new name,
// or nothing when it could not be moved.
std::optional<std::string> moveBeside(FileOps& ops, const std::string& from,
                                      const std::string& path, const std::string& suffix);

// What an import writes before it puts it in the archive's place: the new archive while it is
// being written, and once it is whole and on disk. Only the second is ever put in place, so its
// name is its proof of being finished.
std::string importingPath(const std::string& resolvedArchive);
std::string finishedImportPath(const std::string& resolvedArchive);

// Deletes one archive file; a folder, a missing file or an empty name throws Failure(Delete).
void deleteArchive(const std::string& path, FileOps& ops = FileOps::native());

} // namespace archive

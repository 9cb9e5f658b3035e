#pragma once

#include "ArchiveWriter.h"

#include <string>

namespace archive {

// One draw entered into an archive: ten records that reach the file as a whole draw, or not at
// all. Its side file (DrawMark.h) says, while the draw is under way, where it began; should the
// program die, the next writer to open the archive proves the tail against it and cuts it back.
//
// What the archive can hold at each step, were the program killed there:
//   opening   what it held (an interrupted draw before it cut back, its copy kept beside);
//   begun     the same, with the side file;
//   adding    that, and the whole records of this draw's first wheels;
//   committed the whole draw, synced; the side file goes last, so it can only outlive a whole
//             draw, which it no longer proves to be partial.
class DrawTransaction {
public:
    // Opens the archive with its lock, settling a draw entry that was interrupted, and marks
    // where this draw begins. Throws Failure: Open, Busy, Interrupted or Write.
    explicit DrawTransaction(const std::string& path, FileOps& ops = FileOps::native());
    // A draw neither committed nor abandoned is abandoned.
    ~DrawTransaction();
    DrawTransaction(const DrawTransaction&) = delete;
    DrawTransaction& operator=(const DrawTransaction&) = delete;

    // Appends the next wheel's record; throws Failure(Write), having written none of it.
    void add(const Record& record);
    // The draw is whole and on disk, and the archive released. Throws Failure(Write) when it
    // may not be on disk. False when the side file could not be removed: it then marks a draw
    // that is whole, which no writer cuts.
    bool commit();
    // Cuts what this draw wrote back off the file, a copy kept beside it, and releases the
    // archive. True when the file holds no part of the draw any more; false when somebody
    // appended after it or the copy could not be made, and the side file is left for the next
    // writer, which cuts only what it proves.
    bool abandon();

    ArchiveWriter& writer() { return writer_; }
    // Where the draw began, and where the last cut-back part was kept, if any.
    std::int64_t start() const { return start_; }
    const std::string& cutCopy() const { return cutCopy_; }

private:
    void begin();

    ArchiveWriter writer_;
    std::string mark_;
    std::int64_t start_ = -1;
    bool open_ = false;
    std::string cutCopy_;
};

} // namespace archive

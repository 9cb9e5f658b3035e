#include "DrawTransaction.h"

#include "DrawMark.h"

namespace archive {

DrawTransaction::DrawTransaction(const std::string& path, FileOps& ops)
    : writer_(path, ops) {
    begin();
}

DrawTransaction::~DrawTransaction() {
    if (open_)
        abandon();
}

void DrawTransaction::begin() {
    FileOps& ops = writer_.ops();
    start_ = writer_.size();
    if (start_ < 0)
        throw Failure(Failure::Kind::Write, "cannot read the length of '" + writer_.name() + "'");
    mark_ = drawMarkPath(writer_.resolvedPath());
    // A side file that opening left (one that cannot be removed) is not ours to overwrite.
    ops.removeFile(mark_);
    DrawMark mark;
    mark.length = start_;
    mark.file = writer_.identity();
    mark.archive = writer_.resolvedPath();
    const std::optional<std::string> before = bytesBefore(ops, mark.archive, start_);
    // Without a side file (a folder we may not write in) only a crash can leave part of the
    // draw, which the next import refuses and repair cuts back, keeping a copy.
    const int handle = before ? ops.createNew(mark_) : -1;
    if (handle >= 0) {
        mark.lastBytes = *before;
        const std::string text = formatDrawMark(mark);
        // On disk before the first record, so that no crash leaves records it does not cover.
        // Killed while it is written: a partial side file proves nothing, and the archive then
        // still ends as it did, so the next writer only removes it.
        const bool written =
            ops.write(handle, text.data(), text.size()) == static_cast<std::int64_t>(text.size()) &&
            ops.sync(handle);
        ops.close(handle);
        if (!written)
            ops.removeFile(mark_);
    }
    open_ = true;
}

void DrawTransaction::add(const Record& record) {
    writer_.append(record);
}

bool DrawTransaction::commit() {
    writer_.sync();
    open_ = false;
    // Killed here: the draw is whole and the side file stays; the next writer finds nothing
    // past the last whole draw and removes it.
    const bool removed = !writer_.ops().exists(mark_) || writer_.ops().removeFile(mark_);
    writer_.close();
    return removed;
}

bool DrawTransaction::abandon() {
    if (!open_)
        return true;
    open_ = false;
    FileOps& ops = writer_.ops();
    const std::int64_t size = writer_.size();
    const std::int64_t ours = writer_.writtenEnd();
    bool whole = size == start_;
    // Only when our last write is still the end: nobody appended after us.
    if (!whole && size >= 0 && size == ours) {
        try {
            cutCopy_ = writer_.cutBack(start_);
            whole = true;
        } catch (const Failure&) {
            whole = false;
        }
    }
    // A side file that can no longer be honoured must not cut somebody else's records later;
    // one that can, stays for the next writer, which proves it again before it cuts.
    if (whole || size != ours)
        ops.removeFile(mark_);
    try {
        writer_.close();
    } catch (const Failure&) {
        whole = false;
    }
    return whole;
}

} // namespace archive

#include "ArchiveWriter.h"

#include <charconv>

namespace archive {
namespace {

// Reads a small file whole; empty when it cannot be read.
std::string readSmallFile(FileOps& ops, const std::string& path) {
    const int handle = ops.openForRead(path);
    if (handle < 0)
        return {};
    std::string text;
    char chunk[64];
    for (std::int64_t n; text.size() < 64 && (n = ops.read(handle, chunk, sizeof chunk)) > 0;)
        text.append(chunk, static_cast<std::size_t>(n));
    ops.close(handle);
    return text;
}

} // namespace

std::string drawMarkerPath(const std::string& archive) {
    return archive + ".drawing";
}

ArchiveWriter::ArchiveWriter(const std::string& path, FileOps& ops, Locking locking)
    : ops_(ops)
    , path_(path) {
    open(locking);
}

void ArchiveWriter::open(Locking locking) {
    // A lock taken on a file that an import has just renamed away would guard nothing: open
    // again until the lock is on the file the name stands for.
    for (int attempt = 0;; ++attempt) {
        handle_ = ops_.openForAppend(path_);
        if (handle_ < 0)
            throw Failure(Failure::Kind::Open,
                          "cannot open '" + path_ + "' for appending: " + ops_.lastError());
        if (!ops_.isRegularFile(handle_)) {
            ops_.close(handle_);
            handle_ = -1;
            throw Failure(Failure::Kind::Open, "'" + path_ + "' is not a regular file");
        }
        if (locking == Locking::None)
            break;
        if (!ops_.tryLock(handle_)) {
            ops_.close(handle_);
            handle_ = -1;
            throw Failure(Failure::Kind::Busy, "'" + path_ + "' is in use by another writer");
        }
        if (ops_.isFileAt(handle_, path_))
            break;
        ops_.close(handle_);
        handle_ = -1;
        if (attempt == 3)
            throw Failure(Failure::Kind::Busy, "'" + path_ + "' keeps being replaced");
    }
    if (locking == Locking::Exclusive)
        recoverInterruptedDraw();
    startSize_ = ops_.size(handle_);
}

ArchiveWriter::~ArchiveWriter() {
    if (handle_ >= 0) {
        if (drawStart_ >= 0)
            abandonDraw();
        ops_.sync(handle_);
        ops_.close(handle_);
    }
}

// A marker left behind means its writer died inside a draw: what follows the offset it holds is
// that draw's first wheels, which no complete draw can follow.
void ArchiveWriter::recoverInterruptedDraw() {
    const std::string marker = drawMarkerPath(path_);
    const std::string text = readSmallFile(ops_, marker);
    if (text.empty())
        return;
    std::int64_t offset = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), offset);
    const std::int64_t size = ops_.size(handle_);
    if (error == std::errc() && offset >= 0 && size > offset) {
        if (!ops_.truncate(handle_, offset))
            throw Failure(Failure::Kind::Write, "cannot cut the interrupted draw off '" + path_ +
                                                    "': " + ops_.lastError());
        recoveredBytes_ = size - offset;
    }
    removeMarker();
}

void ArchiveWriter::removeMarker() {
    ops_.removeFile(drawMarkerPath(path_));
}

void ArchiveWriter::beginDraw() {
    const std::int64_t size = ops_.size(handle_);
    const std::string marker = drawMarkerPath(path_);
    ops_.removeFile(marker);
    const int handle = ops_.createNew(marker);
    const std::string offset = std::to_string(size);
    const bool written = handle >= 0 && ops_.write(handle, offset.data(), offset.size()) ==
                                            static_cast<std::int64_t>(offset.size());
    if (handle >= 0)
        ops_.close(handle);
    // Without a marker (a folder we may not write in) only a crash can leave part of the draw.
    if (!written)
        ops_.removeFile(marker);
    if (size < 0)
        throw Failure(Failure::Kind::Write, "cannot read the length of '" + path_ + "'");
    drawStart_ = size;
}

void ArchiveWriter::commitDraw() {
    if (!ops_.sync(handle_))
        throw Failure(Failure::Kind::Write, "cannot save '" + path_ + "' to disk");
    removeMarker();
    drawStart_ = -1;
}

bool ArchiveWriter::abandonDraw() {
    if (drawStart_ < 0 || handle_ < 0)
        return true;
    const std::int64_t size = ops_.size(handle_);
    // Where our last write ended: when that is still the end, nobody appended after us.
    const std::int64_t ours = cutEnd_ >= 0 ? cutEnd_ : ops_.position(handle_);
    const bool whole = size == drawStart_ || (size == ours && ops_.truncate(handle_, drawStart_));
    // A marker that cannot be honoured now must not cut somebody else's records later.
    removeMarker();
    drawStart_ = -1;
    return whole;
}

void ArchiveWriter::append(const Record& record) {
    line_.clear();
    appendFormattedRecord(line_, record);
    writeWhole(line_);
}

void ArchiveWriter::append(const std::vector<Record>& records) {
    std::string bytes;
    for (const Record& record : records)
        appendFormattedRecord(bytes, record);
    writeWhole(bytes);
}

void ArchiveWriter::writeWhole(const std::string& bytes) {
    if (handle_ < 0)
        throw Failure(Failure::Kind::Write, "'" + path_ + "' is closed");
    std::size_t written = 0;
    while (written < bytes.size()) {
        const std::int64_t n = ops_.write(handle_, bytes.data() + written, bytes.size() - written);
        if (n <= 0) {
            const std::string why = ops_.lastError();
            // Cut our partial record off again, but only when nobody appended after it.
            if (written > 0) {
                const std::int64_t end = ops_.position(handle_);
                if (end >= 0 && ops_.size(handle_) == end &&
                    ops_.truncate(handle_, end - static_cast<std::int64_t>(written)))
                    cutEnd_ = end - static_cast<std::int64_t>(written);
            }
            throw Failure(Failure::Kind::Write, "cannot write to '" + path_ + "': " + why);
        }
        written += static_cast<std::size_t>(n);
    }
    cutEnd_ = -1;
}

void ArchiveWriter::close() {
    if (handle_ < 0)
        return;
    if (drawStart_ >= 0)
        abandonDraw();
    const bool synced = ops_.sync(handle_);
    const bool closed = ops_.close(handle_);
    handle_ = -1;
    if (!synced || !closed)
        throw Failure(Failure::Kind::Write, "cannot save '" + path_ + "' to disk");
}

void deleteArchive(const std::string& path, FileOps& ops) {
    if (!ops.removeFile(path))
        throw Failure(Failure::Kind::Delete, "cannot delete '" + path + "'");
}

} // namespace archive

#include "ArchiveWriter.h"

#include "DrawMark.h"

#include <ctime>
#include <vector>

namespace archive {
namespace {

constexpr std::size_t kChunk = 1 << 16;

// Reads a small file whole; nothing when it cannot be read.
std::optional<std::string> readSmallFile(FileOps& ops, const std::string& path) {
    const int handle = ops.openForRead(path);
    if (handle < 0)
        return std::nullopt;
    std::string text;
    char chunk[4096];
    std::int64_t n = 0;
    while (text.size() < kChunk && (n = ops.read(handle, chunk, sizeof chunk)) > 0)
        text.append(chunk, static_cast<std::size_t>(n));
    ops.close(handle);
    if (n < 0)
        return std::nullopt;
    return text;
}

// `path` + `suffix` + the local time, and a number when that is taken: the names tried, in turn,
// until `take` takes one.
template <typename Take>
std::optional<std::string> firstFreeName(const std::string& path, const std::string& suffix,
                                         Take&& take) {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = path + suffix + stamp;
    for (int n = 1; n < 100; ++n) {
        const std::string name = n == 1 ? base : base + "-" + std::to_string(n);
        if (take(name))
            return name;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> createBeside(FileOps& ops, const std::string& path,
                                        const std::string& suffix, int& handle) {
    return firstFreeName(
        path, suffix, [&](const std::string& name) { return (handle = ops.createNew(name)) >= 0; });
}

std::optional<std::string> moveBeside(FileOps& ops, const std::string& from,
                                      const std::string& path, const std::string& suffix) {
    return firstFreeName(path, suffix,
                         [&](const std::string& name) { return ops.renameNew(from, name); });
}

std::string importingPath(const std::string& resolvedArchive) {
    return resolvedArchive + ".importing";
}

std::string finishedImportPath(const std::string& resolvedArchive) {
    return resolvedArchive + ".imported";
}

ArchiveWriter::ArchiveWriter(const std::string& path, FileOps& ops, Locking locking,
                             Unproven unproven, DrawVisitor visit)
    : ops_(ops)
    , name_(path)
    , visit_(std::move(visit)) {
    open(locking, unproven);
}

void ArchiveWriter::open(Locking locking, Unproven unproven) {
    if (locking == Locking::Exclusive)
        restoreFinishedImport(unproven);
    // A lock taken on a file that an import has just renamed away would guard nothing: open
    // again until the lock is on the file the name stands for.
    for (int attempt = 0;; ++attempt) {
        handle_ = ops_.openForAppend(name_);
        if (handle_ < 0)
            throw Failure(Failure::Kind::Open,
                          "cannot open '" + name_ + "' for appending: " + ops_.lastError(),
                          ops_.lastCause());
        if (!ops_.isRegularFile(handle_)) {
            ops_.close(handle_);
            handle_ = -1;
            throw Failure(Failure::Kind::Open, "'" + name_ + "' is not a regular file",
                          Failure::Cause::NotAFile);
        }
        if (locking == Locking::None)
            break;
        if (!ops_.tryLock(handle_)) {
            ops_.close(handle_);
            handle_ = -1;
            throw Failure(Failure::Kind::Busy, "'" + name_ + "' is in use by another writer",
                          Failure::Cause::InUse);
        }
        if (ops_.isFileAt(handle_, name_))
            break;
        ops_.close(handle_);
        handle_ = -1;
        if (attempt == 3)
            throw Failure(Failure::Kind::Busy, "'" + name_ + "' keeps being replaced",
                          Failure::Cause::InUse);
    }
    // Resolved once the file exists, so that a link to a file not made yet names its target.
    resolved_ = ops_.resolve(name_);
    identity_ = ops_.identity(handle_).value_or(FileIdentity{});
    if (locking == Locking::Exclusive) {
        try {
            judgeTail(unproven);
        } catch (...) {
            ops_.close(handle_);
            handle_ = -1;
            throw;
        }
    }
    startSize_ = ops_.size(handle_);
    if (locking == Locking::Exclusive)
        startTail_ = bytesBefore(ops_, resolved_, startSize_).value_or(std::string());
}

ArchiveWriter::~ArchiveWriter() {
    if (handle_ >= 0) {
        ops_.sync(handle_);
        ops_.close(handle_);
    }
}

// A name with no archive but a finished import beside it: the import was killed between
// finishing the new archive and putting it in place, and the old one has gone since (deleted,
// or lost by a replace that was not one step). The finished import is then the only copy.
void ArchiveWriter::restoreFinishedImport(Unproven unproven) {
    const std::string target = ops_.resolve(name_);
    const std::string finished = finishedImportPath(target);
    if (target.empty() || ops_.exists(target) || !ops_.exists(finished))
        return;
    if (unproven == Unproven::Refuse)
        throw Failure(Failure::Kind::ImportLeft,
                      "'" + name_ + "' is missing, but " + finished +
                          " beside it is a finished import of it; nothing was written");
    // Never over a file made in the meantime: that one is then the archive.
    if (ops_.renameNew(finished, target))
        restoredImport_ = finished;
}

// Every writer reads the archive before it writes, so that nothing is appended to anything but
// whole draws. A side file left behind means its writer died inside a draw, or could not remove
// it after; it is trusted only as far as it proves itself (DrawMark.h): until it does, nothing is
// cut. Without a side file, nothing says why the tail is not whole, and nothing is cut either.
void ArchiveWriter::judgeTail(Unproven unproven) {
    try {
        shape_ = readShape(resolved_, ops_, visit_);
    } catch (const Failure& failure) {
        throw Failure(Failure::Kind::Open,
                      "cannot read '" + name_ +
                          "' to see that it ends with a whole draw: " + failure.what(),
                      failure.cause());
    }
    const std::string mark = drawMarkPath(resolved_);
    const bool marked = ops_.exists(mark);
    // Nothing past the last whole draw: whatever a side file says, it has nothing to cut.
    if (shape_.whole()) {
        if (marked)
            ops_.removeFile(mark);
        return;
    }
    if (!marked) {
        if (unproven == Unproven::Refuse)
            throw Failure(Failure::Kind::NotWhole,
                          "'" + name_ + "' does not end with a whole draw (" + shape_.problem +
                              "), and no side file of an interrupted draw entry explains it; "
                              "nothing was written");
        return;
    }
    const std::optional<std::string> text = readSmallFile(ops_, mark);
    const std::optional<std::string> why =
        text ? disproveDraw(ops_, *text, resolved_, identity_, shape_)
             : std::optional<std::string>("it cannot be read: " + ops_.lastError());
    if (!why) {
        const std::int64_t size = ops_.size(handle_);
        // Killed after the cut, before the side file goes: the archive then ends with whole
        // draws, so the next writer only removes the side file.
        recoveredCopy_ = cutBack(static_cast<std::int64_t>(shape_.wholeDrawsEnd));
        recoveredBytes_ = size - static_cast<std::int64_t>(shape_.wholeDrawsEnd);
        ops_.removeFile(mark);
        shape_ = shape_.wholeDrawsOnly();
        return;
    }
    if (unproven == Unproven::Refuse)
        throw Failure(Failure::Kind::Interrupted,
                      "'" + name_ + "' ends with part of a draw (" + shape_.problem +
                          ") that its side file " + mark +
                          " does not show to be an interrupted draw entry's, because " + *why +
                          "; nothing was cut");
    unprovenDraw_ = why;
}

std::string ArchiveWriter::cutBack(std::int64_t offset) {
    const std::int64_t size = ops_.size(handle_);
    if (size < 0)
        throw Failure(Failure::Kind::Write, "cannot read the length of '" + name_ + "'");
    if (size <= offset)
        return {};
    int side = -1;
    const std::optional<std::string> sideName = createBeside(ops_, resolved_, ".cut-", side);
    if (!sideName)
        throw Failure(Failure::Kind::Write,
                      "cannot keep the " + std::to_string(size - offset) +
                          " bytes to be cut off '" + name_ + "' beside it: " + ops_.lastError() +
                          "; nothing was cut",
                      ops_.lastCause());
    bool saved = false;
    if (const int source = ops_.openForRead(resolved_); source >= 0) {
        std::vector<char> chunk(kChunk);
        std::int64_t at = offset, n = 1;
        while (at < size && n > 0) {
            const auto want = static_cast<std::size_t>(std::min<std::int64_t>(size - at, kChunk));
            n = ops_.readAt(source, at, chunk.data(), want);
            if (n > 0 && !writeAll(ops_, side, chunk.data(), static_cast<std::size_t>(n)))
                n = -1;
            at += n > 0 ? n : 0;
        }
        saved = at == size;
        ops_.close(source);
    }
    const std::string why = ops_.lastError();
    const Failure::Cause cause = ops_.lastCause();
    saved = ops_.sync(side) && saved;
    saved = ops_.close(side) && saved;
    if (!saved) {
        ops_.removeFile(*sideName);
        throw Failure(Failure::Kind::Write,
                      "cannot keep the bytes to be cut off '" + name_ + "' in " + *sideName + ": " +
                          why + "; nothing was cut",
                      cause);
    }
    // Killed here: the archive is as it was and the copy lies beside it; whoever cuts next
    // keeps a copy of its own.
    if (!ops_.truncate(handle_, offset) || !ops_.sync(handle_))
        throw Failure(Failure::Kind::Write, "cannot cut '" + name_ + "' back: " + ops_.lastError() +
                                                "; the tail is also in " + *sideName);
    cutEnd_ = -1;
    return *sideName;
}

bool ArchiveWriter::unchangedSinceOpening() {
    const int handle = ops_.openForRead(resolved_);
    if (handle < 0)
        return false;
    const bool same = ops_.identity(handle) == std::optional<FileIdentity>(identity_) &&
                      ops_.size(handle) == startSize_;
    ops_.close(handle);
    return same && bytesBefore(ops_, resolved_, startSize_) == startTail_;
}

Replaced ArchiveWriter::replaceWith(const std::string& temporary) {
    if (handle_ < 0)
        return Replaced::No;
    // The new file is locked before it takes the name, so that the writer goes on holding the
    // archive, the new one, with nothing let in between.
    const int next = ops_.openForAppend(temporary);
    if (next < 0 || !ops_.tryLock(next)) {
        if (next >= 0)
            ops_.close(next);
        return Replaced::No;
    }
    // Under the lock no writer of ours can change the archive, but a program that appends
    // without it (a script, an editor) can: what it wrote would be lost with the old file.
    Replaced done = Replaced::Changed;
    if (unchangedSinceOpening())
        done = ops_.replaceHeld(handle_, temporary, resolved_,
                                [this] { return unchangedSinceOpening(); });
    if (handle_ >= 0)
        ops_.close(handle_);
    handle_ = -1;
    if (done != Replaced::Yes && done != Replaced::YesUnsynced) {
        ops_.close(next);
        return done;
    }
    handle_ = next;
    identity_ = ops_.identity(handle_).value_or(FileIdentity{});
    startSize_ = ops_.size(handle_);
    startTail_ = bytesBefore(ops_, resolved_, startSize_).value_or(std::string());
    wrote_ = false;
    cutEnd_ = -1;
    return done;
}

std::int64_t ArchiveWriter::writtenEnd() {
    if (cutEnd_ >= 0)
        return cutEnd_;
    return wrote_ ? ops_.position(handle_) : -1;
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
        throw Failure(Failure::Kind::Write, "'" + name_ + "' is closed");
    std::size_t written = 0;
    while (written < bytes.size()) {
        const std::int64_t n = ops_.write(handle_, bytes.data() + written, bytes.size() - written);
        if (n <= 0) {
            const std::string why = ops_.lastError();
            const Failure::Cause cause = ops_.lastCause();
            // Cut our partial record off again, but only when nobody appended after it: it is
            // what this very call wrote, as if the write had not happened.
            if (written > 0) {
                const std::int64_t end = ops_.position(handle_);
                if (end >= 0 && ops_.size(handle_) == end &&
                    ops_.truncate(handle_, end - static_cast<std::int64_t>(written)))
                    cutEnd_ = end - static_cast<std::int64_t>(written);
            }
            throw Failure(Failure::Kind::Write, "cannot write to '" + name_ + "': " + why, cause);
        }
        written += static_cast<std::size_t>(n);
        wrote_ = true;
    }
    cutEnd_ = -1;
}

void ArchiveWriter::sync() {
    if (handle_ < 0 || !ops_.sync(handle_))
        throw Failure(Failure::Kind::Write, "cannot save '" + name_ + "' to disk",
                      ops_.lastCause());
}

void ArchiveWriter::close() {
    if (handle_ < 0)
        return;
    const bool synced = ops_.sync(handle_);
    const bool closed = ops_.close(handle_);
    handle_ = -1;
    if (!synced || !closed)
        throw Failure(Failure::Kind::Write, "cannot save '" + name_ + "' to disk");
}

void deleteArchive(const std::string& path, FileOps& ops) {
    if (!ops.removeFile(path))
        throw Failure(Failure::Kind::Delete, "cannot delete '" + path + "'");
}

} // namespace archive

// import and repair: the two commands that change an archive. Both hold the archive's writer lock
// for their whole run, so a draw entry or another import cannot slip records in between.
#include "Import.h"

#include "ArchiveWriter.h"
#include "FileOps.h"
#include "History.h"
#include "ToolCommon.h"

#include <chrono>
#include <ctime>
#include <filesystem>

namespace tool {
namespace {

constexpr std::size_t kChunk = 1 << 16;

// The file a name stands for, so that replacing an archive reached through a link replaces
// the archive and keeps the link.
std::string resolved(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_symlink(path, error))
        return path;
    const auto target = std::filesystem::canonical(path, error);
    return error ? path : target.string();
}

// Opens the archive for writing with its lock; a message and exit code when that fails.
std::optional<int> openWriter(std::optional<archive::ArchiveWriter>& writer,
                              const std::string& path, std::ostream& err) {
    try {
        writer.emplace(path);
    } catch (const archive::Failure& failure) {
        if (failure.kind() == archive::Failure::Kind::Busy)
            return fail(err, path, "archive in use: another program is writing to it", kCannotOpen);
        return fail(err, "", failure.what(), kCannotOpen);
    }
    return std::nullopt;
}

bool writeAll(archive::FileOps& ops, int handle, const char* data, std::size_t size) {
    while (size > 0) {
        const std::int64_t n = ops.write(handle, data, size);
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Why an archive may not take more draws, or nothing when it ends with a whole draw.
std::optional<std::string> tailProblem(const std::string& path, Reading& reading) {
    reading = readArchive(path, [](std::size_t, const archive::RecordView&) { return true; });
    if (reading.failure)
        return std::string("reading fails at record ") + std::to_string(reading.count + 1) +
               ", byte offset " + std::to_string(reading.failure->offset()) + ": " +
               reading.failure->what();
    if (reading.count % 10 != 0)
        return "the last draw has only " + std::to_string(reading.count % 10) +
               " of its ten records";
    // The reader went to the end, so its last byte is the last record's end.
    if (reading.count > 0 && reading.lastByte != '\n' && reading.lastByte != '\r')
        return std::string("its last record lacks its line end (CR LF)");
    return std::nullopt;
}

} // namespace

int importHistory(const std::string& historyPath, const std::string& archiveName,
                  const std::string& since, std::ostream& out, std::ostream& err) {
    archive::FileOps& ops = archive::FileOps::native();
    const bool fromInput = historyPath == "-";
    const std::string historyName = fromInput ? "standard input" : historyPath;
    int history = fromInput ? 0 : ops.openForRead(historyPath);
    if (history < 0)
        return fail(err, historyName, "cannot open: " + ops.lastError(), kCannotOpen);
    struct Closer {
        archive::FileOps& ops;
        int handle;
        bool own;
        ~Closer() {
            if (own)
                ops.close(handle);
        }
    } closeHistory{ops, history, !fromInput};
    if (!fromInput && !ops.isRegularFile(history))
        return fail(err, historyName, "not a regular file", kCannotOpen);

    const std::string path = resolved(archiveName);
    // Checked before the writer creates a missing archive, so that a refusal leaves no file.
    if (const int existing = ops.openForRead(path); existing >= 0) {
        const bool same = ops.sameFile(existing, history);
        ops.close(existing);
        if (same)
            return fail(err, archiveName, "is the history itself; nothing imported", kCannotOpen);
    }

    std::optional<archive::ArchiveWriter> writer;
    if (auto code = openWriter(writer, path, err))
        return *code;
    Reading reading;
    if (auto problem = tailProblem(path, reading))
        return fail(err, archiveName, *problem + "; nothing imported; " + repairHint(archiveName),
                    kBadData);

    // The new archive is made beside the old one and put in its place in one step: killed at
    // any moment, the archive is the old one or the old one with every imported draw, never a
    // part. What a killed import leaves is this file, which the next import removes first.
    const std::string temporary = path + ".importing";
    ops.removeFile(temporary);
    const int made = ops.createNew(temporary);
    if (made < 0)
        return fail(err, temporary, "cannot create: " + ops.lastError(), kCannotOpen);
    bool keep = false;
    struct Cleanup {
        archive::FileOps& ops;
        int& handle;
        const std::string& name;
        bool& keep;
        ~Cleanup() {
            if (handle >= 0)
                ops.close(handle);
            if (!keep)
                ops.removeFile(name);
        }
    };
    int target = made;
    Cleanup cleanup{ops, target, temporary, keep};
    const auto writeFailed = [&] {
        return fail(err, temporary,
                    "cannot write: " + ops.lastError() + "; " + archiveName + " is unchanged",
                    kCannotOpen);
    };

    std::string buffer;
    buffer.reserve(2 * kChunk);
    {
        const int old = ops.openForRead(path);
        if (old < 0)
            return fail(err, archiveName, "cannot read: " + ops.lastError(), kCannotOpen);
        buffer.resize(kChunk);
        std::int64_t copied = 0, n = 0;
        while (copied < writer->startSize() && (n = ops.read(old, buffer.data(), kChunk)) > 0) {
            if (!writeAll(ops, target, buffer.data(), static_cast<std::size_t>(n))) {
                ops.close(old);
                return writeFailed();
            }
            copied += n;
        }
        ops.close(old);
        if (n < 0 || copied != writer->startSize())
            return fail(err, archiveName, "cannot read: " + ops.lastError(), kCannotOpen);
        buffer.clear();
    }

    history::DrawParser parser(since);
    std::vector<archive::Record> records;
    std::size_t draws = 0, recordCount = 0;
    const auto take = [&](std::optional<history::Draw> draw) {
        if (!draw)
            return true;
        records.clear();
        history::appendRecords(records, *draw);
        for (const archive::Record& record : records)
            archive::appendFormattedRecord(buffer, record);
        ++draws;
        recordCount += records.size();
        if (buffer.size() < kChunk)
            return true;
        const bool written = writeAll(ops, target, buffer.data(), buffer.size());
        buffer.clear();
        return written;
    };
    try {
        std::string pending;
        std::vector<char> chunk(kChunk);
        for (;;) {
            const std::int64_t n = ops.read(history, chunk.data(), chunk.size());
            if (n < 0)
                return fail(err, historyName,
                            "cannot read: " + ops.lastError() + "; " + archiveName +
                                " is unchanged",
                            kCannotOpen);
            if (n == 0)
                break;
            std::string_view data(chunk.data(), static_cast<std::size_t>(n));
            for (std::size_t lf; (lf = data.find('\n')) != std::string_view::npos;) {
                bool ok;
                if (pending.empty()) {
                    ok = take(parser.line(data.substr(0, lf)));
                } else {
                    pending.append(data.substr(0, lf));
                    ok = take(parser.line(pending));
                    pending.clear();
                }
                if (!ok)
                    return writeFailed();
                data.remove_prefix(lf + 1);
            }
            // A line longer than any real one cannot be a history line.
            if (pending.size() + data.size() > kChunk)
                throw history::Error(parser.lines() + 1,
                                     "line longer than " + std::to_string(kChunk) + " bytes");
            pending.append(data);
        }
        if (!pending.empty() && !take(parser.line(pending)))
            return writeFailed();
        if (!take(parser.finish()))
            return writeFailed();
    } catch (const history::Error& e) {
        return fail(err, historyName, std::string(e.what()) + "; " + archiveName + " is unchanged",
                    kBadData);
    }
    if (!writeAll(ops, target, buffer.data(), buffer.size()))
        return writeFailed();

    // On disk before it takes the archive's place, so that a power loss cannot leave the name
    // pointing at data that never arrived.
    if (!ops.copyPermissions(writer->handle(), target) || !ops.sync(target))
        return writeFailed();
    const bool closed = ops.close(target);
    target = -1;
    if (!closed)
        return writeFailed();
    if (!ops.replace(temporary, path))
        return fail(err, archiveName,
                    "cannot replace it with " + temporary + ": " + ops.lastError() +
                        "; it is unchanged",
                    kCannotOpen);
    keep = true;
    writer->close();
    out << "imported " << draws << " draws (" << recordCount << " records) into " << archiveName
        << "\n";
    return kOk;
}

int repairArchive(const std::string& archiveName, std::ostream& out, std::ostream& err) {
    archive::FileOps& ops = archive::FileOps::native();
    const std::string path = resolved(archiveName);
    if (const int existing = ops.openForRead(path); existing < 0)
        return fail(err, archiveName, "cannot open: " + ops.lastError(), kCannotOpen);
    else
        ops.close(existing);
    std::optional<archive::ArchiveWriter> writer;
    if (auto code = openWriter(writer, path, err))
        return *code;
    if (writer->recoveredBytes() > 0)
        out << "cut off the " << writer->recoveredBytes()
            << " bytes of a draw entry that was interrupted\n";

    Reading reading;
    const std::optional<std::string> problem = tailProblem(path, reading);
    const std::int64_t size = writer->startSize();
    if (!problem) {
        out << archiveName << " ends with a whole draw (" << reading.count / 10
            << " draws); nothing to repair\n";
        return kOk;
    }
    // Only a missing last line end: the draws are whole, and the line end is all they need.
    if (reading.count % 10 == 0 && !reading.failure &&
        reading.recordsEnd == static_cast<std::uint64_t>(size)) {
        try {
            static const char kLineEnd[] = "\r\n";
            if (!writeAll(ops, writer->handle(), kLineEnd, 2))
                throw archive::Failure(archive::Failure::Kind::Write, ops.lastError());
            writer->close();
        } catch (const archive::Failure& failure) {
            return fail(err, archiveName, std::string("cannot write: ") + failure.what(),
                        kCannotOpen);
        }
        out << "added the line end (CR LF) that " << archiveName
            << "'s last record lacked; it holds " << reading.count / 10 << " whole draws\n";
        return kOk;
    }

    // The cut bytes are kept beside the archive, named after it and the time of the repair.
    const auto cutAt = static_cast<std::int64_t>(reading.wholeDrawsEnd);
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string side = path + ".cut-" + stamp;
    int sideHandle = ops.createNew(side);
    for (int n = 2; sideHandle < 0 && n < 100; ++n)
        sideHandle = ops.createNew(side = path + ".cut-" + stamp + "-" + std::to_string(n));
    if (sideHandle < 0)
        return fail(err, side, "cannot create: " + ops.lastError() + "; nothing cut", kCannotOpen);
    bool saved = true;
    {
        const int old = ops.openForRead(path);
        std::vector<char> chunk(kChunk);
        std::int64_t at = 0, n = 0;
        saved = old >= 0;
        while (saved && at < size && (n = ops.read(old, chunk.data(), chunk.size())) > 0) {
            const std::int64_t from = std::max<std::int64_t>(at, cutAt);
            const std::int64_t to = std::min<std::int64_t>(at + n, size);
            if (to > from)
                saved = writeAll(ops, sideHandle, chunk.data() + (from - at),
                                 static_cast<std::size_t>(to - from));
            at += n;
        }
        saved = saved && n >= 0 && at >= size;
        if (old >= 0)
            ops.close(old);
    }
    saved = ops.sync(sideHandle) && saved;
    saved = ops.close(sideHandle) && saved;
    if (!saved) {
        ops.removeFile(side);
        return fail(err, side,
                    "cannot save the bytes to be cut: " + ops.lastError() + "; nothing cut",
                    kCannotOpen);
    }
    if (!ops.truncate(writer->handle(), cutAt) || !ops.sync(writer->handle()))
        return fail(err, archiveName,
                    "cannot cut: " + ops.lastError() + "; the tail is also in " + side,
                    kCannotOpen);
    writer->close();
    out << "cut " << size - cutAt << " bytes off " << archiveName << " (" << *problem
        << "); they are kept in " << side << "\n"
        << archiveName << " now holds " << reading.count / 10 << " whole draws\n";
    return kOk;
}

} // namespace tool

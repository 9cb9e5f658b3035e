#include "HistoryImport.h"

#include "ArchiveReader.h"
#include "ArchiveShape.h"
#include "ArchiveWriter.h"
#include "History.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace archive {
namespace {

using Outcome = ImportResult::Outcome;

constexpr std::size_t kChunk = 1 << 16;
// The archive's last draws compared byte for byte; those before them by a 64-bit hash.
constexpr std::size_t kExactDraws = 8;

struct HistoryDraw {
    std::string date;
    std::string bytes; // its ten records as the archive holds them
    std::size_t hash = 0;
};

struct Failed {
    Outcome outcome;
    std::string detail;
    std::size_t line = 0;
};

std::size_t hashOf(std::string_view bytes) {
    return std::hash<std::string_view>{}(bytes);
}

// The whole history, checked line by line, its draws as the records the archive will hold.
// Throws Failed.
std::vector<HistoryDraw> readHistory(FileOps& ops, int handle, const std::string& name,
                                     const ImportRequest& request) {
    const std::int64_t length = name == "-" ? 0 : std::max<std::int64_t>(0, ops.size(handle));
    history::DrawParser parser(request.since);
    std::vector<HistoryDraw> draws;
    std::vector<Record> records;
    const auto take = [&](std::optional<history::Draw> draw) {
        if (!draw)
            return;
        records.clear();
        history::appendRecords(records, *draw);
        HistoryDraw kept{std::move(draw->date), {}, 0};
        for (const Record& record : records)
            appendFormattedRecord(kept.bytes, record);
        kept.hash = hashOf(kept.bytes);
        draws.push_back(std::move(kept));
    };
    try {
        std::string pending;
        std::vector<char> chunk(kChunk);
        std::uint64_t read = 0;
        for (;;) {
            const std::int64_t n = ops.read(handle, chunk.data(), chunk.size());
            if (n < 0)
                throw Failed{Outcome::HistoryUnreadable,
                             name + ": cannot read: " + ops.lastError()};
            if (n == 0)
                break;
            read += static_cast<std::uint64_t>(n);
            if (request.progress)
                request.progress(read, static_cast<std::uint64_t>(length));
            std::string_view data(chunk.data(), static_cast<std::size_t>(n));
            for (std::size_t lf; (lf = data.find('\n')) != std::string_view::npos;) {
                if (pending.empty()) {
                    take(parser.line(data.substr(0, lf)));
                } else {
                    pending.append(data.substr(0, lf));
                    take(parser.line(pending));
                    pending.clear();
                }
                data.remove_prefix(lf + 1);
            }
            // A line longer than any real one cannot be a history line.
            if (pending.size() + data.size() > kChunk)
                throw history::Error(parser.lines() + 1,
                                     "line longer than " + std::to_string(kChunk) + " bytes");
            pending.append(data);
        }
        if (!pending.empty())
            take(parser.line(pending));
        take(parser.finish());
    } catch (const history::Error& e) {
        throw Failed{Outcome::BadHistory, e.what(), e.line()};
    }
    return draws;
}

// The archive's whole draws, each as a hash of its records as the writer writes them, and the
// last few whole.
struct ArchiveDraws {
    std::vector<std::size_t> hashes;
    std::deque<std::string> last;
};

ArchiveDraws readArchiveDraws(FileOps& ops, const std::string& path, std::uint64_t records) {
    ArchiveDraws draws;
    ArchiveReader reader(path, ArchiveReader::kDefaultBufferSize, ops);
    std::string bytes;
    Record record;
    for (std::uint64_t r = 0; r < records; ++r) {
        const RecordView& view = reader.readRecordView();
        for (int f = 0; f < kFieldsPerRecord; ++f)
            record[f].assign(view[f]);
        appendFormattedRecord(bytes, record);
        if ((r + 1) % kRecordsPerDraw != 0)
            continue;
        draws.hashes.push_back(hashOf(bytes));
        draws.last.push_back(std::move(bytes));
        if (draws.last.size() > kExactDraws)
            draws.last.pop_front();
        bytes.clear();
    }
    return draws;
}

// Where the archive's end stands in the history: the index of the first draw to append.
//
// A history draw j matches when the archive's last draws are the history's draws up to j, for
// as many as both hold. With several matches (a history that repeats itself), the one that
// accounts for the most of the archive wins; between equals, the one where the archive is the
// history's beginning exactly; otherwise the archive does not say where it stands.
std::size_t findNext(const ArchiveDraws& archive, const std::vector<HistoryDraw>& history) {
    const std::size_t count = archive.hashes.size();
    struct Match {
        std::size_t at, overlap;
    };
    std::vector<Match> matches;
    for (std::size_t j = 0; j < history.size(); ++j) {
        if (history[j].hash != archive.hashes.back())
            continue;
        const std::size_t limit = std::min(count, j + 1);
        std::size_t k = 0;
        while (k < limit && history[j - k].hash == archive.hashes[count - 1 - k])
            ++k;
        for (std::size_t e = 0; k == limit && e < std::min(limit, archive.last.size()); ++e)
            if (history[j - e].bytes != archive.last[archive.last.size() - 1 - e])
                k = 0;
        if (k == limit)
            matches.push_back({j, limit});
    }
    if (matches.empty())
        throw Failed{Outcome::NotFound, {}};
    std::size_t best = 0;
    for (const Match& m : matches)
        best = std::max(best, m.overlap);
    std::vector<Match> bestOnes;
    for (const Match& m : matches)
        if (m.overlap == best)
            bestOnes.push_back(m);
    if (bestOnes.size() == 1)
        return bestOnes.front().at + 1;
    for (const Match& m : bestOnes)
        if (m.at + 1 == count)
            return m.at + 1;
    throw Failed{Outcome::Ambiguous, std::to_string(bestOnes.size())};
}

bool samePrefix(FileOps& ops, const std::string& a, const std::string& b, std::int64_t bytes);

// Holds what the import opened, and undoes what it made when it does not finish: the new file
// beside the archive, and the archive itself when the import created it.
class ImportFiles {
public:
    ImportFiles(FileOps& ops, const std::string& archive)
        : ops_(ops)
        , archiveExisted_(ops.exists(ops.resolve(archive))) {}
    ~ImportFiles() {
        if (history >= 0 && ownHistory)
            ops_.close(history);
        if (target >= 0)
            ops_.close(target);
        // Ours alone, unless the archive lost some of the bytes it was made from while we ran:
        // then it may be the only copy of them, and it stays for the next import to keep.
        if (!temporary.empty() && !replaced && writer &&
            samePrefix(ops_, temporary, writer->resolvedPath(), writer->startSize()))
            ops_.removeFile(temporary);
        // Still held, so nobody else has written to it: an empty file we made goes again.
        if (writer && !archiveExisted_ && !replaced && writer->handle() >= 0 && writer->size() == 0)
            ops_.removeFile(writer->resolvedPath());
    }
    bool archiveExisted() const { return archiveExisted_; }

    int history = -1;
    bool ownHistory = true;
    std::optional<ArchiveWriter> writer;
    std::string temporary;
    int target = -1;
    bool replaced = false;

private:
    FileOps& ops_;
    bool archiveExisted_;
};

void openHistory(FileOps& ops, const ImportRequest& request, ImportFiles& files) {
    if (request.history == "-") {
        files.history = 0;
        files.ownHistory = false;
        return;
    }
    files.history = ops.openForRead(request.history);
    if (files.history < 0)
        throw Failed{Outcome::HistoryUnreadable,
                     request.history + ": cannot open: " + ops.lastError()};
    if (!ops.isRegularFile(files.history))
        throw Failed{Outcome::HistoryUnreadable, request.history + ": not a regular file"};
}

void openArchive(FileOps& ops, const ImportRequest& request, ImportFiles& files) {
    if (files.archiveExisted() && files.ownHistory) {
        const int existing = ops.openForRead(request.archive);
        const bool same = existing >= 0 && ops.sameFile(existing, files.history);
        if (existing >= 0)
            ops.close(existing);
        if (same)
            throw Failed{Outcome::SameFile, {}};
    }
    try {
        files.writer.emplace(request.archive, ops);
    } catch (const Failure& failure) {
        Outcome outcome = Outcome::CannotWrite;
        switch (failure.kind()) {
        case Failure::Kind::Busy:
            outcome = Outcome::Busy;
            break;
        case Failure::Kind::Interrupted:
            outcome = Outcome::Interrupted;
            break;
        case Failure::Kind::NotWhole:
            outcome = Outcome::PartialTail;
            break;
        case Failure::Kind::ImportLeft:
            outcome = Outcome::ImportLeft;
            break;
        case Failure::Kind::Open:
            outcome = Outcome::CannotOpen;
            break;
        default:
            break;
        }
        throw Failed{outcome, failure.what()};
    }
    // A replace gives the name a new file; any other name of the old one would keep the old
    // draws without a word.
    if (files.writer->identity().links > 1)
        throw Failed{Outcome::Linked, std::to_string(files.writer->identity().links)};
}

// True when the files `a` and `b` begin with the same `bytes` bytes.
bool samePrefix(FileOps& ops, const std::string& a, const std::string& b, std::int64_t bytes) {
    const int ha = ops.openForRead(a), hb = ops.openForRead(b);
    bool same = ha >= 0 && hb >= 0;
    std::vector<char> ca(kChunk), cb(kChunk);
    for (std::int64_t at = 0; same && at < bytes;) {
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(bytes - at, kChunk));
        const std::int64_t na = ops.readAt(ha, at, ca.data(), want);
        const std::int64_t nb = ops.readAt(hb, at, cb.data(), want);
        same = na > 0 && na == nb && std::equal(ca.begin(), ca.begin() + na, cb.begin());
        at += na > 0 ? na : 0;
    }
    if (ha >= 0)
        ops.close(ha);
    if (hb >= 0)
        ops.close(hb);
    return same;
}

// True when the file holds, from `offset` to its end, nothing but draws of the history as an
// import writes them: ten lines each, every one of them found among `draws`, the last one
// perhaps cut short where a killed import stopped writing.
bool onlyHistoryDrawsFrom(FileOps& ops, const std::string& path, std::int64_t offset,
                          const std::vector<HistoryDraw>& draws) {
    std::unordered_multimap<std::size_t, const HistoryDraw*> byHash;
    for (const HistoryDraw& draw : draws)
        byHash.emplace(draw.hash, &draw);
    const int handle = ops.openForRead(path);
    if (handle < 0)
        return false;
    std::string pending;
    std::vector<char> chunk(kChunk);
    bool known = true;
    int lines = 0;
    std::size_t scanned = 0;
    for (std::int64_t at = offset, n = 1; known && n > 0; at += n) {
        n = ops.readAt(handle, at, chunk.data(), chunk.size());
        if (n < 0)
            known = false;
        pending.append(chunk.data(), static_cast<std::size_t>(std::max<std::int64_t>(n, 0)));
        // Each tenth line end closes a draw, which must be one of the history's.
        for (std::size_t lf; known && (lf = pending.find('\n', scanned)) != std::string::npos;) {
            scanned = lf + 1;
            if (++lines < kRecordsPerDraw)
                continue;
            const std::string_view draw(pending.data(), lf + 1);
            const auto [from, to] = byHash.equal_range(hashOf(draw));
            known = std::any_of(from, to, [&](const auto& e) { return e.second->bytes == draw; });
            pending.erase(0, lf + 1);
            scanned = 0;
            lines = 0;
        }
        if (pending.size() > kChunk)
            known = false;
    }
    ops.close(handle);
    return known && (pending.empty() || std::any_of(draws.begin(), draws.end(), [&](const auto& d) {
                         return d.bytes.compare(0, pending.size(), pending) == 0;
                     }));
}

// What an earlier import left beside the archive when it was killed. It was made of the
// archive's bytes and the history's draws; while it provably holds nothing else (the archive's
// own bytes, then draws of this history), it is removed. Anything more (the archive lost or
// changed bytes since, or the history differs) may be the only copy of something, so it is
// moved aside instead.
void settleLeftovers(FileOps& ops, ImportFiles& files, const std::vector<HistoryDraw>& draws,
                     ImportResult& result) {
    ArchiveWriter& writer = *files.writer;
    for (const std::string& leftover :
         {importingPath(writer.resolvedPath()), finishedImportPath(writer.resolvedPath())}) {
        if (!ops.exists(leftover))
            continue;
        std::int64_t size = -1;
        if (const int handle = ops.openForRead(leftover); handle >= 0) {
            size = ops.size(handle);
            ops.close(handle);
        }
        const std::int64_t common = std::min(size, writer.startSize());
        if (size >= 0 && samePrefix(ops, leftover, writer.resolvedPath(), common) &&
            (size <= writer.startSize() ||
             onlyHistoryDrawsFrom(ops, leftover, writer.startSize(), draws)) &&
            ops.removeFile(leftover))
            continue;
        const std::optional<std::string> kept =
            moveBeside(ops, leftover, writer.resolvedPath(), ".importing-kept-");
        if (!kept)
            throw Failed{Outcome::CannotWrite,
                         leftover + ", left by an earlier import, may hold draws that " +
                             writer.name() +
                             " lacks, and cannot be moved aside: " + ops.lastError()};
        result.keptLeftovers.push_back(*kept);
    }
}

// The new archive beside the old one: the old one's bytes, then the new draws.
void writeNewArchive(FileOps& ops, ImportFiles& files, const std::vector<HistoryDraw>& draws,
                     std::size_t from, ImportResult& result) {
    ArchiveWriter& writer = *files.writer;
    const std::string temporary = importingPath(writer.resolvedPath());
    const auto cannot = [&](const std::string& what) {
        return Failed{Outcome::CannotWrite, temporary + ": " + what + ": " + ops.lastError()};
    };
    files.target = ops.createNew(temporary);
    if (files.target < 0)
        throw cannot("cannot create");
    files.temporary = temporary;

    const int old = ops.openForRead(writer.resolvedPath());
    if (old < 0)
        throw Failed{Outcome::CannotOpen, writer.name() + ": cannot read: " + ops.lastError()};
    std::vector<char> chunk(kChunk);
    std::int64_t copied = 0, n = 0;
    bool written = true;
    while (written && copied < writer.startSize() &&
           (n = ops.read(
                old, chunk.data(),
                static_cast<std::size_t>(std::min<std::int64_t>(
                    static_cast<std::int64_t>(chunk.size()), writer.startSize() - copied)))) > 0) {
        written = writeAll(ops, files.target, chunk.data(), static_cast<std::size_t>(n));
        copied += n;
    }
    ops.close(old);
    if (!written)
        throw cannot("cannot write");
    if (n < 0 || copied != writer.startSize())
        throw Failed{Outcome::CannotOpen, writer.name() + ": cannot read: " + ops.lastError()};

    std::string buffer;
    for (std::size_t d = from; d < draws.size(); ++d) {
        buffer += draws[d].bytes;
        if ((buffer.size() >= kChunk || d + 1 == draws.size()) &&
            !writeAll(ops, files.target, buffer.data(), buffer.size()))
            throw cannot("cannot write");
        if (buffer.size() >= kChunk)
            buffer.clear();
        result.draws++;
        result.records += kRecordsPerDraw;
    }
    // The archive stays its user's file: its rights, and its owner where the system lets us.
    result.ownerChanged = !ops.copyOwner(writer.handle(), files.target);
    // On disk before it takes the archive's place, so that a power loss cannot leave the name
    // pointing at data that never arrived.
    if (!ops.copyPermissions(writer.handle(), files.target) || !ops.sync(files.target))
        throw cannot("cannot write");
    const bool closed = ops.close(files.target);
    files.target = -1;
    if (!closed)
        throw cannot("cannot write");
    // Killed before this step: the old archive, and the unfinished new one beside it, which the
    // next import removes. After it: the old archive and the finished new one, which only ever
    // exists whole and on disk, and which a writer that finds no archive puts in its place.
    const std::string finished = finishedImportPath(writer.resolvedPath());
    if (!ops.renameNew(temporary, finished))
        throw cannot("cannot rename it to " + finished);
    files.temporary = finished;
    // One step: killed at any moment, the name holds the old archive or the new one.
    switch (writer.replaceWith(finished)) {
    case Replaced::No:
        throw Failed{Outcome::CannotWrite,
                     "cannot replace it with " + finished + ": " + ops.lastError()};
    case Replaced::Changed:
        throw Failed{Outcome::Changed, {}};
    case Replaced::YesUnsynced:
        result.unsynced = ops.lastError();
        break;
    case Replaced::Yes:
        break;
    }
    files.replaced = true;
}

} // namespace

ImportResult importHistory(const ImportRequest& request, FileOps& ops) {
    ImportResult result;
    ImportFiles files(ops, request.archive);
    try {
        openHistory(ops, request, files);
        openArchive(ops, request, files);
        ArchiveWriter& writer = *files.writer;
        result.recoveredBytes = writer.recoveredBytes();
        result.recoveredCopy = writer.recoveredCopy();
        // Opening judged the tail: these are whole draws.
        const ArchiveShape& shape = writer.shape();
        result.archiveDraws = shape.draws();

        const std::vector<HistoryDraw> draws =
            readHistory(ops, files.history, request.history, request);
        std::size_t from = 0;
        if (!request.all && shape.draws() > 0) {
            from = findNext(readArchiveDraws(ops, writer.resolvedPath(), shape.records), draws);
            result.lastDate = draws[from - 1].date;
        }
        settleLeftovers(ops, files, draws, result);
        if (from == draws.size()) {
            result.outcome = Outcome::NothingNew;
            return result;
        }
        writeNewArchive(ops, files, draws, from, result);
        result.outcome = Outcome::Imported;
    } catch (const Failed& failed) {
        result.outcome = failed.outcome;
        result.detail = failed.detail;
        result.line = failed.line;
        result.draws = result.records = 0;
        result.unsynced.clear();
    } catch (const Failure& failure) {
        result.outcome = Outcome::CannotOpen;
        result.detail = failure.what();
    }
    return result;
}

} // namespace archive

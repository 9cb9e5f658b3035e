#include "HistoryImport.h"

#include "ArchiveReader.h"
#include "ArchiveShape.h"
#include "ArchiveWriter.h"
#include "Dates.h"
#include "History.h"
#include "Number.h"
#include "Unzip.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace archive {
namespace {

using Outcome = ImportResult::Outcome;

constexpr std::size_t kChunk = 1 << 16;

struct Failed {
    Outcome outcome;
    std::string detail;
    std::size_t line = 0;
};

std::uint64_t mix(std::uint64_t hash, std::uint64_t value) {
    for (int i = 0; i < 8; ++i, value >>= 8) {
        hash ^= value & 0xff;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// A wheel's numbers as a set, in one word: 0 for a wheel not drawn (all five values empty), the
// five numbers in increasing order otherwise. Nothing for values that are not five numbers,
// which no draw of the history can be.
std::optional<std::uint64_t> wheelKey(std::array<std::uint8_t, kFieldsPerRecord> numbers) {
    std::sort(numbers.begin(), numbers.end());
    if (numbers[0] == 0)
        return std::nullopt;
    std::uint64_t key = 1;
    for (const std::uint8_t n : numbers)
        key = key << 8 | n;
    return key;
}

std::optional<std::uint64_t> wheelKey(const RecordView& record) {
    if (std::all_of(record.begin(), record.end(), [](std::string_view v) { return v.empty(); }))
        return 0;
    std::array<std::uint8_t, kFieldsPerRecord> numbers{};
    for (int f = 0; f < kFieldsPerRecord; ++f)
        numbers[f] = static_cast<std::uint8_t>(lottoNumber(record[f]).value_or(0));
    return wheelKey(numbers);
}

std::uint64_t drawKey(const std::array<std::uint64_t, kWheels>& wheels) {
    std::uint64_t key = dates::kChainStart;
    for (const std::uint64_t wheel : wheels)
        key = mix(key, wheel);
    return key;
}

// A draw of the history, and what the import matches it by.
struct HistoryDraw {
    history::Draw draw;
    std::uint64_t key = 0;
};

std::uint64_t keyOf(const history::Draw& draw) {
    std::array<std::uint64_t, kWheels> wheels{};
    for (int w = 0; w < kWheels; ++w)
        wheels[static_cast<std::size_t>(w)] =
            draw.has(w) ? wheelKey(draw.numbers[static_cast<std::size_t>(w)]).value_or(0) : 0;
    return drawKey(wheels);
}

// The ten records the archive holds for a draw of the history, as strings, and their hash as
// the companion's chain takes it.
std::array<Record, kRecordsPerDraw> recordsOf(const history::Draw& draw) {
    std::vector<Record> records;
    history::appendRecords(records, draw);
    std::array<Record, kRecordsPerDraw> out;
    std::move(records.begin(), records.end(), out.begin());
    return out;
}

std::uint64_t valueHashOf(const history::Draw& draw) {
    const std::array<Record, kRecordsPerDraw> records = recordsOf(draw);
    std::array<RecordView, kRecordsPerDraw> views;
    for (int r = 0; r < kRecordsPerDraw; ++r)
        for (int f = 0; f < kFieldsPerRecord; ++f)
            views[static_cast<std::size_t>(r)][f] = records[static_cast<std::size_t>(r)][f];
    return dates::drawHash(views);
}

// The whole history, checked line by line, each draw in a few bytes (no string per number).
// Throws Failed.
std::vector<HistoryDraw> readHistory(FileOps& ops, int handle, const std::string& name,
                                     const ImportRequest& request) {
    const std::int64_t length = name == "-" ? 0 : std::max<std::int64_t>(0, ops.size(handle));
    history::DrawParser parser(request.since);
    std::vector<HistoryDraw> draws;
    const auto take = [&](const std::optional<history::Draw>& draw) {
        if (draw)
            draws.push_back({*draw, keyOf(*draw)});
    };
    // The history as published comes as a zip of one text file: read through it, as it comes.
    std::uint64_t read = 0;
    std::string first;
    const auto readFile = [&](char* data, std::size_t size) -> std::int64_t {
        if (!first.empty()) {
            const std::size_t n = std::min(size, first.size());
            std::memcpy(data, first.data(), n);
            first.erase(0, n);
            return static_cast<std::int64_t>(n);
        }
        const std::int64_t n = ops.read(handle, data, size);
        if (n < 0)
            throw Failed{Outcome::HistoryUnreadable, name + ": cannot read: " + ops.lastError()};
        read += static_cast<std::uint64_t>(n);
        if (request.progress && n > 0)
            request.progress(read, static_cast<std::uint64_t>(length));
        return n;
    };
    std::optional<ZipEntryReader> zip;
    try {
        char probe[4];
        std::size_t got = 0;
        for (std::int64_t n = 1; got < sizeof probe && n > 0; got += static_cast<std::size_t>(n))
            n = std::max<std::int64_t>(0, readFile(probe + got, sizeof probe - got));
        first.assign(probe, got);
        if (ZipEntryReader::startsZip(first))
            zip.emplace(readFile);
    } catch (const ZipError& e) {
        throw Failed{Outcome::BadHistory, name + ": " + e.what(), 0};
    }
    try {
        std::string pending;
        std::vector<char> chunk(kChunk);
        for (;;) {
            std::int64_t n = 0;
            try {
                n = zip ? zip->read(chunk.data(), chunk.size())
                        : readFile(chunk.data(), chunk.size());
            } catch (const ZipError& e) {
                throw Failed{Outcome::BadHistory, name + ": " + e.what(), 0};
            }
            if (n == 0)
                break;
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

// The archive's whole draws, as the import matches them, gathered as opening reads the archive.
struct ArchiveDraw {
    std::uint64_t key = 0;       // its numbers, as for the history's
    std::uint64_t valueHash = 0; // its values as read, for the companion's chain
    std::uint64_t end = 0;       // the offset just past it
    bool numbers = true;         // every value of it a lotto number, or empty wheels
};

class ArchiveDrawCollector {
public:
    // The dates the archive's companion gives its draws now, kept for those the history does not
    // give: an older history takes none away.
    ArchiveDrawCollector(const std::string& resolvedArchive, FileOps& ops)
        : known(resolvedArchive, ops) {}
    void add(const RecordView& record, std::uint64_t end) {
        known.add(record);
        const std::optional<std::uint64_t> key = wheelKey(record);
        open_.numbers = open_.numbers && key.has_value();
        wheels_[static_cast<std::size_t>(records_)] = key.value_or(0);
        ++records_;
        if (!hasher_.add(record))
            return;
        open_.key = drawKey(wheels_);
        open_.valueHash = hasher_.drawHash();
        open_.end = end;
        draws.push_back(open_);
        open_ = ArchiveDraw{};
        records_ = 0;
    }
    std::vector<ArchiveDraw> draws;
    dates::DrawDates known;

private:
    dates::DrawHasher hasher_;
    std::array<std::uint64_t, kWheels> wheels_{};
    int records_ = 0;
    ArchiveDraw open_;
};

// Where the archive lies along the history: archive draw i is history draw i + offset. With
// more than one offset of as many matches and none of them 0, it cannot be told (`places`).
struct Placement {
    std::int64_t offset = 0;
    std::uint64_t matches = 0;
    std::size_t places = 1;
};

// Of every offset under which some archive draw is the history's, the one under which most are;
// between equals, 0 (the archive begins with the history).
std::optional<Placement> place(const std::vector<ArchiveDraw>& archive,
                               const std::vector<HistoryDraw>& history) {
    std::unordered_multimap<std::uint64_t, std::size_t> byKey;
    byKey.reserve(archive.size());
    for (std::size_t i = 0; i < archive.size(); ++i)
        if (archive[i].numbers)
            byKey.emplace(archive[i].key, i);
    std::unordered_map<std::int64_t, std::uint64_t> votes;
    for (std::size_t j = 0; j < history.size(); ++j) {
        const auto [from, to] = byKey.equal_range(history[j].key);
        for (auto at = from; at != to; ++at)
            ++votes[static_cast<std::int64_t>(j) - static_cast<std::int64_t>(at->second)];
    }
    std::uint64_t best = 0;
    for (const auto& [offset, count] : votes)
        best = std::max(best, count);
    if (best == 0)
        return std::nullopt;
    std::vector<std::int64_t> bestOnes;
    for (const auto& [offset, count] : votes)
        if (count == best)
            bestOnes.push_back(offset);
    if (bestOnes.size() == 1)
        return Placement{bestOnes.front(), best, 1};
    if (std::find(bestOnes.begin(), bestOnes.end(), 0) != bestOnes.end())
        return Placement{0, best, 1};
    return Placement{0, best, bestOnes.size()};
}

// Holds what the import opened, and undoes what it made when it does not finish: the new file
// beside the archive, and the archive itself when the import created it.
bool samePrefix(FileOps& ops, const std::string& a, const std::string& b, std::int64_t bytes);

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
            samePrefix(ops_, temporary, writer->resolvedPath(), copiedPrefix))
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
    // The bytes of the archive the new one begins with, unchanged.
    std::int64_t copiedPrefix = 0;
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

void openArchive(FileOps& ops, const ImportRequest& request, ImportFiles& files,
                 ArchiveDrawCollector& collector) {
    if (files.archiveExisted() && files.ownHistory) {
        const int existing = ops.openForRead(request.archive);
        const bool same = existing >= 0 && ops.sameFile(existing, files.history);
        if (existing >= 0)
            ops.close(existing);
        if (same)
            throw Failed{Outcome::SameFile, {}};
    }
    try {
        // The archive's draws are gathered as opening reads it to judge its tail.
        files.writer.emplace(request.archive, ops, ArchiveWriter::Locking::Exclusive,
                             ArchiveWriter::Unproven::Refuse,
                             [&collector](const RecordView& record, std::uint64_t end) {
                                 collector.add(record, end);
                             });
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
    // Opening may have cut an interrupted draw entry back: only the whole draws left count.
    collector.draws.resize(std::min<std::size_t>(
        collector.draws.size(), static_cast<std::size_t>(files.writer->shape().draws())));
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

std::uint64_t fnv(std::string_view bytes) {
    std::uint64_t hash = dates::kChainStart;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// True when the file holds, from `offset` to its end, nothing but draws of the history as an
// import writes them: ten lines each, every one of them found among `draws`, the last one
// perhaps cut short where a killed import stopped writing.
bool onlyHistoryDrawsFrom(FileOps& ops, const std::string& path, std::int64_t offset,
                          const std::vector<HistoryDraw>& draws) {
    std::vector<std::string> bytes(draws.size());
    std::unordered_multimap<std::uint64_t, std::size_t> byHash;
    for (std::size_t d = 0; d < draws.size(); ++d) {
        history::appendRecordBytes(bytes[d], draws[d].draw);
        byHash.emplace(fnv(bytes[d]), d);
    }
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
            const auto [from, to] = byHash.equal_range(fnv(draw));
            known = std::any_of(from, to, [&](const auto& e) { return bytes[e.second] == draw; });
            pending.erase(0, lf + 1);
            scanned = 0;
            lines = 0;
        }
        if (pending.size() > kChunk)
            known = false;
    }
    ops.close(handle);
    return known && (pending.empty() || std::any_of(bytes.begin(), bytes.end(), [&](const auto& b) {
                         return b.compare(0, pending.size(), pending) == 0;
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

std::string numbersText(const std::array<std::uint8_t, kFieldsPerRecord>& numbers) {
    std::string text;
    for (const std::uint8_t n : numbers) {
        if (!text.empty())
            text += ' ';
        text += std::to_string(n);
    }
    return text;
}

// The first draw of the archive that differs from the history's at its place, in words.
Difference describe(FileOps& ops, const std::string& path, std::size_t draw,
                    const HistoryDraw& official) {
    Difference difference;
    difference.draw = draw + 1;
    difference.date = official.draw.date();
    ArchiveReader reader(path, ArchiveReader::kDefaultBufferSize, ops);
    for (std::uint64_t r = 0; r < static_cast<std::uint64_t>(draw) * kRecordsPerDraw; ++r)
        reader.readRecordView();
    for (int w = 0; w < kWheels; ++w) {
        const RecordView& record = reader.readRecordView();
        const std::uint64_t wanted =
            official.draw.has(w)
                ? wheelKey(official.draw.numbers[static_cast<std::size_t>(w)]).value_or(0)
                : 0;
        const std::optional<std::uint64_t> key = wheelKey(record);
        if (key && *key == wanted)
            continue;
        difference.wheel = w;
        for (const std::string_view value : record) {
            if (!difference.archive.empty())
                difference.archive += ' ';
            difference.archive += value;
        }
        difference.history = official.draw.has(w)
                                 ? numbersText(official.draw.numbers[static_cast<std::size_t>(w)])
                                 : "";
        break;
    }
    return difference;
}

// Copies `bytes` bytes of `from` from offset `at` to the end of `to`; false when reading or
// writing fails.
bool copyRange(FileOps& ops, int from, int to, std::int64_t at, std::int64_t bytes,
               std::vector<char>& chunk) {
    while (bytes > 0) {
        const auto want = static_cast<std::size_t>(
            std::min<std::int64_t>(bytes, static_cast<std::int64_t>(chunk.size())));
        const std::int64_t n = ops.readAt(from, at, chunk.data(), want);
        if (n <= 0 || !writeAll(ops, to, chunk.data(), static_cast<std::size_t>(n)))
            return false;
        at += n;
        bytes -= n;
    }
    return true;
}

// What the import makes of the archive: for each of its draws, the history's draw it is (or
// none), whether it is to be replaced by it, and the history's draws to append.
struct Plan {
    std::vector<std::optional<std::size_t>> official; // per archive draw
    std::vector<bool> replace;                        // per archive draw
    std::size_t appendFrom = 0, appendTo = 0;         // history draws [from, to)
    bool writesArchive() const {
        return appendFrom < appendTo ||
               std::find(replace.begin(), replace.end(), true) != replace.end();
    }
};

// Keeps the archive as it is beside it, before the history's draws replace some of its own.
std::string keepCopy(FileOps& ops, ArchiveWriter& writer) {
    int copy = -1;
    const std::optional<std::string> name =
        createBeside(ops, writer.resolvedPath(), ".replaced-", copy);
    if (!name)
        throw Failed{Outcome::CannotWrite,
                     "cannot keep a copy of " + writer.name() + " beside it: " + ops.lastError()};
    const int old = ops.openForRead(writer.resolvedPath());
    std::vector<char> chunk(kChunk);
    const bool copied =
        old >= 0 && copyRange(ops, old, copy, 0, writer.startSize(), chunk) && ops.sync(copy);
    if (old >= 0)
        ops.close(old);
    const bool closed = ops.close(copy);
    if (!copied || !closed) {
        ops.removeFile(*name);
        throw Failed{Outcome::CannotWrite, "cannot keep a copy of " + writer.name() + " in " +
                                               *name + ": " + ops.lastError()};
    }
    return *name;
}

// The new archive beside the old one: the old one's draws (the history's for those it replaces),
// then the new draws; then put in the old one's place.
void writeNewArchive(FileOps& ops, ImportFiles& files, const std::vector<ArchiveDraw>& archive,
                     const std::vector<HistoryDraw>& history, const Plan& plan,
                     ImportResult& result) {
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
    // The old bytes up to the first draw replaced, then draw by draw.
    const auto firstReplaced = std::find(plan.replace.begin(), plan.replace.end(), true);
    const std::size_t prefixDraws = static_cast<std::size_t>(firstReplaced - plan.replace.begin());
    files.copiedPrefix =
        firstReplaced == plan.replace.end()
            ? writer.startSize()
            : static_cast<std::int64_t>(prefixDraws == 0 ? 0 : archive[prefixDraws - 1].end);
    bool written = copyRange(ops, old, files.target, 0, files.copiedPrefix, chunk);
    std::string buffer;
    for (std::size_t i = prefixDraws; written && i < archive.size(); ++i) {
        if (plan.replace[i]) {
            buffer.clear();
            history::appendRecordBytes(buffer, history[*plan.official[i]].draw);
            written = writeAll(ops, files.target, buffer.data(), buffer.size());
            continue;
        }
        const std::uint64_t start = i == 0 ? 0 : archive[i - 1].end;
        written = copyRange(ops, old, files.target, static_cast<std::int64_t>(start),
                            static_cast<std::int64_t>(archive[i].end - start), chunk);
    }
    ops.close(old);
    if (!written)
        throw cannot("cannot write");

    buffer.clear();
    for (std::size_t j = plan.appendFrom; j < plan.appendTo; ++j) {
        history::appendRecordBytes(buffer, history[j].draw);
        if ((buffer.size() >= kChunk || j + 1 == plan.appendTo) &&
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

// The companion's lines for the archive the plan makes: every draw the history gives, and those
// the companion already dated that it does not, with the chain of the values that archive holds
// up to each.
std::vector<dates::DatedDraw> datesOf(const ArchiveDrawCollector& collector,
                                      const std::vector<HistoryDraw>& history, const Plan& plan) {
    const std::vector<ArchiveDraw>& archive = collector.draws;
    std::vector<dates::DatedDraw> lines;
    std::uint64_t chain = dates::kChainStart;
    std::uint64_t draw = 0;
    const auto add = [&](std::uint64_t valueHash, const std::optional<std::size_t>& official) {
        chain = dates::chainAfter(chain, valueHash);
        ++draw;
        if (official)
            lines.push_back(
                {draw, chain, history[*official].draw.day, history[*official].draw.national});
        else if (const std::optional<dates::Day> day = collector.known.day(draw))
            lines.push_back(
                {draw, chain, *day, collector.known.national(draw).value_or(dates::National{})});
    };
    for (std::size_t i = 0; i < archive.size(); ++i)
        add(plan.replace[i] ? valueHashOf(history[*plan.official[i]].draw) : archive[i].valueHash,
            plan.official[i]);
    for (std::size_t j = plan.appendFrom; j < plan.appendTo; ++j)
        add(valueHashOf(history[j].draw), j);
    return lines;
}

} // namespace

ImportResult importHistory(const ImportRequest& request, FileOps& ops) {
    ImportResult result;
    ImportFiles files(ops, request.archive);
    try {
        openHistory(ops, request, files);
        ArchiveDrawCollector collector(ops.resolve(request.archive), ops);
        openArchive(ops, request, files, collector);
        ArchiveWriter& writer = *files.writer;
        result.recoveredBytes = writer.recoveredBytes();
        result.recoveredCopy = writer.recoveredCopy();
        const std::vector<ArchiveDraw>& archive = collector.draws;
        result.archiveDraws = archive.size();

        const std::vector<HistoryDraw> history =
            readHistory(ops, files.history, request.history, request);
        if (!history.empty())
            result.historyLastDate = history.back().draw.date();

        Plan plan;
        plan.official.assign(archive.size(), std::nullopt);
        plan.replace.assign(archive.size(), false);
        plan.appendTo = history.size();
        const std::optional<Placement> placement =
            archive.empty() ? std::nullopt : place(archive, history);
        if (placement && request.all) {
            result.recognised = placement->matches;
            throw Failed{Outcome::AllRefused, {}};
        }
        if (!placement && !archive.empty() && !request.all)
            throw Failed{Outcome::NotFound, {}};
        if (placement && placement->places > 1)
            throw Failed{Outcome::Ambiguous, std::to_string(placement->places)};
        if (placement) {
            const std::int64_t offset = placement->offset;
            const auto size = static_cast<std::int64_t>(archive.size());
            const auto historySize = static_cast<std::int64_t>(history.size());
            std::optional<std::size_t> firstDifference;
            for (std::int64_t i = std::max<std::int64_t>(0, -offset);
                 i < size && i + offset < historySize; ++i) {
                const auto a = static_cast<std::size_t>(i);
                const auto h = static_cast<std::size_t>(i + offset);
                plan.official[a] = h;
                if (archive[a].numbers && archive[a].key == history[h].key) {
                    result.lastDate = history[h].draw.date();
                    continue;
                }
                ++result.differences;
                plan.replace[a] = true;
                if (!firstDifference)
                    firstDifference = a;
            }
            if (firstDifference) {
                result.difference = describe(ops, writer.resolvedPath(), *firstDifference,
                                             history[*plan.official[*firstDifference]]);
                if (!request.replace)
                    throw Failed{Outcome::Differs, {}};
                result.replaced = result.differences;
            }
            plan.appendFrom =
                static_cast<std::size_t>(std::clamp<std::int64_t>(size + offset, 0, historySize));
        }
        settleLeftovers(ops, files, history, result);
        const std::vector<dates::DatedDraw> dated = datesOf(collector, history, plan);
        result.dated = dated.size();
        if (plan.writesArchive()) {
            if (result.replaced > 0)
                result.replacedCopy = keepCopy(ops, writer);
            writeNewArchive(ops, files, archive, history, plan, result);
            result.outcome = Outcome::Imported;
        } else {
            result.outcome = Outcome::NothingNew;
        }
        // After the archive, under its lock: killed before, the old companion still gives the
        // draws it matches their dates, and no other.
        if (!dated.empty() || ops.exists(dates::companionPath(writer.resolvedPath())))
            result.datesUnwritten = !dates::writeCompanion(ops, writer.resolvedPath(), dated);
    } catch (const Failed& failed) {
        result.outcome = failed.outcome;
        result.detail = failed.detail;
        result.line = failed.line;
        result.draws = result.records = 0;
        result.dated = result.replaced = 0;
        // A copy of an archive that stays as it was.
        if (!result.replacedCopy.empty())
            ops.removeFile(result.replacedCopy);
        result.replacedCopy.clear();
        result.unsynced.clear();
    } catch (const Failure& failure) {
        result.outcome = Outcome::CannotOpen;
        result.detail = failure.what();
    }
    return result;
}

} // namespace archive

#include "HistoryImport.h"

#include "ArchiveReader.h"
#include "ArchiveShape.h"
#include "ArchiveWriter.h"
#include "BlockTurns.h"
#include "Dates.h"
#include "Draws.h"
#include "History.h"
#include "Number.h"
#include "Unzip.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>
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

// A wheel's numbers as a set, in two words: a bit for each number, none for a wheel not drawn
// (all five values empty). Nothing for values that are not numbers, which no draw of the
// history can be; five values with one twice are four bits, and no history's wheel either.
struct WheelSet {
    std::uint64_t low = 0, high = 0; // numbers 0 to 63, 64 to 127
    bool operator==(const WheelSet&) const = default;
};
std::optional<WheelSet> wheelSet(const std::array<std::uint8_t, kFieldsPerRecord>& numbers,
                                 const RecordNumbers& read) {
    if (read.empty)
        return WheelSet{};
    if (read.notNumbers > 0)
        return std::nullopt;
    WheelSet set;
    for (const std::uint8_t n : numbers) {
        // With no branch to guess: the bit goes to one word or the other.
        set.low |= std::uint64_t{n < 64} << (n & 63);
        set.high |= std::uint64_t{n >= 64} << (n & 63);
    }
    return set;
}

std::optional<WheelSet> wheelSet(const RecordView& record) {
    std::array<std::uint8_t, kFieldsPerRecord> numbers{};
    return wheelSet(numbers, toNumbers(record, numbers));
}

WheelSet wheelSet(const history::Draw& draw, int w) {
    if (!draw.has(w))
        return {};
    const std::array<std::uint8_t, kFieldsPerRecord>& numbers =
        draw.numbers[static_cast<std::size_t>(w)];
    return *wheelSet(numbers, RecordNumbers{0, false});
}

// A draw's ten sets in one word, the same for the archive's draw and the history's. The sets'
// two words go into two chains, joined at the end: half the wait of one chain of twenty, on the
// two threads that key every draw. Known only to this import: no file holds a key.
class DrawKey {
public:
    void add(const WheelSet& set) {
        low_ = hashWord(low_, set.low);
        high_ = hashWord(high_, set.high);
    }
    std::uint64_t key() const { return hashWord(low_, high_); }

private:
    std::uint64_t low_ = kHashSeed, high_ = ~kHashSeed;
};

std::uint64_t keyOf(const history::Draw& draw) {
    DrawKey key;
    for (int w = 0; w < kWheels; ++w)
        key.add(wheelSet(draw, w));
    return key.key();
}

// A draw of the history as the archive holds it, and the hash of its values as the companion's
// chain takes it.
struct DrawBytes {
    std::string bytes;
    std::uint64_t valueHash = 0;
};
void format(const history::Draw& draw, DrawBytes& out) {
    out.bytes.clear();
    history::appendRecordBytes(out.bytes, draw);
    dates::DrawHasher hasher;
    // Each line is the record as the writer writes it: its identity is its bytes' hash.
    for (std::size_t start = 0, end; (end = out.bytes.find('\n', start)) != std::string::npos;
         start = end + 1)
        hasher.add(
            hashBytes(kHashSeed, std::string_view(out.bytes).substr(start, end + 1 - start)));
    out.valueHash = hasher.drawHash();
}

using Progress = std::function<void(std::uint64_t, std::uint64_t)>;

// The history's bytes, from a file (read again from its start when asked) or standard input.
class HistorySource {
public:
    HistorySource(FileOps& ops, int handle, const std::string& name, const ImportRequest& request)
        : ops_(ops)
        , handle_(handle)
        , name_(name)
        , request_(request)
        , length_(name == "-" ? 0 : std::max<std::int64_t>(0, ops.size(handle))) {}
    bool rereadable() const { return name_ != "-"; }
    // Reads it all, each draw (after `since`) to `take(const history::Draw&)`, which returns
    // false to stop, and the bytes read so far, with its length, to `progress` when it is set.
    // Throws Failed for a history that cannot be read or is not one.
    template <typename Take> void read(Take&& take, const Progress& progress);

private:
    std::int64_t readRaw(char* data, std::size_t size, const Progress& progress) {
        const std::int64_t n =
            rereadable() ? ops_.readAt(handle_, at_, data, size) : ops_.read(handle_, data, size);
        if (n < 0)
            throw Failed{Outcome::HistoryUnreadable, name_ + ": cannot read: " + ops_.lastError()};
        at_ += n;
        if (progress && n > 0)
            progress(static_cast<std::uint64_t>(at_), static_cast<std::uint64_t>(length_));
        return n;
    }

    FileOps& ops_;
    int handle_;
    const std::string& name_;
    const ImportRequest& request_;
    std::int64_t length_;
    std::int64_t at_ = 0;
};

template <typename Take> void HistorySource::read(Take&& take, const Progress& progress) {
    at_ = 0;
    history::DrawParser parser(request_.since);
    bool more = true;
    const auto give = [&](const std::optional<history::Draw>& draw) {
        if (draw && more)
            more = take(*draw);
    };
    // The history as published comes as a zip of one text file: read through it, as it comes.
    std::string first;
    const auto readFile = [&](char* data, std::size_t size) -> std::int64_t {
        if (!first.empty()) {
            const std::size_t n = std::min(size, first.size());
            std::memcpy(data, first.data(), n);
            first.erase(0, n);
            return static_cast<std::int64_t>(n);
        }
        return readRaw(data, size, progress);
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
        throw Failed{Outcome::BadHistory, name_ + ": " + e.what(), 0};
    }
    try {
        std::string pending;
        std::vector<char> chunk(kChunk);
        while (more) {
            std::int64_t n = 0;
            try {
                n = zip ? zip->read(chunk.data(), chunk.size())
                        : readFile(chunk.data(), chunk.size());
            } catch (const ZipError& e) {
                throw Failed{Outcome::BadHistory, name_ + ": " + e.what(), 0};
            }
            if (n == 0)
                break;
            std::string_view data(chunk.data(), static_cast<std::size_t>(n));
            for (std::size_t lf; more && !data.empty();) {
                // Most lines many at a time; the rest, and a line across two chunks, one by one.
                if (pending.empty()) {
                    std::optional<history::Draw> finished;
                    const std::size_t taken = parser.lines(data, finished);
                    data.remove_prefix(taken);
                    give(finished);
                    if (taken > 0)
                        continue;
                }
                if ((lf = data.find('\n')) == std::string_view::npos)
                    break;
                if (pending.empty()) {
                    give(parser.line(data.substr(0, lf)));
                } else {
                    pending.append(data.substr(0, lf));
                    give(parser.line(pending));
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
        if (more && !pending.empty())
            give(parser.line(pending));
        if (more)
            give(parser.finish());
    } catch (const history::Error& e) {
        throw Failed{Outcome::BadHistory, e.what(), e.line()};
    }
}

// The history from its file, read on a thread of its own from the start, while the archive is
// opened and read, and while its draws are matched: on a machine of two cores or more, most of
// the history's reading is off the time the import takes. Its draws (keyed as the caller takes
// them) wait in a few blocks, so that reading ahead costs the same memory whatever the history's
// length: the caller takes them as the archive's draws come (peek), not only once it is open. What
// the reading reports, the bytes read and what stopped it, reaches the caller's thread where it
// came among the draws, exactly as a reading in place gives it, once read() is called. Standard
// input is read in place: an import that fails before it needs the history never waits for more of
// it.
class HistoryAhead {
public:
    HistoryAhead(HistorySource& source, const Progress& progress)
        : source_(source)
        , progress_(progress) {
        if (!source.rereadable())
            return;
        try {
            thread_ = std::thread([this] { readAhead(); });
        } catch (const std::system_error&) {
            // No thread to be had: read in place.
        }
    }
    // Stops the reading, if it still goes on, and waits for it.
    ~HistoryAhead() {
        turns_.stop();
        if (thread_.joinable())
            thread_.join();
    }
    HistoryAhead(const HistoryAhead&) = delete;
    HistoryAhead& operator=(const HistoryAhead&) = delete;

    // Whether the history is read ahead; only then may draws be looked at before read().
    bool readsAhead() const { return thread_.joinable(); }
    // The next draw, and its key, once it is read; nullptr at the history's end, or where its
    // reading failed. The same until skip() takes it.
    const history::Draw* peek(std::uint64_t& key) {
        for (;;) {
            if (block_) {
                for (; p_ < block_->progress.size() && block_->progress[p_].before <= d_; ++p_)
                    give(block_->progress[p_]);
                if (d_ < block_->draws.size()) {
                    // Keyed here, not as read: the reading of the history is what an import
                    // that finds nothing new waits on, and this thread has time to spare.
                    key = keyOf(block_->draws[d_]);
                    return &block_->draws[d_];
                }
                if (block_->last)
                    return nullptr;
            }
            block_ = &blocks_[turns_.nextFilled()];
            d_ = p_ = 0;
        }
    }
    void skip() { ++d_; }
    // Each draw not taken yet, in order, to `take(const history::Draw&, std::uint64_t key)`, as
    // HistorySource::read gives them, and the progress between them, that of the draws taken
    // before first; throws what the reading throws, where it threw it. Once only.
    template <typename Take> void read(Take&& take) {
        if (!readsAhead()) {
            source_.read(
                [&](const history::Draw& draw) {
                    take(draw, keyOf(draw));
                    return true;
                },
                progress_);
            return;
        }
        for (const Reported& held : held_)
            progress_(held.read, held.length);
        std::vector<Reported>().swap(held_);
        holding_ = false;
        std::uint64_t key = 0;
        for (const history::Draw* draw; (draw = peek(key)) != nullptr; skip())
            take(*draw, key);
        // The reading is over: the source is the caller's again.
        thread_.join();
        if (block_->error)
            std::rethrow_exception(block_->error);
    }

private:
    static constexpr std::size_t kBlockDraws = 1024;
    static constexpr std::size_t kBlocks = 8;
    struct Reported {
        std::size_t before; // the block's draws given before it
        std::uint64_t read, length;
    };
    struct Block {
        std::vector<history::Draw> draws;
        std::vector<Reported> progress;
        bool last = false;
        std::exception_ptr error; // what stopped the reading
    };

    // The next block to fill, once the caller has freed one; nullptr once it asked to stop.
    Block* freeBlock() {
        const std::optional<std::size_t> free = turns_.nextToFill();
        if (!free)
            return nullptr;
        Block& block = blocks_[*free];
        block.draws.clear();
        block.progress.clear();
        return &block;
    }
    void readAhead() {
        Block* block = freeBlock();
        if (!block)
            return;
        const Progress report = [&](std::uint64_t read, std::uint64_t length) {
            block->progress.push_back({block->draws.size(), read, length});
        };
        try {
            source_.read(
                [&](const history::Draw& draw) {
                    block->draws.push_back(draw);
                    if (block->draws.size() < kBlockDraws)
                        return true;
                    turns_.filled();
                    return (block = freeBlock()) != nullptr;
                },
                progress_ ? report : Progress());
        } catch (...) {
            if (block)
                block->error = std::current_exception();
        }
        if (!block)
            return;
        block->last = true;
        turns_.filled();
    }

    // The progress of the draws taken before read() waits for it: until then the caller only
    // looks at the history, as a reading in place would not have begun.
    void give(const Reported& reported) {
        if (!progress_)
            return;
        if (holding_)
            held_.push_back(reported);
        else
            progress_(reported.read, reported.length);
    }

    HistorySource& source_;
    const Progress& progress_;
    std::vector<Block> blocks_ = std::vector<Block>(kBlocks);
    BlockTurns turns_{kBlocks};
    std::thread thread_;
    // The caller's: the block it takes draws from, its next draw and its next progress.
    const Block* block_ = nullptr;
    std::size_t d_ = 0, p_ = 0;
    bool holding_ = true;
    std::vector<Reported> held_;
};

// The history's draws as standard input gave them, kept for a second reading since it cannot be
// read again: a few bytes a draw, the latest in memory up to a bound and the others in a scratch
// file that the system deletes, so that a history of any length costs the same memory. Killed at
// any moment, nothing of it stays behind, and the archive has not been touched by it.
class KeptDraws {
public:
    explicit KeptDraws(FileOps& ops)
        : ops_(ops) {}
    KeptDraws(const KeptDraws&) = delete;
    KeptDraws& operator=(const KeptDraws&) = delete;
    ~KeptDraws() { clear(); }
    void add(const history::Draw& draw) {
        if (memory_.size() + kDrawBytes > kMemoryBytes)
            spill();
        const std::size_t at = memory_.size();
        memory_.resize(at + kDrawBytes);
        encode(draw, memory_.data() + at);
    }
    // Each in order to `take(const history::Draw&)`, which returns false to stop; once every
    // draw has been added (the scratch file is written, then only read). Throws Failed when it
    // cannot be read back.
    template <typename Take> void forEach(Take&& take) {
        std::string chunk(static_cast<std::size_t>(std::min<std::uint64_t>(spilled_, kMemoryBytes)),
                          '\0');
        for (std::uint64_t at = 0; at < spilled_;) {
            const auto want =
                static_cast<std::size_t>(std::min<std::uint64_t>(spilled_ - at, chunk.size()));
            for (std::size_t got = 0; got < want;) {
                const std::int64_t n = ops_.readAt(file_, static_cast<std::int64_t>(at + got),
                                                   chunk.data() + got, want - got);
                if (n <= 0)
                    throw failure("cannot be read back from a temporary file: " +
                                  (n < 0 ? ops_.lastError() : std::string("it ended early")));
                got += static_cast<std::size_t>(n);
            }
            for (std::size_t p = 0; p < want; p += kDrawBytes)
                if (!take(decode(chunk.data() + p)))
                    return;
            at += want;
        }
        for (std::size_t p = 0; p < memory_.size(); p += kDrawBytes)
            if (!take(decode(memory_.data() + p)))
                return;
    }
    void clear() {
        std::string().swap(memory_);
        if (file_ >= 0)
            ops_.close(file_);
        file_ = -1;
        spilled_ = 0;
    }

private:
    // The day, the wheels drawn, their numbers and the national wheel's.
    static constexpr std::size_t kDrawBytes = 4 + 2 + kWheels * kFieldsPerRecord + kFieldsPerRecord;
    static constexpr std::size_t kMemoryBytes = 4096 * kDrawBytes;

    static void encode(const history::Draw& draw, char* out) {
        for (int b = 0; b < 4; ++b)
            *out++ = static_cast<char>(draw.day.ymd >> (8 * b));
        *out++ = static_cast<char>(draw.wheels);
        *out++ = static_cast<char>(draw.wheels >> 8);
        for (const auto& wheel : draw.numbers)
            out = std::copy(wheel.begin(), wheel.end(), out);
        std::copy(draw.national.begin(), draw.national.end(), out);
    }
    static history::Draw decode(const char* in) {
        const auto byte = [&in] { return static_cast<std::uint8_t>(*in++); };
        history::Draw draw;
        for (int b = 0; b < 4; ++b)
            draw.day.ymd |= std::uint32_t{byte()} << (8 * b);
        draw.wheels = byte();
        draw.wheels = static_cast<std::uint16_t>(draw.wheels | byte() << 8);
        for (auto& wheel : draw.numbers)
            for (std::uint8_t& n : wheel)
                n = byte();
        for (std::uint8_t& n : draw.national)
            n = byte();
        return draw;
    }
    Failed failure(const std::string& what) const {
        return Failed{Outcome::HistoryUnreadable,
                      "standard input: too long to keep in memory, and " + what};
    }
    // The draws in memory, to the end of the scratch file, made on the first call. Where no
    // scratch file can be made or written, the draws stay in memory, as many as come: an import
    // that needs more memory beats one refused for a full or missing temporary folder. What was
    // written before stays good: the file is read only up to `spilled_`.
    void spill() {
        if (inMemory_)
            return;
        if (file_ < 0)
            file_ = ops_.createScratch();
        if (file_ < 0 || !writeAll(ops_, file_, memory_.data(), memory_.size())) {
            inMemory_ = true;
            return;
        }
        spilled_ += memory_.size();
        memory_.clear();
    }

    FileOps& ops_;
    std::string memory_;
    int file_ = -1;
    std::uint64_t spilled_ = 0; // bytes in the file
    bool inMemory_ = false;     // no more to the file
};

// The archive's whole draws, as the import matches them, gathered as opening reads the archive:
// a few bytes a draw.
class ArchiveDraws {
public:
    // The dates the archive's companion gives its draws now, kept for those the history does not
    // give: an older history takes none away.
    ArchiveDraws(const std::string& resolvedArchive, FileOps& ops)
        : known(resolvedArchive, ops) {}
    // The reading's hash of the draw's records serves the companion's chain and the new one's.
    void add(const stats::ReadDraw& read) {
        known.addDraw(read.hash);
        DrawKey key;
        bool lotto = true;
        for (int w = 0; w < kWheels; ++w) {
            const auto at = static_cast<std::size_t>(w);
            const bool empty = (read.draw.counted >> w & 1u) == 0;
            const std::optional<WheelSet> set =
                wheelSet(read.draw.numbers[at], RecordNumbers{read.draw.notNumbers[at], empty});
            lotto = lotto && set.has_value();
            key.add(set.value_or(WheelSet{}));
        }
        keys.push_back(key.key());
        hashes.push_back(read.hash);
        numbers.push_back(lotto);
    }
    // Only the first `draws` count.
    void keep(std::size_t draws) {
        keys.resize(std::min(keys.size(), draws));
        hashes.resize(keys.size());
        numbers.resize(keys.size());
    }
    std::size_t size() const { return keys.size(); }
    // Whether draw i is the history's draw of that key.
    bool is(std::size_t i, std::uint64_t key) const { return numbers[i] && keys[i] == key; }

    std::vector<std::uint64_t> keys;   // its numbers, as for the history's
    std::vector<std::uint64_t> hashes; // its values as read, for the companion's chain
    std::vector<bool> numbers;         // every value of it a lotto number, or empty wheels
    dates::DrawDates known;
};

// The archive's draws by their key, for the history's draws to find theirs: a table of
// positions, open addressed.
class KeyIndex {
public:
    explicit KeyIndex(const ArchiveDraws& archive)
        : archive_(archive) {
        std::size_t capacity = 16;
        while (capacity < 2 * archive.size())
            capacity *= 2;
        slots_.assign(capacity, 0);
        mask_ = capacity - 1;
        for (std::size_t i = 0; i < archive.size(); ++i) {
            if (!archive.numbers[i])
                continue; // never the history's
            std::size_t at = start(archive.keys[i]);
            while (slots_[at] != 0)
                at = (at + 1) & mask_;
            slots_[at] = static_cast<std::uint32_t>(i + 1);
        }
    }
    // Each archive draw of that key.
    template <typename Visit> void forEach(std::uint64_t key, Visit&& visit) const {
        for (std::size_t at = start(key); slots_[at] != 0; at = (at + 1) & mask_)
            if (archive_.keys[slots_[at] - 1] == key)
                visit(static_cast<std::size_t>(slots_[at] - 1));
    }

private:
    std::size_t start(std::uint64_t key) const {
        return static_cast<std::size_t>((key * 0x9e3779b97f4a7c15ull) >> 20) & mask_;
    }
    const ArchiveDraws& archive_;
    std::vector<std::uint32_t> slots_; // archive draw + 1, 0 for none
    std::size_t mask_ = 0;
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
std::optional<Placement> place(const std::unordered_map<std::int64_t, std::uint64_t>& votes) {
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

// `drawAdded` is called after each of the archive's draws is added to `archive`.
void openArchive(FileOps& ops, const ImportRequest& request, ImportFiles& files,
                 ArchiveDraws& archive, const std::function<void()>& drawAdded) {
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
                             ArchiveWriter::Unproven::Refuse, [&](const stats::ReadDraw& draw) {
                                 archive.add(draw);
                                 drawAdded();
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
    archive.keep(static_cast<std::size_t>(files.writer->shape().draws()));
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

// What an earlier import left beside the archive when it was killed: the archive's bytes, then
// draws of a history, the last perhaps cut short where it stopped writing. It goes only when
// every draw past the archive's bytes is one of this history's, as the history's reading finds
// them; a few bytes a draw of it are kept meanwhile, and its bytes read again to make sure.
class Leftover {
public:
    Leftover(FileOps& ops, std::string path, const ArchiveWriter& writer)
        : ops_(ops)
        , path_(std::move(path)) {
        std::int64_t size = -1;
        if (const int handle = ops.openForRead(path_); handle >= 0) {
            size = ops.size(handle);
            ops.close(handle);
        }
        const std::int64_t common = std::min(size, writer.startSize());
        onlyOurs_ = size >= 0 && samePrefix(ops, path_, writer.resolvedPath(), common);
        if (onlyOurs_ && size > writer.startSize()) {
            handle_ = ops.openForRead(path_);
            collectDraws(writer.startSize());
        }
    }
    Leftover(Leftover&& other) noexcept
        : ops_(other.ops_)
        , path_(std::move(other.path_))
        , onlyOurs_(other.onlyOurs_)
        , handle_(std::exchange(other.handle_, -1))
        , draws_(std::move(other.draws_))
        , missing_(other.missing_)
        , cutShort_(std::move(other.cutShort_))
        , cutShortFound_(other.cutShortFound_) {}
    Leftover(const Leftover&) = delete;
    Leftover& operator=(const Leftover&) = delete;
    Leftover& operator=(Leftover&&) = delete;
    ~Leftover() { close(); }
    // Done with its bytes: it may be removed or moved now.
    void close() {
        if (handle_ >= 0)
            ops_.close(handle_);
        handle_ = -1;
    }
    const std::string& path() const { return path_; }
    // Each draw of the history, as the archive would hold it.
    void see(const std::string& bytes) {
        const auto [from, to] = draws_.equal_range(hashBytes(kHashSeed, bytes));
        for (auto at = from; at != to; ++at)
            if (!at->second.found && at->second.length == bytes.size() &&
                bytesAt(at->second.offset, at->second.length) == bytes) {
                at->second.found = true;
                --missing_;
            }
        if (!cutShort_.empty() && !cutShortFound_ &&
            bytes.compare(0, cutShort_.size(), cutShort_) == 0)
            cutShortFound_ = true;
    }
    // Once the whole history has been seen.
    bool holdsNothingNew() const {
        return onlyOurs_ && missing_ == 0 && (cutShort_.empty() || cutShortFound_);
    }

private:
    struct Draw {
        std::int64_t offset = 0;
        std::size_t length = 0;
        bool found = false;
    };
    void collectDraws(std::int64_t from) {
        const int handle = handle_;
        std::string pending;
        std::vector<char> chunk(kChunk);
        std::int64_t pendingAt = from; // the offset of pending[0]
        int lines = 0;
        std::size_t scanned = 0;
        for (std::int64_t at = from, n = 1; onlyOurs_ && n > 0; at += n) {
            n = handle < 0 ? -1 : ops_.readAt(handle, at, chunk.data(), chunk.size());
            if (n < 0)
                onlyOurs_ = false;
            pending.append(chunk.data(), static_cast<std::size_t>(std::max<std::int64_t>(n, 0)));
            // Each tenth line end closes a draw.
            for (std::size_t lf; (lf = pending.find('\n', scanned)) != std::string::npos;) {
                scanned = lf + 1;
                if (++lines < kRecordsPerDraw)
                    continue;
                const std::string_view draw(pending.data(), lf + 1);
                draws_.emplace(hashBytes(kHashSeed, draw), Draw{pendingAt, draw.size(), false});
                ++missing_;
                pendingAt += static_cast<std::int64_t>(lf + 1);
                pending.erase(0, lf + 1);
                scanned = 0;
                lines = 0;
            }
            // No draw the import writes is this long.
            if (pending.size() > kChunk)
                onlyOurs_ = false;
        }
        cutShort_ = pending;
    }
    std::string bytesAt(std::int64_t offset, std::size_t length) {
        std::string bytes(length, '\0');
        const std::int64_t n =
            handle_ < 0 ? -1 : ops_.readAt(handle_, offset, bytes.data(), length);
        return n == static_cast<std::int64_t>(length) ? bytes : std::string();
    }

    FileOps& ops_;
    std::string path_;
    bool onlyOurs_ = false;
    int handle_ = -1;
    std::unordered_multimap<std::uint64_t, Draw> draws_;
    std::size_t missing_ = 0;
    std::string cutShort_;
    bool cutShortFound_ = false;
};

// Removes a leftover that holds nothing new, and moves any other aside: it may be the only copy
// of something.
void settle(FileOps& ops, const ArchiveWriter& writer, const Leftover& leftover,
            ImportResult& result) {
    if (leftover.holdsNothingNew() && ops.removeFile(leftover.path()))
        return;
    const std::optional<std::string> kept =
        moveBeside(ops, leftover.path(), writer.resolvedPath(), ".importing-kept-");
    if (!kept)
        throw Failed{Outcome::CannotWrite,
                     leftover.path() + ", left by an earlier import, may hold draws that " +
                         writer.name() + " lacks, and cannot be moved aside: " + ops.lastError()};
    result.keptLeftovers.push_back(*kept);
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
                    const history::Draw& official) {
    Difference difference;
    difference.draw = draw + 1;
    difference.date = official.date();
    ArchiveReader reader(path, ArchiveReader::kDefaultBufferSize, ops);
    for (std::uint64_t r = 0; r < static_cast<std::uint64_t>(draw) * kRecordsPerDraw; ++r)
        reader.readRecordView();
    for (int w = 0; w < kWheels; ++w) {
        const RecordView& record = reader.readRecordView();
        if (wheelSet(record) == wheelSet(official, w))
            continue;
        difference.wheel = w;
        for (const std::string_view value : record) {
            if (!difference.archive.empty())
                difference.archive += ' ';
            difference.archive += value;
        }
        difference.history =
            official.has(w) ? numbersText(official.numbers[static_cast<std::size_t>(w)]) : "";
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

// What the import makes of the archive, once its place along the history is known: archive
// draw i is the history's draw i + offset where that is one; those that differ are replaced by
// it when asked; the history's draws from `appendFrom` follow the archive's last.
struct Plan {
    bool placed = false; // some of the archive's draws are the history's
    std::int64_t offset = 0;
    std::vector<bool> replace;  // per archive draw; empty for none
    std::size_t appendFrom = 0; // the history's draws from this one on are appended
    bool replaces(std::size_t i) const { return !replace.empty() && replace[i]; }
    bool replacesAny() const {
        return std::find(replace.begin(), replace.end(), true) != replace.end();
    }
};

// The companion's length for these lines, as formatCompanion writes them: the draw's number, a
// tab, its date, a tab, "-" or the national numbers, a tab, the check's 16 digits, a line end.
std::uint64_t lineLength(std::uint64_t draw, const dates::National& national) {
    std::uint64_t digits = 1;
    for (std::uint64_t rest = draw; rest >= 10; rest /= 10)
        ++digits;
    std::uint64_t length = digits + 1 + 10 + 1 + 1 + 1 + 16 + 1;
    if (dates::hasNational(national)) {
        length += 4 - 1; // the blanks between, less the "-"
        for (const std::uint8_t n : national)
            length += n >= 10 ? 2 : 1;
    }
    return length;
}

// The new archive beside the old one, and its companion, made as the history's draws come, in
// order: the old archive's draws (the history's for those it replaces), then the new draws; then
// put in the old one's place, and the companion after it. The new file is made only once a draw
// changes the archive, and the companion is written only when it says something new.
class NewArchive {
public:
    NewArchive(FileOps& ops, ImportFiles& files, const ArchiveDraws& archive, const Plan& plan,
               ImportResult& result)
        : ops_(ops)
        , files_(files)
        , writer_(*files.writer)
        , archive_(archive)
        , plan_(plan)
        , result_(result)
        , temporary_(importingPath(writer_.resolvedPath())) {
        if (plan_.replacesAny())
            start();
        // The archive's draws that no draw of the history stands for, before its first.
        while (next_ < archive_.size() &&
               (!plan_.placed || static_cast<std::int64_t>(next_) + plan_.offset < 0))
            keepArchiveDraw();
    }
    ~NewArchive() {
        if (old_ >= 0)
            ops_.close(old_);
    }
    // The history's draw `j`, every one in order.
    void take(std::size_t j, const history::Draw& draw) {
        const std::int64_t a = static_cast<std::int64_t>(j) - plan_.offset;
        if (plan_.placed && a >= 0 && a < static_cast<std::int64_t>(archive_.size())) {
            const auto i = static_cast<std::size_t>(a);
            takeOfficial(draw, archive_.is(i, keyOf(draw)));
        } else if (j >= plan_.appendFrom) {
            format(draw, bytes_);
            if (started())
                copyUpTo(next_); // the archive's draws first, all of them by now
            write(bytes_.bytes);
            dateDraw(bytes_.valueHash, draw.day, draw.national);
            result_.draws++;
            result_.records += kRecordsPerDraw;
        }
    }
    // The archive's next draw at its place in the history, which gives its date (and, when asked,
    // its values); `matches` when it is the history's draw there.
    void takeOfficial(const history::Draw& official, bool matches) {
        const std::size_t i = next_++;
        if (matches)
            lastMatched_ = official.day;
        if (!plan_.replaces(i)) {
            dateDraw(archive_.hashes[i], official.day, official.national);
            return;
        }
        copyUpTo(i);
        copied_ = i + 1; // the archive's own draw i is not copied
        format(official, bytes_);
        write(bytes_.bytes);
        changed_ = true;
        dateDraw(bytes_.valueHash, official.day, official.national);
    }
    // The archive's draws past the history's last, then the new archive in place.
    void finish() {
        while (next_ < archive_.size())
            keepArchiveDraw();
        if (!started())
            return;
        copyUpTo(archive_.size());
        flush();
        ops_.close(old_);
        old_ = -1;
        putInPlace();
    }
    bool started() const { return files_.target >= 0 || !files_.temporary.empty(); }
    std::optional<dates::Day> lastMatched() const { return lastMatched_; }
    std::uint64_t dated() const { return dated_; }
    // Writes the companion after the archive, under its lock: killed before, the old companion
    // still gives the draws it matches their dates, and no other. Nothing to write when the old
    // one holds every line already, and no other.
    bool placeCompanion() {
        if (!companion_) {
            const int handle = ops_.openForRead(dates::companionPath(writer_.resolvedPath()));
            const std::int64_t size = handle < 0 ? -1 : ops_.size(handle);
            if (handle >= 0)
                ops_.close(handle);
            const std::uint64_t header = dates::formatCompanion({}).size();
            if (dated_ == archive_.known.dated() &&
                size == static_cast<std::int64_t>(header + sameLength_))
                return true;
            if (dated_ == 0 && size < 0)
                return true; // no companion, and none needed
            replayKnownLines(draw_ + 1);
        }
        return companion_->putInPlace();
    }

private:
    Failed cannot(const std::string& what) const {
        return Failed{Outcome::CannotWrite, temporary_ + ": " + what + ": " + ops_.lastError()};
    }
    // The new file beside the old one, and the old one to copy from: all of it now, or, when
    // some of its draws are replaced, a run of draws at a time, found by reading it again.
    void start() {
        files_.target = ops_.createNew(temporary_);
        if (files_.target < 0)
            throw cannot("cannot create");
        files_.temporary = temporary_;
        old_ = ops_.openForRead(writer_.resolvedPath());
        if (old_ < 0)
            throw Failed{Outcome::CannotOpen,
                         writer_.name() + ": cannot read: " + ops_.lastError()};
        if (plan_.replacesAny()) {
            ArchiveReader reader(writer_.resolvedPath(), ArchiveReader::kDefaultBufferSize, ops_);
            std::array<std::uint8_t, kFieldsPerRecord> numbers{};
            for (std::uint64_t r = 1; ends_.size() < archive_.size(); ++r) {
                reader.readRecordNumbers(numbers);
                if (r % kRecordsPerDraw == 0)
                    ends_.push_back(reader.offset());
            }
            const auto first = static_cast<std::size_t>(
                std::find(plan_.replace.begin(), plan_.replace.end(), true) -
                plan_.replace.begin());
            files_.copiedPrefix = endOf(first);
        } else {
            files_.copiedPrefix = writer_.startSize();
            if (!copyRange(ops_, old_, files_.target, 0, files_.copiedPrefix, chunk_))
                throw cannot("cannot write");
            copied_ = archive_.size();
        }
    }
    std::int64_t endOf(std::size_t draws) const {
        return draws == 0 ? 0 : static_cast<std::int64_t>(ends_[draws - 1]);
    }
    // The old archive's draws not yet copied, up to `draws`.
    void copyUpTo(std::size_t draws) {
        if (copied_ >= draws)
            return;
        flush();
        const std::int64_t from = endOf(copied_);
        if (!copyRange(ops_, old_, files_.target, from, endOf(draws) - from, chunk_))
            throw cannot("cannot write");
        copied_ = draws;
    }
    void keepArchiveDraw() {
        const std::size_t i = next_++;
        const std::uint64_t d = draw_ + 1;
        const std::optional<dates::Day> day = archive_.known.day(d);
        dateDraw(archive_.hashes[i], day.value_or(dates::Day{}),
                 archive_.known.national(d).value_or(dates::National{}));
    }
    void write(const std::string& bytes) {
        if (!started())
            start();
        changed_ = true;
        buffer_ += bytes;
        if (buffer_.size() >= kChunk)
            flush();
    }
    void flush() {
        if (buffer_.empty())
            return;
        if (!writeAll(ops_, files_.target, buffer_.data(), buffer_.size()))
            throw cannot("cannot write");
        buffer_.clear();
    }
    // The new archive's next draw, and its line in the companion when it has a date (ymd 0 for
    // none). While every line is one the old companion holds, nothing is written: once one
    // differs, those before it are written again from the old one's dates.
    void dateDraw(std::uint64_t valueHash, const dates::Day& day, const dates::National& national) {
        chain_ = dates::chainAfter(chain_, valueHash);
        ++draw_;
        if (day.ymd == 0)
            return;
        ++dated_;
        if (!companion_) {
            if (!changed_ && archive_.known.day(draw_) == day &&
                archive_.known.national(draw_).value_or(dates::National{}) == national) {
                sameLength_ += lineLength(draw_, national);
                return;
            }
            replayKnownLines(draw_);
        }
        companion_->add({draw_, chain_, day, national});
    }
    // The companion begun, with the lines of the draws before `draw` as the old one dates them:
    // the archive's own draws, unchanged, in order.
    void replayKnownLines(std::uint64_t draw) {
        companion_.emplace(ops_, writer_.resolvedPath());
        std::uint64_t chain = dates::kChainStart;
        for (std::uint64_t d = 1; d < draw; ++d) {
            chain = dates::chainAfter(chain, archive_.hashes[static_cast<std::size_t>(d - 1)]);
            if (const std::optional<dates::Day> day = archive_.known.day(d))
                companion_->add(
                    {d, chain, *day, archive_.known.national(d).value_or(dates::National{})});
        }
    }
    void putInPlace();

    FileOps& ops_;
    ImportFiles& files_;
    ArchiveWriter& writer_;
    const ArchiveDraws& archive_;
    const Plan& plan_;
    ImportResult& result_;
    const std::string temporary_;
    int old_ = -1;
    std::vector<char> chunk_ = std::vector<char>(kChunk);
    std::vector<std::uint64_t> ends_; // of the old archive's draws, when some are replaced
    std::size_t next_ = 0;            // the archive's next draw to take
    std::size_t copied_ = 0;          // its draws copied, or passed over, so far
    std::string buffer_;
    DrawBytes bytes_;
    bool changed_ = false; // a draw replaced or appended so far
    std::optional<dates::Day> lastMatched_;
    std::optional<dates::CompanionWriter> companion_;
    std::uint64_t sameLength_ = 0; // of the lines not written, the old companion's own
    std::uint64_t chain_ = dates::kChainStart;
    std::uint64_t draw_ = 0;
    std::uint64_t dated_ = 0;
};

void NewArchive::putInPlace() {
    ArchiveWriter& writer = writer_;
    ImportFiles& files = files_;
    FileOps& ops = ops_;
    const std::string& temporary = temporary_;
    // The archive stays its user's file: its rights, and its owner where the system lets us.
    result_.ownerChanged = !ops.copyOwner(writer.handle(), files.target);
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
        result_.unsynced = ops.lastError();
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
        HistorySource source(ops, files.history, request.history, request);
        HistoryAhead ahead(source, request.progress);
        ArchiveDraws archive(ops.resolve(request.archive), ops);
        DrawBytes bytes;
        // The history's draws so far, and the dates and national numbers of those that are the
        // archive's own at their place, every one of them so far.
        std::size_t historyDraws = 0;
        std::optional<dates::Day> historyLast;
        std::vector<dates::Day> officialDays;
        std::vector<dates::National> officialNationals;
        // While the archive is read, the history read ahead is matched to it as both come, as
        // long as the archive is its beginning: most often all along, and then the history's
        // reading never waits for the archive's. Only looked at: the progress, and what stopped
        // the reading, wait for the archive to be open, as a reading after it would.
        bool matching = ahead.readsAhead();
        openArchive(ops, request, files, archive, [&] {
            std::uint64_t key = 0;
            const history::Draw* const draw = matching ? ahead.peek(key) : nullptr;
            if (!draw || !archive.is(historyDraws, key)) {
                matching = false;
                return;
            }
            ahead.skip();
            ++historyDraws;
            historyLast = draw->day;
            officialDays.push_back(draw->day);
            officialNationals.push_back(draw->national);
        });
        ArchiveWriter& writer = *files.writer;
        result.recoveredBytes = writer.recoveredBytes();
        result.recoveredCopy = writer.recoveredCopy();
        result.archiveDraws = archive.size();
        const std::size_t size = archive.size();

        std::vector<Leftover> leftovers;
        for (const std::string& path :
             {importingPath(writer.resolvedPath()), finishedImportPath(writer.resolvedPath())})
            if (ops.exists(path))
                leftovers.emplace_back(ops, path, writer);
        // What an earlier import left sees every draw of the history: those matched already, read
        // again from the file.
        if (!leftovers.empty() && historyDraws > 0) {
            HistorySource again(ops, files.history, request.history, request);
            std::size_t seen = 0;
            try {
                again.read(
                    [&](const history::Draw& draw) {
                        format(draw, bytes);
                        for (Leftover& leftover : leftovers)
                            leftover.see(bytes.bytes);
                        return ++seen < historyDraws;
                    },
                    Progress());
            } catch (const Failed&) {
                // The reading ahead meets it too, and says it where it comes.
            }
        }

        // The history is read once, as it comes (but for a leftover's sake, above). Most often
        // the archive is its beginning, every draw at its place: then that is where the archive
        // lies whatever follows (no other place can hold more of its draws), and the history's
        // later draws go to the new archive as they are read. Otherwise where it lies is known
        // only once the whole history is read, and it is read again: from its file, or as it was
        // kept, from standard input.
        // Where the archive lies is only asked once it turns out not to begin the history: then
        // the votes of the draws read so far, each the archive's own draw at its place, are
        // counted from the archive's keys, and each later draw's as it comes.
        std::optional<KeyIndex> index;
        std::unordered_map<std::int64_t, std::uint64_t> votes;
        const auto vote = [&](std::size_t j, std::uint64_t key) {
            index->forEach(key, [&](std::size_t i) {
                ++votes[static_cast<std::int64_t>(j) - static_cast<std::int64_t>(i)];
            });
        };
        bool begins = size > 0; // every archive draw so far the history's at its place
        KeptDraws kept(ops);
        const bool keep = !source.rereadable();
        // Streamed only when nothing stands in the way: no leftover to settle first, no --all to
        // refuse.
        const bool mayStream = leftovers.empty() && !(request.all && size > 0);
        Plan plan;
        std::optional<NewArchive> made;
        // From the archive's draws dated by the history's first `count`.
        const auto startStreaming = [&](std::size_t count) {
            plan.placed = size > 0;
            plan.appendFrom = size;
            made.emplace(ops, files, archive, plan, result);
            history::Draw official;
            for (std::size_t a = 0; a < count; ++a) {
                official.day = officialDays[a];
                official.national = officialNationals[a];
                made->takeOfficial(official, true);
            }
            std::vector<dates::Day>().swap(officialDays);
            std::vector<dates::National>().swap(officialNationals);
            kept.clear();
        };
        if (size == 0 && mayStream)
            startStreaming(0);
        // Every draw of the archive matched as it was read.
        if (size > 0 && historyDraws == size && mayStream)
            startStreaming(size);
        ahead.read([&](const history::Draw& draw, std::uint64_t key) {
            const std::size_t j = historyDraws++;
            historyLast = draw.day;
            if (made) {
                made->take(j, draw);
                return;
            }
            for (Leftover& leftover : leftovers) {
                format(draw, bytes);
                leftover.see(bytes.bytes);
            }
            if (keep)
                kept.add(draw);
            if (begins) {
                // Past the archive's last draw, it still begins the history.
                if (j >= size)
                    return;
                if (archive.is(j, key)) {
                    officialDays.push_back(draw.day);
                    officialNationals.push_back(draw.national);
                    if (j + 1 == size && mayStream)
                        startStreaming(size);
                    return;
                }
                begins = false;
                std::vector<dates::Day>().swap(officialDays);
                std::vector<dates::National>().swap(officialNationals);
                index.emplace(archive);
                for (std::size_t m = 0; m < j; ++m)
                    vote(m, archive.keys[m]);
            }
            if (index)
                vote(j, key);
        });
        if (historyLast)
            result.historyLastDate = historyLast->text();
        // An archive that begins the history and goes further: nothing to read again.
        if (!made && begins && historyDraws > 0 && mayStream)
            startStreaming(historyDraws);

        std::optional<Placement> placement;
        if (begins && historyDraws > 0)
            placement = Placement{0, std::min<std::uint64_t>(size, historyDraws), 1};
        else if (size > 0)
            placement = place(votes);
        if (placement && request.all) {
            result.recognised = placement->matches;
            throw Failed{Outcome::AllRefused, {}};
        }
        if (!placement && size > 0 && !request.all)
            throw Failed{Outcome::NotFound, {}};
        if (placement && placement->places > 1)
            throw Failed{Outcome::Ambiguous, std::to_string(placement->places)};

        if (!made) {
            const auto historySize = static_cast<std::int64_t>(historyDraws);
            const auto archiveSize = static_cast<std::int64_t>(size);
            plan.placed = placement.has_value();
            plan.offset = placement ? placement->offset : 0;
            plan.appendFrom = static_cast<std::size_t>(
                placement ? std::clamp<std::int64_t>(archiveSize + plan.offset, 0, historySize)
                          : 0);
            // At a place the history has, every draw but those counted there differs.
            if (placement) {
                const std::int64_t from = std::max<std::int64_t>(0, -plan.offset);
                const std::int64_t to = std::min(archiveSize, historySize - plan.offset);
                result.differences =
                    static_cast<std::uint64_t>(std::max<std::int64_t>(0, to - from)) -
                    placement->matches;
            }
            const auto readAgain = [&](auto&& take) {
                std::size_t j = 0;
                if (keep) {
                    kept.forEach([&](const history::Draw& draw) { return take(j++, draw); });
                } else {
                    source.read([&](const history::Draw& draw) { return take(j++, draw); },
                                Progress());
                }
            };
            if (result.differences > 0) {
                plan.replace.assign(size, false);
                bool described = false;
                readAgain([&](std::size_t j, const history::Draw& draw) {
                    const std::int64_t a = static_cast<std::int64_t>(j) - plan.offset;
                    if (a < 0 || a >= archiveSize ||
                        archive.is(static_cast<std::size_t>(a), keyOf(draw)))
                        return true;
                    plan.replace[static_cast<std::size_t>(a)] = true;
                    if (!described) {
                        result.difference =
                            describe(ops, writer.resolvedPath(), static_cast<std::size_t>(a), draw);
                        described = true;
                    }
                    // Without replacing, the first is all that is said.
                    return request.replace;
                });
                if (!request.replace)
                    throw Failed{Outcome::Differs, {}};
                result.replaced = result.differences;
            }
            for (Leftover& leftover : leftovers) {
                leftover.close();
                settle(ops, writer, leftover, result);
            }
            if (result.replaced > 0)
                result.replacedCopy = keepCopy(ops, writer);
            made.emplace(ops, files, archive, plan, result);
            readAgain([&](std::size_t j, const history::Draw& draw) {
                made->take(j, draw);
                return true;
            });
        }
        made->finish();
        if (const std::optional<dates::Day> last = made->lastMatched())
            result.lastDate = last->text();
        result.outcome = made->started() ? Outcome::Imported : Outcome::NothingNew;
        result.dated = made->dated();
        result.datesUnwritten = !made->placeCompanion();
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

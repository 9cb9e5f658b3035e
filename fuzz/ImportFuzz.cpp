// The import against a plain model of its rules. The input picks a small history (draws named by
// letters, repeats allowed) and an archive made of its draws, typed as they were drawn, in
// another order with leading zeros, or with a typo, among typed draws of its own and empty ones;
// and whether every draw, or the history's in place of those that differ, is asked for. The
// import's outcome, the archive it leaves and the dates its companion gives must be the model's.
#include "ArchiveReader.h"
#include "Dates.h"
#include "HistoryImport.h"
#include "Record.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Outcome = archive::ImportResult::Outcome;
using Numbers = std::array<std::array<int, 5>, 10>; // a draw as drawn, wheel by wheel

// The history's draw of a letter: numbers up to 89, so that 90 marks what is no draw of it.
Numbers drawOf(int letter) {
    Numbers n{};
    for (int w = 0; w < 10; ++w)
        for (int p = 0; p < 5; ++p)
            n[static_cast<std::size_t>(w)][static_cast<std::size_t>(p)] = 1 + (letter + 7 * w + 13 * p) % 89;
    return n;
}

std::string dateOf(std::size_t j) {
    char text[16];
    std::snprintf(text, sizeof text, "2020/%02zu/%02zu", 1 + j / 28, 1 + j % 28);
    return text;
}

// One of the archive's draws: its records, and the set of numbers per wheel the import should
// see in it (nothing for one with a value that is not a number).
struct ArchiveDraw {
    std::vector<archive::Record> records;
    std::optional<Numbers> sets;
};

Numbers sorted(Numbers n) {
    for (auto& wheel : n)
        std::sort(wheel.begin(), wheel.end());
    return n;
}

ArchiveDraw typed(const Numbers& n, bool reversed) {
    ArchiveDraw d;
    for (const auto& wheel : n) {
        archive::Record r;
        for (int p = 0; p < 5; ++p) {
            const int v = wheel[static_cast<std::size_t>(reversed ? 4 - p : p)];
            char text[8];
            std::snprintf(text, sizeof text, reversed ? "%02d" : "%d", v);
            r[p] = text;
        }
        d.records.push_back(r);
    }
    d.sets = sorted(n);
    return d;
}

struct Model {
    Outcome outcome = Outcome::NotFound;
    std::vector<std::optional<Numbers>> after; // the archive's draws as sets, or nothing
    std::vector<std::string> dates;           // per draw, empty for none
};

// The rules, written out plainly.
Model model(const std::vector<ArchiveDraw>& archive, const std::vector<int>& history, bool all,
            bool replace) {
    Model m;
    const auto A = static_cast<long>(archive.size()), H = static_cast<long>(history.size());
    std::vector<Numbers> h;
    for (const int letter : history)
        h.push_back(sorted(drawOf(letter)));
    const auto equal = [&](long i, long j) {
        return archive[static_cast<std::size_t>(i)].sets &&
               *archive[static_cast<std::size_t>(i)].sets == h[static_cast<std::size_t>(j)];
    };
    long best = 0;
    std::vector<long> offsets;
    for (long d = -A; d <= H; ++d) {
        long votes = 0;
        for (long i = 0; i < A; ++i)
            votes += i + d >= 0 && i + d < H && equal(i, i + d);
        if (votes > best) {
            best = votes;
            offsets.clear();
        }
        if (votes == best && votes > 0)
            offsets.push_back(d);
    }
    for (const ArchiveDraw& d : archive)
        m.after.push_back(d.sets);
    m.dates.assign(archive.size(), "");
    long offset = 0, appendFrom = 0;
    if (A > 0 && best == 0 && !all)
        return m;
    if (best > 0 && all) {
        m.outcome = Outcome::AllRefused;
        return m;
    }
    if (best > 0) {
        if (offsets.size() > 1 && std::find(offsets.begin(), offsets.end(), 0) == offsets.end()) {
            m.outcome = Outcome::Ambiguous;
            return m;
        }
        offset = offsets.size() == 1 ? offsets.front() : 0;
        bool differs = false;
        for (long i = std::max(0L, -offset); i < A && i + offset < H; ++i) {
            if (!equal(i, i + offset)) {
                differs = true;
                m.after[static_cast<std::size_t>(i)] = h[static_cast<std::size_t>(i + offset)];
            }
            m.dates[static_cast<std::size_t>(i)] = dateOf(static_cast<std::size_t>(i + offset));
        }
        if (differs && !replace) {
            m.outcome = Outcome::Differs;
            m.after.clear();
            for (const ArchiveDraw& d : archive)
                m.after.push_back(d.sets);
            m.dates.assign(archive.size(), "");
            return m;
        }
        appendFrom = std::clamp(A + offset, 0L, H);
        m.outcome = differs || appendFrom < H ? Outcome::Imported : Outcome::NothingNew;
    } else {
        m.outcome = H > 0 ? Outcome::Imported : Outcome::NothingNew;
    }
    for (long j = appendFrom; j < H; ++j) {
        m.after.push_back(h[static_cast<std::size_t>(j)]);
        m.dates.push_back(dateOf(static_cast<std::size_t>(j)));
    }
    return m;
}

std::optional<Numbers> setsOf(const std::vector<archive::Record>& records) {
    Numbers n{};
    for (int w = 0; w < 10; ++w)
        for (int p = 0; p < 5; ++p) {
            const std::string& v = records[static_cast<std::size_t>(w)][p];
            char* end = nullptr;
            const long value = std::strtol(v.c_str(), &end, 10);
            if (v.empty() || *end != '\0' || value < 1 || value > 90)
                return std::nullopt;
            n[static_cast<std::size_t>(w)][static_cast<std::size_t>(p)] = static_cast<int>(value);
        }
    return sorted(n);
}

const std::filesystem::path& folder() {
    // Memory-backed where the system has it: the import syncs every file it writes.
    static const std::filesystem::path dir = [] {
        std::filesystem::path base = std::filesystem::exists("/dev/shm")
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path();
        base /= "drumo-import-fuzz-" + std::to_string(::getpid());
        std::filesystem::create_directories(base);
        return base;
    }();
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    std::size_t at = 0;
    const auto next = [&]() -> int { return at < size ? data[at++] : 0; };
    const int flags = next();
    const bool all = flags & 1, replace = (flags & 2) && !all;
    std::vector<int> history(static_cast<std::size_t>(next() % 13));
    for (int& letter : history)
        letter = next() % 6;
    std::vector<ArchiveDraw> archive;
    const std::size_t length = static_cast<std::size_t>(next() % 13);
    for (std::size_t k = 0; k < length && at < size; ++k) {
        const int kind = next() % 5;
        const int which = history.empty() ? 0 : next() % static_cast<int>(history.size());
        const Numbers official = drawOf(history.empty() ? 0 : history[static_cast<std::size_t>(which)]);
        if (kind == 0 || (history.empty() && kind < 3)) {
            archive.push_back(typed(official, false));
        } else if (kind == 1) {
            archive.push_back(typed(official, true));
        } else if (kind == 2) {
            Numbers typo = official;
            typo[static_cast<std::size_t>(next() % 10)][2] = 90;
            archive.push_back(typed(typo, false));
        } else if (kind == 3) {
            Numbers own{};
            for (auto& wheel : own)
                wheel = {90, 89, 88, 87, 86};
            archive.push_back(typed(own, false));
        } else {
            ArchiveDraw empty;
            empty.records.assign(10, archive::Record{});
            archive.push_back(empty);
        }
    }

    const std::string h = (folder() / "h.txt").string(), a = (folder() / "a.txt").string();
    for (const auto& entry : std::filesystem::directory_iterator(folder()))
        std::filesystem::remove(entry.path());
    {
        std::ofstream out(h, std::ios::binary);
        for (std::size_t j = 0; j < history.size(); ++j) {
            const Numbers n = drawOf(history[j]);
            static constexpr const char* kCodes[] = {"BA", "CA", "FI", "GE", "MI",
                                                     "NA", "PA", "RM", "TO", "VE"};
            for (int w = 0; w < 10; ++w) {
                out << dateOf(j) << '\t' << kCodes[w];
                for (const int v : n[static_cast<std::size_t>(w)])
                    out << '\t' << v;
                out << '\n';
            }
        }
        std::ofstream arch(a, std::ios::binary);
        for (const ArchiveDraw& d : archive)
            for (const archive::Record& r : d.records)
                arch << archive::formatRecord(r);
    }
    archive::ImportRequest request{h, a, "", all, {}};
    request.replace = replace;
    const archive::ImportResult result = archive::importHistory(request);
    const Model expected = model(archive, history, all, replace);
    if (result.outcome != expected.outcome)
        std::abort();

    // The archive left, as sets, and the dates its companion gives.
    dates::DrawDates dates(archive::FileOps::native().resolve(a));
    archive::ArchiveReader reader(a);
    std::vector<archive::Record> records;
    std::vector<std::optional<Numbers>> after;
    while (!reader.atEnd()) {
        const archive::RecordView& view = reader.readRecordView();
        dates.add(view);
        records.push_back(archive::Record{std::string(view[0]), std::string(view[1]),
                                          std::string(view[2]), std::string(view[3]),
                                          std::string(view[4])});
        if (records.size() == 10) {
            after.push_back(setsOf(records));
            records.clear();
        }
    }
    if (!records.empty() || after != expected.after)
        std::abort();
    for (std::uint64_t d = 1; d <= dates.draws(); ++d) {
        const std::optional<dates::Day> day = dates.day(d);
        if ((day ? day->text() : std::string()) != expected.dates[d - 1])
            std::abort();
    }
    return 0;
}

// The official history's zip, read as its bytes come: every shape of one text file inside, and a
// precise refusal of the rest.
#include "Unzip.h"
#include "ZipMaker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

// Everything inside, read through a source that hands out `piece` bytes at a time.
std::string unzip(const std::string& zip, std::size_t piece) {
    std::size_t at = 0;
    archive::ZipEntryReader reader([&](char* out, std::size_t size) -> std::int64_t {
        const std::size_t n = std::min({size, piece, zip.size() - at});
        std::memcpy(out, zip.data() + at, n);
        at += n;
        return static_cast<std::int64_t>(n);
    });
    std::string text;
    char chunk[7];
    for (std::int64_t n; (n = reader.read(chunk, sizeof chunk)) > 0;)
        text.append(chunk, static_cast<std::size_t>(n));
    return text;
}

std::string text() {
    std::string t;
    for (int i = 0; i < 3000; ++i)
        t += "2020/01/02\tBA\t" + std::to_string(i % 90 + 1) + "\t2\t3\t4\t5\n";
    return t;
}

TEST(Unzip, OneFileInsideReadsBackWhole) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"deflated", zipOf({{"storico.txt", text()}})},
        {"stored", zipOf({{"storico.txt", text()}}, false)},
        {"deflated, sizes after the data", zipOf({{"storico.txt", text()}}, true, true)},
        {"empty", zipOf({{"storico.txt", ""}})},
    };
    for (const auto& [name, zip] : cases)
        for (const std::size_t piece : {std::size_t{1}, std::size_t{13}, std::size_t{1} << 16}) {
            const std::string expected = std::string(name) == "empty" ? "" : text();
            EXPECT_EQ(unzip(zip, piece), expected) << name << ", " << piece;
        }
}

TEST(Unzip, WhatIsNotOneWholeFileIsRefusedSayingWhy) {
    std::string damaged = zipOf({{"storico.txt", text()}}, false);
    damaged[60] ^= 1;
    const std::string whole = zipOf({{"storico.txt", text()}});
    const std::vector<std::pair<std::string, std::string>> cases = {
        {zipOf({{"a.txt", "x"}, {"b.txt", "y"}}), "more than one file"},
        {damaged, "its check does not match"},
        {whole.substr(0, whole.size() / 2), "ends inside its file"},
        {whole.substr(0, 20), "ends inside its first header"},
        {"not a zip at all, but long enough", "not a zip archive"},
    };
    for (const auto& [zip, said] : cases) {
        try {
            unzip(zip, 1 << 16);
            ADD_FAILURE() << said << ": read";
        } catch (const archive::ZipError& e) {
            EXPECT_NE(std::string(e.what()).find(said), std::string::npos)
                << said << ": " << e.what();
        }
    }
}

} // namespace

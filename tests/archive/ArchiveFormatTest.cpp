#include "ArchiveReader.h"
#include "ArchiveWriter.h"
#include "Number.h"
#include "ReaderWays.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <vector>

using archive::ArchiveReader;
using archive::ArchiveWriter;
using archive::Failure;
using archive::Record;

namespace {

using namespace std::string_literals;

struct ReadOutcome {
    std::vector<Record> records;
    std::optional<std::uint64_t> failedAt; // offset of the record that could not be read
};

ReadOutcome readAll(const std::string& path, std::size_t bufferSize) {
    ReadOutcome outcome;
    ArchiveReader reader(path, bufferSize);
    try {
        while (!reader.atEnd())
            outcome.records.push_back(reader.readRecord());
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.kind(), Failure::Kind::Read);
        outcome.failedAt = failure.offset();
    }
    return outcome;
}

TEST(ArchiveFormat, RecordIsTheDocumentedTwentyFourBytes) {
    const std::string expected = "\x22\x31\x32\x22\x2C\x22\x35\x22\x2C\x22\x37\x37\x22\x2C\x22\x34"
                                 "\x30\x22\x2C\x22\x33\x22\x0D\x0A";
    ASSERT_EQ(expected.size(), 24u);
    EXPECT_EQ(archive::formatRecord({"12", "5", "77", "40", "3"}), expected);

    TempDir dir;
    const std::string path = dir.file("a.txt");
    {
        ArchiveWriter writer(path);
        writer.append({"12", "5", "77", "40", "3"});
        writer.close();
    }
    EXPECT_EQ(readBytes(path), expected);
}

TEST(ArchiveFormat, QuoteInsideValueIsDoubled) {
    EXPECT_EQ(archive::formatRecord({"a\"b", "\"", "", "x", "y"}),
              "\"a\"\"b\",\"\"\"\",\"\",\"x\",\"y\"\r\n");
}

struct ReadCase {
    const char* name;
    std::string bytes;
    std::vector<Record> records;
    std::optional<std::uint64_t> failedAt;
};

const Record kOneToFive{"1", "2", "3", "4", "5"};

const std::vector<ReadCase> kReadCases = {
    {"empty file", "", {}, {}},
    {"documented example",
     "\"12\",\"5\",\"77\",\"40\",\"3\"\r\n",
     {{"12", "5", "77", "40", "3"}},
     {}},
    {"blanks inside quotes kept",
     "\" 1 \",\"a b\",\"  \",\"\",\"y\"\r\n",
     {{" 1 ", "a b", "  ", "", "y"}},
     {}},
    {"comma inside quotes",
     "\"1,2\",\"3\",\"4\",\"5\",\"6\"\r\n",
     {{"1,2", "3", "4", "5", "6"}},
     {}},
    {"last record short", "\"1\",\"2\",\"3\",\"4\",\"5\"\r\n\"1\",\"2\"\r\n", {kOneToFive}, 21},
    {"hand-written unquoted", "12,5,77,40,3\r\n", {{"12", "5", "77", "40", "3"}}, {}},
    {"doubled quotes",
     "\"a\"\"b\",\"\"\"\",\"\",\"x\"\"\",\"y\"\r\n",
     {{"a\"b", "\"", "", "x\"", "y"}},
     {}},
    {"no final line end", "1,2,3,4,5", {kOneToFive}, {}},
    {"fifth field missing at end", "1,2,3,4,", {}, 0},
    {"only blanks after a record", "1,2,3,4,5\r\n \t ", {kOneToFive}, 11},
    {"unclosed quote takes the rest",
     "\"1\",\"2\",\"3\",\"4\",\"x\r\n,y",
     {{"1", "2", "3", "4", "x\r\n,y"}},
     {}},
    {"unclosed quote too early", "\"1\",\"2\",\"3\r\n4,5", {}, 0},
    {"trailing spaces trimmed, tabs kept",
     "1 ,2\t,  3  ,4,5\t \r\n",
     {{"1", "2\t", "3", "4", "5\t"}},
     {}},
    {"numbers as written", "007,0,+1,1.0,  08\r\n", {{"007", "0", "+1", "1.0", "08"}}, {}},
    {"trailing empty line", "\"1\",\"2\",\"3\",\"4\",\"5\"\r\n\r\n", {kOneToFive}, 21},
    {"record across lines", "\"1\",\"2\"\r\n\"3\"\n\"4\"\r\"5\"\r\n", {kOneToFive}, {}},
    {"lone LF and lone CR",
     "1,2,3,4,5\n6,7,8,9,10\r",
     {kOneToFive, {"6", "7", "8", "9", "10"}},
     {}},
    {"text after closing quote skipped",
     "\"1\"x,\"2\" ,\"3\"y\"z\",\"4\",\"5\"\r\n",
     {kOneToFive},
     {}},
    {"separators met at once", ",,,,\r\n", {{"", "", "", "", ""}}, {}},
    {"NUL bytes inside values",
     "\"a\0b\",\"\0\",3,4,5\r\n"s,
     {{"a\0b"s, "\0"s, "3", "4", "5"}},
     {}},
    {"sixth field starts the next record", "1,2,3,4,5,6\r\n", {kOneToFive}, 10},
    {"quote inside unquoted text", "a\"b,2,3,4,5\r\n", {{"a\"b", "2", "3", "4", "5"}}, {}},
};

class ReadCases : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ReadCases, EveryCaseReadsTheSameWithAnyBuffer) {
    TempDir dir;
    const std::string path = dir.file("case.txt");
    for (const ReadCase& c : kReadCases) {
        writeBytes(path, c.bytes);
        const ReadOutcome outcome = readAll(path, GetParam());
        EXPECT_EQ(outcome.records, c.records) << c.name;
        EXPECT_EQ(outcome.failedAt, c.failedAt) << c.name;
    }
}

// Tiny buffers make every record cross buffer boundaries at every possible byte.
INSTANTIATE_TEST_SUITE_P(BufferSizes, ReadCases,
                         ::testing::Values(1, 2, 3, 7, ArchiveReader::kDefaultBufferSize));

TEST(ArchiveFormat, AnyValueReadsBackWhole) {
    const std::string alphabet = "\", \t\r\n0123456789a\xE9"s;
    std::mt19937 random(20261221);
    std::uniform_int_distribution<std::size_t> length(0, 8);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);

    std::vector<Record> written(4000);
    for (Record& record : written)
        for (std::string& value : record) {
            value.resize(length(random));
            for (char& c : value)
                c = alphabet[pick(random)];
        }

    TempDir dir;
    const std::string path = dir.file("random.txt");
    {
        ArchiveWriter writer(path);
        for (const Record& record : written)
            writer.append(record);
        writer.close();
    }
    for (std::size_t bufferSize : {std::size_t{5}, std::size_t{4096}}) {
        const ReadOutcome outcome = readAll(path, bufferSize);
        EXPECT_FALSE(outcome.failedAt);
        ASSERT_EQ(outcome.records.size(), written.size());
        for (std::size_t i = 0; i < written.size(); ++i)
            ASSERT_EQ(outcome.records[i], written[i]) << "record " << i;
    }
}

// Reads the file twice, as numbers and as values, and expects the same of each record: its
// values' numbers by the one number rule, where the record ends, how it ends, and the same
// failure at the same offset.
void expectNumbersAsValuesGiveThem(const std::string& path, std::size_t bufferSize,
                                   const std::string& name) {
    ArchiveReader numbers(path, bufferSize);
    ArchiveReader values(path, bufferSize);
    std::size_t record = 0;
    for (;; ++record) {
        const std::string where = name + ", buffer " + std::to_string(bufferSize) + ", record " +
                                  std::to_string(record + 1);
        ASSERT_EQ(numbers.atEnd(), values.atEnd()) << where;
        if (values.atEnd())
            break;
        std::optional<std::uint64_t> valuesFailed, numbersFailed;
        archive::RecordView view;
        try {
            view = values.readRecordView();
        } catch (const Failure& failure) {
            valuesFailed = failure.offset();
        }
        std::array<std::uint8_t, archive::kFieldsPerRecord> read{};
        archive::RecordNumbers got;
        std::uint64_t identity = 0;
        try {
            got = numbers.readRecordNumbers(read, &identity);
        } catch (const Failure& failure) {
            numbersFailed = failure.offset();
        }
        ASSERT_EQ(numbersFailed, valuesFailed) << where;
        if (valuesFailed)
            break;
        std::array<std::uint8_t, archive::kFieldsPerRecord> expected{};
        const archive::RecordNumbers fromValues = archive::toNumbers(view, expected);
        EXPECT_EQ(read, expected) << where;
        EXPECT_EQ(got.notNumbers, fromValues.notNumbers) << where;
        EXPECT_EQ(got.empty, fromValues.empty) << where;
        // The same values, however written, are the same record to the dates' checks.
        EXPECT_EQ(identity, archive::recordIdentity(view)) << where;
        EXPECT_EQ(numbers.offset(), values.offset()) << where;
        EXPECT_EQ(numbers.lastEnding(), values.lastEnding()) << where;
    }
}

TEST(ArchiveFormat, NumbersReadAsTheValuesGiveThem) {
    // Records as written, the form read straight from the bytes, and each way out of it.
    const std::vector<std::pair<const char*, std::string>> records = {
        {"two digits", "\"58\",\"22\",\"47\",\"49\",\"69\"\r\n"},
        {"one digit", "\"1\",\"2\",\"3\",\"4\",\"9\"\r\n"},
        {"a missing wheel", "\"\",\"\",\"\",\"\",\"\"\r\n"},
        {"zeros and the bounds", "\"0\",\"00\",\"05\",\"90\",\"91\"\r\n"},
        {"beyond 90", "\"99\",\"91\",\"95\",\"9\",\"92\"\r\n"},
        {"more than two digits", "\"007\",\"100\",\"3\",\"4\",\"5\"\r\n"},
        {"blanks and letters", "\" 5\",\"5 \",\"a\",\"1a\",\"+1\"\r\n"},
        {"some values empty", "\"\",\"7\",\"\",\"77\",\"\"\r\n"},
        {"a doubled quote", "\"1\"\"\",\"2\",\"3\",\"4\",\"5\"\r\n"},
        {"a comma inside", "\"1,2\",\"2\",\"3\",\"4\",\"5\"\r\n"},
        {"line feed alone", "\"1\",\"2\",\"3\",\"4\",\"5\"\n"},
        {"carriage return alone", "\"1\",\"2\",\"3\",\"4\",\"5\"\r"},
        {"a line feed inside", "\"1\",\"2\n\",\"3\",\"4\",\"5\"\r\n"},
        {"a sixth value", "\"1\",\"2\",\"3\",\"4\",\"5\",\"6\"\r\n"},
        {"six empty values", "\"\",\"\",\"\",\"\",\"\",\"\"\r\n"},
        {"six short values", "\"1\",\"\",\"3\",\"\",\"5\",\"\"\r\n"},
        {"four values", "\"1\",\"2\",\"3\",\"4\"\r\n"},
        {"blank between values", "\"1\", \"2\",\"3\",\"4\",\"5\"\r\n"},
        {"text after a quote", "\"1\"x,\"2\",\"3\",\"4\",\"5\"\r\n"},
        {"unquoted", "12,5,77,40,3\r\n"},
        {"a NUL", "\"1\",\"\0\",\"3\",\"4\",\"5\"\r\n"s},
    };
    TempDir dir;
    const std::string path = dir.file("numbers.txt");
    const auto check = [&](const std::string& bytes, const std::string& name) {
        writeBytes(path, bytes);
        for (const bool wide : ReaderWay::onThisMachine()) {
            const ReaderWay way(wide);
            for (std::size_t bufferSize : {std::size_t{1}, std::size_t{7}, std::size_t{40},
                                           ArchiveReader::kDefaultBufferSize})
                expectNumbersAsValuesGiveThem(path, bufferSize, name + ", " + way.name());
        }
    };
    // Each record between records as written, so that it is read with data on both sides,
    // and at the very end of the data, with and without its line end.
    const std::string plain = records[0].second + records[1].second;
    for (const auto& [name, bytes] : records) {
        check(plain + bytes + plain, name);
        check(plain + bytes, std::string(name) + " at the end");
        check(plain + bytes.substr(0, bytes.size() - 1), std::string(name) + " cut short");
    }
    for (const ReadCase& c : kReadCases)
        check(c.bytes, c.name);
    // And a long run of them in any order, which crosses buffer boundaries everywhere.
    std::mt19937 random(20261223);
    std::uniform_int_distribution<std::size_t> pick(0, records.size() - 1);
    std::string mixed;
    for (int i = 0; i < 3000; ++i)
        mixed += records[pick(random)].second;
    check(mixed, "mixed");
}

TEST(ArchiveFormat, FailureNamesTheRecordNumber) {
    TempDir dir;
    const std::string path = dir.file("short.txt");
    writeBytes(path, "1,2,3,4,5\r\n1,2,3,4,5\r\n1,2");
    ArchiveReader reader(path);
    reader.readRecord();
    reader.readRecord();
    try {
        reader.readRecord();
        FAIL() << "the third record is incomplete";
    } catch (const Failure& failure) {
        EXPECT_NE(std::string(failure.what()).find("record 3"), std::string::npos);
        EXPECT_EQ(failure.offset(), 22u);
    }
}

TEST(ArchiveFormat, ARecordLongerThanTheBoundIsAReadFailure) {
    TempDir dir;
    const std::string path = dir.file("long.txt");
    // A whole record first, then an unclosed quote that runs to the end of the data.
    writeBytes(path, "1,2,3,4,5\r\n\"" + std::string(5000, 'x'));
    for (std::size_t bufferSize : {std::size_t{16}, std::size_t{1} << 16}) {
        ArchiveReader reader(path, bufferSize, archive::FileOps::native(), 1024);
        reader.readRecord();
        try {
            reader.readRecord();
            FAIL() << "the second record is longer than the bound";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.kind(), Failure::Kind::Read);
            EXPECT_NE(std::string(failure.what()).find("longer than 1024 bytes"),
                      std::string::npos);
            EXPECT_EQ(failure.offset(), 11u);
        }
    }
    // Under the bound the same data reads as before.
    ArchiveReader roomy(path, 16, archive::FileOps::native(), 1 << 20);
    roomy.readRecord();
    EXPECT_THROW(roomy.readRecord(), Failure); // four fields missing, as ever
}

} // namespace

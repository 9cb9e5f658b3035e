#include "ArchiveWriter.h"
#include "ArchiveReader.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>
#ifndef _WIN32
#include <sys/stat.h>
#endif

using archive::ArchiveReader;
using archive::ArchiveWriter;
using archive::Failure;
using archive::FileOps;
using archive::Record;

namespace {

std::vector<Record> draw(int first) {
    std::vector<Record> records;
    for (int wheel = 0; wheel < 10; ++wheel) {
        Record record;
        for (int p = 0; p < 5; ++p)
            record[p] = std::to_string(first + wheel * 5 + p);
        records.push_back(record);
    }
    return records;
}

std::vector<Record> readAll(const std::string& path) {
    std::vector<Record> records;
    ArchiveReader reader(path);
    while (!reader.atEnd())
        records.push_back(reader.readRecord());
    return records;
}

void appendAll(const std::string& path, const std::vector<Record>& records) {
    ArchiveWriter writer(path);
    for (const Record& record : records)
        writer.append(record);
    writer.close();
}

TEST(ArchiveWriter, AppendsAfterWhatIsThereAndCreatesMissingFiles) {
    TempDir dir;
    const std::string path = dir.file("new.txt");
    ASSERT_FALSE(std::filesystem::exists(path));
    appendAll(path, draw(1));
    appendAll(path, draw(51));

    std::vector<Record> expected = draw(1);
    const std::vector<Record> second = draw(51);
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(readAll(path), expected);
}

TEST(ArchiveWriter, OpeningNeverShortensAFile) {
    TempDir dir;
    const std::string path = dir.file("kept.txt");
    writeBytes(path, "not an archive at all");
    try {
        ArchiveWriter writer(path);
        ADD_FAILURE() << "a file that is not whole draws was opened for appending";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.kind(), Failure::Kind::NotWhole);
    }
    EXPECT_EQ(readBytes(path), "not an archive at all");
}

TEST(ArchiveWriter, RefusesWhatCannotHoldAnArchive) {
    TempDir dir;
    const std::vector<std::string> names = {"", dir.path().string(),
                                            dir.file("no/such/folder.txt")};
    for (const std::string& name : names) {
        EXPECT_THROW(ArchiveWriter{name}, Failure) << name;
        EXPECT_THROW(ArchiveReader{name}, Failure) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("no")));
    EXPECT_THROW(ArchiveReader{dir.file("missing.txt")}, Failure);
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing.txt")));
}

#ifndef _WIN32
TEST(ArchiveWriter, RefusesDevicesAndFifosWithoutHanging) {
    TempDir dir;
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& name : {std::string("/dev/zero"), std::string("/dev/null"), fifo}) {
        EXPECT_THROW(ArchiveReader{name}, Failure) << name;
        EXPECT_THROW(ArchiveWriter{name}, Failure) << name;
    }
}
#endif

// A disk that accepts a given number of bytes and then fails, after a short write.
class FillingDisk final : public archive::ForwardingFileOps {
public:
    explicit FillingDisk(std::size_t room)
        : room_(room) {}
    std::int64_t write(int h, const char* data, std::size_t size) override {
        if (room_ == 0)
            return -1;
        const std::size_t n = std::min(size, room_);
        room_ -= n;
        return ForwardingFileOps::write(h, data, n);
    }

private:
    std::size_t room_;
};

TEST(ArchiveWriter, AFailedWriteLeavesOnlyWholeRecords) {
    TempDir dir;
    const std::string path = dir.file("full.txt");
    const std::vector<Record> records = draw(1);
    std::string before;
    for (int w = 0; w < archive::kRecordsPerDraw; ++w)
        before += "\"0\",\"0\",\"0\",\"0\",\"0\"\r\n";
    const std::size_t twoRecords =
        archive::formatRecord(records[0]).size() + archive::formatRecord(records[1]).size();

    // Room for two whole records and part of a third, or exactly two.
    for (std::size_t room : {twoRecords + 7, twoRecords}) {
        writeBytes(path, before);
        FillingDisk disk(room);
        ArchiveWriter writer(path, disk);
        writer.append(records[0]);
        writer.append(records[1]);
        EXPECT_THROW(writer.append(records[2]), Failure);
        writer.close();

        std::vector<Record> expected(archive::kRecordsPerDraw, Record{"0", "0", "0", "0", "0"});
        expected.push_back(records[0]);
        expected.push_back(records[1]);
        EXPECT_EQ(readAll(path), expected) << "room " << room;
        EXPECT_EQ(readBytes(path).size(), before.size() + twoRecords);
    }
}

TEST(ArchiveDelete, RemovesOneFileOnly) {
    TempDir dir;
    const std::string path = dir.file("a.txt");
    writeBytes(path, "x");
    archive::deleteArchive(path);
    EXPECT_FALSE(std::filesystem::exists(path));

    EXPECT_THROW(archive::deleteArchive(path), Failure);
    EXPECT_THROW(archive::deleteArchive(""), Failure);

    const std::string folder = dir.file("folder");
    std::filesystem::create_directory(folder);
    EXPECT_THROW(archive::deleteArchive(folder), Failure);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

#ifndef _WIN32
TEST(ArchiveDelete, RemovesALinkButNotItsTarget) {
    TempDir dir;
    const std::string target = dir.file("target.txt");
    const std::string link = dir.file("link.txt");
    writeBytes(target, "kept");
    std::filesystem::create_symlink(target, link);
    archive::deleteArchive(link);
    EXPECT_FALSE(std::filesystem::is_symlink(link));
    EXPECT_EQ(readBytes(target), "kept");
}
#endif

} // namespace

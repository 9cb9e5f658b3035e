#pragma once

#include "FileOps.h"
#include "Number.h"
#include "Record.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace archive {

// How a record read ends. Only the last record of a file can end other than Terminated.
enum class RecordEnding : std::uint8_t {
    Terminated, // by its line end (or a comma), as every record the writer writes
    NoLineEnd,  // by the end of the data, just after a value
    OpenQuote,  // by the end of the data inside a quoted value, which took the rest of it
};

// Reads the records of an archive one by one, through a buffer, so that an archive of any length
// costs the same per record and a record longer than the buffer still reads whole.
class ArchiveReader {
public:
    static constexpr std::size_t kDefaultBufferSize = 1 << 16;
    // No record the program writes comes near this; a longer one (an unclosed quote in a huge
    // file) is a read failure, so that reading any input needs a few times this much memory.
    static constexpr std::size_t kMaxRecordBytes = 16u << 20;

    // Throws Failure(Open) for an empty name, a missing file or anything that is not a regular
    // file.
    explicit ArchiveReader(const std::string& path, std::size_t bufferSize = kDefaultBufferSize,
                           FileOps& ops = FileOps::native(),
                           std::size_t maxRecordBytes = kMaxRecordBytes);
    ~ArchiveReader();
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;

    // True when no byte remains to be read.
    bool atEnd() { return pos_ == end_ && refillForAtEnd(); }
    // Reads the next record into `record`; throws Failure(Read) when the data ends inside it.
    void readRecord(Record& record);
    // The same without copying: the values stay valid until the next call on this reader.
    const RecordView& readRecordView();
    Record readRecord() {
        Record record;
        readRecord(record);
        return record;
    }
    // The next record as its values' lotto numbers (toNumbers), and with `identity` its
    // recordIdentity, for readers that want nothing else: a record as the writer writes it, with
    // values of at most two digits, is taken straight from its bytes, 16 at a time. Throws as
    // readRecordView does.
    RecordNumbers readRecordNumbers(std::array<std::uint8_t, kFieldsPerRecord>& numbers,
                                    std::uint64_t* identity = nullptr);
    // Up to `records` records at once, as readRecordNumbers reads them, while each is in that
    // form and whole in the buffer: how many were read, each ended by its line end; the rest are
    // for readRecordNumbers. As a draw keeps them: `notNumbers[r]`, how many of record r's
    // values are not numbers, and bit r of `counted` set, unless record r is all empty. With at
    // least one read, `lastAt` is the offset where the last one begins. One call for a whole
    // draw, for the reading that every figure waits on.
    std::size_t readWrittenNumbers(std::size_t records,
                                   std::array<std::uint8_t, kFieldsPerRecord>* numbers,
                                   std::uint8_t* notNumbers, std::uint16_t& counted,
                                   std::uint64_t* identities, std::uint64_t& lastAt);

    // Whether readers opened now take records from their bytes 32 at a time, as they do where
    // the processor can; otherwise 16 at a time. The same records either way: useWideVectors
    // (false) lets tests read each way on any machine.
    static bool wideVectors();
    static void useWideVectors(bool wide);

    // How the record read last ended.
    RecordEnding lastEnding() const { return lastEnding_; }
    // The file's length in bytes when it was opened.
    std::uint64_t fileSize() const { return fileSize_; }
    // Offset in the file of the next byte to be read.
    std::uint64_t offset() const { return discarded_ + pos_; }

private:
    // Reads more data behind what is left unread; false once the file has no more.
    bool fill();
    bool refillForAtEnd();

    // Past the data: a quote that ends every search for one.
    static constexpr std::size_t kPadding = 1;

    FileOps& ops_;
    std::string path_;
    int handle_ = -1;
    std::vector<char> buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    std::uint64_t discarded_ = 0;
    bool eof_ = false;
    std::uint64_t recordsRead_ = 0;
    std::uint64_t fileSize_ = 0;
    std::size_t maxRecordBytes_;
    bool wide_;
    RecordEnding lastEnding_ = RecordEnding::Terminated;
    RecordView view_;
    // Where a value with doubled quotes is put together.
    std::array<std::string, kFieldsPerRecord> unquoted_;
};

} // namespace archive

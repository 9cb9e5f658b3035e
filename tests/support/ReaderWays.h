#pragma once

#include "ArchiveReader.h"

#include <string>
#include <vector>

// The ways a reader can take records from their bytes on this machine, 16 bytes at a time and,
// where the processor can, 32: a test of the reading runs under each. While a ReaderWay lives,
// the readers opened take records its way.
class ReaderWay {
public:
    explicit ReaderWay(bool wide)
        : wide_(wide)
        , before_(archive::ArchiveReader::wideVectors()) {
        archive::ArchiveReader::useWideVectors(wide);
    }
    ~ReaderWay() { archive::ArchiveReader::useWideVectors(before_); }
    ReaderWay(const ReaderWay&) = delete;
    ReaderWay& operator=(const ReaderWay&) = delete;

    std::string name() const { return wide_ ? "32 bytes at a time" : "16 bytes at a time"; }

    static std::vector<bool> onThisMachine() {
        const bool before = archive::ArchiveReader::wideVectors();
        archive::ArchiveReader::useWideVectors(true);
        const bool can = archive::ArchiveReader::wideVectors();
        archive::ArchiveReader::useWideVectors(before || !can);
        if (can)
            return {false, true};
        return {false};
    }

private:
    bool wide_;
    bool before_;
};

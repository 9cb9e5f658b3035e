#include "ArchiveWriter.h"

namespace archive {

ArchiveWriter::ArchiveWriter(const std::string& path, FileOps& ops)
    : ops_(ops)
    , path_(path) {
    handle_ = ops_.openForAppend(path);
    if (handle_ < 0)
        throw Failure(Failure::Kind::Open, "cannot open '" + path + "' for appending");
    if (!ops_.isRegularFile(handle_)) {
        ops_.close(handle_);
        handle_ = -1;
        throw Failure(Failure::Kind::Open, "'" + path + "' is not a regular file");
    }
}

ArchiveWriter::~ArchiveWriter() {
    if (handle_ >= 0) {
        ops_.sync(handle_);
        ops_.close(handle_);
    }
}

void ArchiveWriter::append(const Record& record) {
    line_.clear();
    appendFormattedRecord(line_, record);
    writeWhole(line_);
}

void ArchiveWriter::append(const std::vector<Record>& records) {
    std::string bytes;
    for (const Record& record : records)
        appendFormattedRecord(bytes, record);
    writeWhole(bytes);
}

void ArchiveWriter::writeWhole(const std::string& bytes) {
    if (handle_ < 0)
        throw Failure(Failure::Kind::Write, "'" + path_ + "' is closed");
    std::size_t written = 0;
    while (written < bytes.size()) {
        const std::int64_t n = ops_.write(handle_, bytes.data() + written, bytes.size() - written);
        if (n <= 0) {
            // Cut our partial record off again, but only when nobody appended after it.
            if (written > 0) {
                const std::int64_t end = ops_.position(handle_);
                if (end >= 0 && ops_.size(handle_) == end)
                    ops_.truncate(handle_, end - static_cast<std::int64_t>(written));
            }
            throw Failure(Failure::Kind::Write, "cannot write to '" + path_ + "'");
        }
        written += static_cast<std::size_t>(n);
    }
}

void ArchiveWriter::close() {
    if (handle_ < 0)
        return;
    const bool synced = ops_.sync(handle_);
    const bool closed = ops_.close(handle_);
    handle_ = -1;
    if (!synced || !closed)
        throw Failure(Failure::Kind::Write, "cannot save '" + path_ + "' to disk");
}

void deleteArchive(const std::string& path, FileOps& ops) {
    if (!ops.removeFile(path))
        throw Failure(Failure::Kind::Delete, "cannot delete '" + path + "'");
}

} // namespace archive

#include "ArchiveShape.h"

#include "ArchiveReader.h"

namespace archive {

ArchiveShape readShape(const std::string& path, FileOps& ops, const RecordVisitor& visit) {
    ArchiveShape shape;
    ArchiveReader reader(path, ArchiveReader::kDefaultBufferSize, ops);
    const auto partial = [&](const std::string& problem) {
        shape.tail = ArchiveShape::Tail::Partial;
        shape.problem = problem;
    };
    try {
        std::array<std::uint8_t, kFieldsPerRecord> numbers{};
        std::uint64_t identity = 0;
        while (!reader.atEnd()) {
            // As numbers straight from the bytes, the identity only for a visitor.
            const RecordNumbers read =
                reader.readRecordNumbers(numbers, visit ? &identity : nullptr);
            const RecordEnding ending = reader.lastEnding();
            // A quote left open took the rest of the file as its value: what the writer wrote
            // there was cut inside a record, whatever the reader made of it.
            if (ending == RecordEnding::OpenQuote) {
                partial("its last record ends inside an open quote");
                break;
            }
            ++shape.records;
            if (ending == RecordEnding::NoLineEnd) {
                const std::uint64_t inDraw = shape.records % kRecordsPerDraw;
                if (inDraw == 0) {
                    shape.tail = ArchiveShape::Tail::NoLineEnd;
                    shape.problem = "its last record lacks its line end (CR LF)";
                } else {
                    partial("the last draw has only " + std::to_string(inDraw) +
                            " of its ten records, the last without its line end");
                }
                break;
            }
            shape.recordsEnd = reader.offset();
            if (visit)
                visit(VisitedRecord{numbers, read, identity, shape.recordsEnd});
            if (shape.records % kRecordsPerDraw == 0)
                shape.wholeDrawsEnd = shape.recordsEnd;
        }
    } catch (const Failure& failure) {
        shape.failure = failure;
        partial("reading fails at record " + std::to_string(shape.records + 1) + ", byte offset " +
                std::to_string(failure.offset()) + ": " + failure.what());
    }
    if (shape.whole() && shape.records % kRecordsPerDraw != 0)
        partial("the last draw has only " + std::to_string(shape.records % kRecordsPerDraw) +
                " of its ten records");
    shape.size = shape.failure ? reader.fileSize() : reader.offset();
    return shape;
}

} // namespace archive

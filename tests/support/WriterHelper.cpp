// A second writer in a process of its own, for the archive's lock and append tests:
//   archive_writer_helper PATH LETTER COUNT [nolock]
// appends COUNT records marked LETTER, with the archive's lock unless "nolock"; exits 0, or 3 when
// another writer holds the archive, or 2 on any other failure.
#include "ArchiveWriter.h"
#include "WriterRecords.h"

#include <cstdlib>
#include <string>

int main(int argc, char* argv[]) {
    if (argc < 4)
        return 2;
    const std::string path = argv[1];
    const char letter = argv[2][0];
    const int count = std::atoi(argv[3]);
    const bool locked = !(argc > 4 && std::string(argv[4]) == "nolock");
    try {
        archive::ArchiveWriter writer(path, archive::FileOps::native(),
                                      locked ? archive::ArchiveWriter::Locking::Exclusive
                                             : archive::ArchiveWriter::Locking::None);
        for (int i = 0; i < count; ++i)
            writer.append(writerRecord(letter, i));
        writer.close();
    } catch (const archive::Failure& failure) {
        return failure.kind() == archive::Failure::Kind::Busy ? 3 : 2;
    }
    return 0;
}

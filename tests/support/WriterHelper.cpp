// A second writer in a process of its own, for the archive's lock and append tests:
//   archive_writer_helper PATH LETTER COUNT [nolock]
// appends COUNT records marked LETTER, with the archive's lock unless "nolock"; exits 0, or 3 when
// another writer holds the archive, or 2 on any other failure.
//   archive_writer_helper PATH LETTER COUNT die
// begins a draw, adds COUNT of its records and dies there, as a killed program would: exit 9
// with nothing cleaned up.
#include "ArchiveWriter.h"
#include "DrawTransaction.h"
#include "WriterRecords.h"

#include <cstdlib>
#include <string>

int main(int argc, char* argv[]) {
    if (argc < 4)
        return 2;
    const std::string path = argv[1];
    const char letter = argv[2][0];
    const int count = std::atoi(argv[3]);
    const std::string mode = argc > 4 ? argv[4] : "";
    try {
        if (mode == "die") {
            auto* draw = new archive::DrawTransaction(path);
            for (int i = 0; i < count; ++i)
                draw->add(writerRecord(letter, i));
            std::_Exit(9);
        }
        archive::ArchiveWriter writer(path, archive::FileOps::native(),
                                      mode == "nolock"
                                          ? archive::ArchiveWriter::Locking::None
                                          : archive::ArchiveWriter::Locking::Exclusive);
        for (int i = 0; i < count; ++i)
            writer.append(writerRecord(letter, i));
        writer.close();
    } catch (const archive::Failure& failure) {
        return failure.kind() == archive::Failure::Kind::Busy ? 3 : 2;
    }
    return 0;
}

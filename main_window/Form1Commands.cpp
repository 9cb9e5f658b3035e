// The three commands of the main window that work on archive files. Each one arms its failure
// trap where the archive work starts: any failure after it shows the command's one message.
#include "Form1.h"

#include "ArchiveReader.h"
#include "ArchiveText.h"
#include "ArchiveWriter.h"
#include "DrawTransaction.h"
#include "FormStatistiche.h"
#include "FormVerifica.h"
#include "ListColumn.h"
#include "Modulo1.h"
#include "UiServices.h"

#include <algorithm>
#include <optional>

namespace {
const QString kNoArchiveName =
    QStringLiteral("Non hai immesso il nome del file dove salvare i dati, riavviare il programma");
const QString kNoSuchFile = QStringLiteral("Il file non esiste, crearlo");
} // namespace

void Form1::Command1_Click() {
    // A record's wheel is known only from its position: a draw that cannot be finished is cut
    // back off the file, so that the next one starts at Bari again. Its rows stay on screen.
    std::optional<archive::DrawTransaction> draw;
    std::vector<archive::Record> written;
    try {
        draw.emplace(archivePath(modulo1_.NomeArchivio));
        for (int wheel = 0; wheel < archive::kRecordsPerDraw; ++wheel) {
            archive::Record record;
            for (int p = 0; p < archive::kFieldsPerRecord; ++p) {
                const QString value = ui_.prompt(QStringLiteral("Numero %1 ").arg(p + 1));
                record[p] = toArchiveBytes(value);
                lists_[p]->append(value);
                lists_[p]->append(QString());
            }
            draw->add(record);
            written.push_back(std::move(record));
        }
        // A side file that cannot be removed marks a whole draw, which no writer cuts; the
        // entry itself succeeded and ends without a message.
        draw->commit();
    } catch (const std::exception&) {
        if (draw)
            draw->abandon();
        ui_.message(kNoArchiveName);
        refreshStatistics();
        return;
    }
    // The figures take the draw as it was written, unless opening cut an interrupted one off
    // the archive first: then they read it again.
    if (draw->writer().recoveredBytes() > 0) {
        refreshStatistics();
        return;
    }
    if (statistics_)
        statistics_->addRecords(written);
    if (ticket_)
        ticket_->addRecords(written);
}

void Form1::Command2_Click() {
    for (ListColumn* list : lists_)
        list->clear();
    modulo1_.NomeArchivio = ui_.prompt(QStringLiteral("Immetti il nome dell'archivio"));
    if (!loadColumns())
        ui_.message(kNoSuchFile);
}

bool Form1::loadColumns() {
    // Rows go to the columns in one batch each, so that a long archive is drawn once; an open
    // statistics window takes its figures from the same read.
    std::array<ColumnRows, archive::kFieldsPerRecord> loaded;
    stats::DrawLog draws;
    bool failed = false;
    try {
        archive::ArchiveReader reader(archivePath(modulo1_.NomeArchivio));
        // Records as written take some 24 bytes and give each column two rows of two bytes. Room
        // not yet written costs no memory, but a huge file of something else must not make us
        // ask for a huge store up front: the bound, a 300 MB archive, is 180 times the whole public
        // history, so that a real archive is never copied to grow.
        const std::size_t expectedRecords =
            static_cast<std::size_t>(std::min<std::uint64_t>(reader.fileSize() / 20, 1 << 24));
        for (ColumnRows& rows : loaded)
            rows.reserve(2 * expectedRecords + ListColumn::kHeadroomRows,
                         2 * expectedRecords + ListColumn::kHeadroomRows);
        const bool figures = followsArchive();
        ColumnRows::appendRecordsWithBlanks(loaded, [&]() -> const archive::RecordView* {
            if (reader.atEnd())
                return nullptr;
            const archive::RecordView& record = reader.readRecordView();
            if (figures)
                draws.add(record);
            return &record;
        });
    } catch (const std::exception& e) {
        failed = true;
        draws.failure = e.what();
    }
    for (int p = 0; p < archive::kFieldsPerRecord; ++p) {
        archiveBytesToText(loaded[p]);
        lists_[p]->appendRows(std::move(loaded[p]));
    }
    if (statistics_)
        statistics_->setDraws(modulo1_.NomeArchivio, ticket_ ? draws : std::move(draws));
    if (ticket_)
        ticket_->setDraws(modulo1_.NomeArchivio, std::move(draws));
    return !failed;
}

void Form1::Command5_Click() {
    try {
        const QString name =
            ui_.prompt(QStringLiteral("Immetti il nome dell'Archivio del Drumo da eliminare"));
        archive::deleteArchive(archivePath(name));
        ui_.message(QStringLiteral("Archivio eliminato correttamente"));
    } catch (const std::exception&) {
        ui_.message(kNoSuchFile);
    }
    // The windows that follow the archive show it gone, if it was the current one.
    refreshStatistics();
}

// The three commands of the main window that work on archive files. Each one arms its failure
// trap where the archive work starts: any failure after it shows the command's one message.
#include "Form1.h"

#include "ArchiveReader.h"
#include "ArchiveText.h"
#include "ArchiveWriter.h"
#include "Dates.h"
#include "DrawTransaction.h"
#include "FailureText.h"
#include "FileOps.h"
#include "FormStatistiche.h"
#include "FormVerifica.h"
#include "ListColumn.h"
#include "Modulo1.h"
#include "UiServices.h"

#include <algorithm>
#include <optional>

namespace {
// The draw entry's own message for whatever stopped it, as the program has always said it: the
// one failure it foresaw was an archive without a name.
const QString kEntryFailed =
    QStringLiteral("Non hai immesso il nome del file dove salvare i dati, riavviare il programma");
const QString kNoSuchFile = QStringLiteral("Il file non esiste, crearlo");
const QString kUseRepair =
    QStringLiteral("\n\nUsa \"Archivio\" > \"Ripara archivio...\": taglia quanto segue l'ultima "
                   "estrazione completa e lo conserva in un file accanto all'archivio.");

// Why a draw entry failed, when the system said something a user can act on; the entry's own
// message, which the user knows, comes first and says nothing of it.
QString entryFailureReason(const archive::Failure& failure, const QString& name,
                           const std::string& cutCopy) {
    using Kind = archive::Failure::Kind;
    if (name.isEmpty())
        return QString();
    switch (failure.kind()) {
    case Kind::NotWhole:
    case Kind::Interrupted:
        return QStringLiteral("L'archivio %1 non termina con un'estrazione completa: "
                              "un'estrazione aggiunta ora finirebbe sotto le ruote sbagliate. "
                              "Nulla \u00e8 stato scritto.")
                   .arg(name) +
               kUseRepair;
    case Kind::ImportLeft:
        return QStringLiteral("L'archivio %1 manca, ma accanto c'\u00e8 un'importazione completa "
                              "di esso. Nulla \u00e8 stato scritto.\n\nUsa \"Archivio\" > "
                              "\"Ripara archivio...\" per rimetterla al suo posto.")
            .arg(name);
    case Kind::Busy:
        return QStringLiteral("L'archivio %1 \u00e8 in uso da un altro programma o da "
                              "un'altra immissione in corso: riprova quando avr\u00e0 finito.")
            .arg(name);
    default:
        break;
    }
    QString why = causeText(failure.cause(), name);
    if (why.isEmpty() && failure.kind() == Kind::Write)
        why = QStringLiteral("Impossibile scrivere l'archivio %1.").arg(name);
    if (why.isEmpty())
        return QString();
    if (!cutCopy.empty())
        why += QStringLiteral(" La parte dell'estrazione gi\u00e0 scritta \u00e8 stata tolta "
                              "dall'archivio e conservata in %1.")
                   .arg(QString::fromUtf8(cutCopy.data(), static_cast<qsizetype>(cutCopy.size())));
    return why;
}
} // namespace

void Form1::Command1_Click() {
    // A record's wheel is known only from its position: a draw that cannot be finished is cut
    // back off the file, so that the next one starts at Bari again. Its rows stay on screen.
    // Opening reads the archive first and refuses one that does not end with whole draws,
    // before any prompt.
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
    } catch (const archive::Failure& failure) {
        if (draw)
            draw->abandon();
        ui_.message(kEntryFailed);
        if (const QString why =
                entryFailureReason(failure, modulo1_.NomeArchivio, draw ? draw->cutCopy() : "");
            !why.isEmpty())
            ui_.message(why);
        refreshStatistics();
        return;
    } catch (const std::exception&) {
        if (draw)
            draw->abandon();
        ui_.message(kEntryFailed);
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
    const bool figures = followsArchive();
    // The draws' dates, from the archive's companion, for the windows that show them.
    dates::DrawDates drawDates = figures ? dates::DrawDates(archive::FileOps::native().resolve(
                                               archivePath(modulo1_.NomeArchivio)))
                                         : dates::DrawDates();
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
        ColumnRows::appendRecordsWithBlanks(loaded, [&]() -> const archive::RecordView* {
            if (reader.atEnd())
                return nullptr;
            const archive::RecordView& record = reader.readRecordView();
            if (figures) {
                draws.add(record);
                drawDates.add(record);
            }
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
        statistics_->setDraws(modulo1_.NomeArchivio, ticket_ ? draws : std::move(draws),
                              ticket_ ? drawDates : std::move(drawDates));
    if (ticket_)
        ticket_->setDraws(modulo1_.NomeArchivio, std::move(draws), std::move(drawDates));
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

// The "Archivio" menu: the public history imported into the current archive, and its tail
// mended, with the same rules, lock and copies as drumo-archive's import and repair.
#include "Form1.h"

#include "ArchiveText.h"
#include "DayText.h"
#include "DrawMark.h"
#include "FailureText.h"
#include "HistoryImport.h"
#include "ListColumn.h"
#include "Modulo1.h"
#include "Repair.h"
#include "UiServices.h"
#include "Wheels.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

const QString kNoArchive = QStringLiteral(
    "Non c'\u00e8 un archivio corrente: immettine il nome all'avvio o caricalo con \"Carica "
    "Archivio\"");
const QString kNothingImported = QStringLiteral("; nulla \u00e8 stato importato");

QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Where the installed history lies: share/drumo beside the program's folder on Linux, the
// program's own folder on Windows; the archive's folder when neither holds it.
QString historyFolder(const QString& archive) {
    const QDir programs(QCoreApplication::applicationDirPath());
    for (const QString& folder :
         {programs.filePath(QStringLiteral("../share/drumo")), programs.path()})
        if (QFileInfo::exists(QDir(folder).filePath(QStringLiteral("storico.txt"))))
            return QDir::cleanPath(folder);
    return QFileInfo(archive).absolutePath();
}

QString recoveredText(std::int64_t bytes, const std::string& copy) {
    if (bytes <= 0)
        return QString();
    return QStringLiteral("\n\nUn'estrazione interrotta (%1 byte) \u00e8 stata tagliata e "
                          "conservata in %2.")
        .arg(bytes)
        .arg(fromUtf8(copy));
}

// Leftovers of an earlier import that held more than the archive, kept instead of removed.
QString keptText(const archive::ImportResult& r) {
    QString text;
    for (const std::string& kept : r.keptLeftovers)
        text += QStringLiteral("\n\nUn'importazione precedente, interrotta, aveva lasciato "
                               "accanto all'archivio pi\u00f9 di quanto contenga: \u00e8 "
                               "conservata in %1.")
                    .arg(fromUtf8(kept));
    return text;
}

// How many of the archive's draws have a date now, or why none could be written.
QString datedText(const archive::ImportResult& r) {
    if (r.datesUnwritten)
        return QStringLiteral("\n\nLe date delle estrazioni non hanno potuto essere scritte "
                              "accanto all'archivio.");
    return QStringLiteral("\n\n%1 estrazioni dell'archivio hanno una data.").arg(r.dated);
}

const QString kHistoryStart =
    QStringLiteral("Lo storico fornito con Drumo comincia il 7 gennaio 1939: un archivio "
                   "cominciato prima ne differisce.");

// The first draw of the archive that is not the history's, in words.
QString differenceText(const archive::ImportResult& r, const QString& name) {
    const archive::Difference& d = r.difference;
    const auto numbers = [](const std::string& text) {
        return text.empty() ? QStringLiteral("nessun numero") : fromUtf8(text);
    };
    return QStringLiteral("%1 estrazioni dell'archivio %2 differiscono dallo storico scelto. La "
                          "prima \u00e8 l'estrazione %3, del %4: su %5 l'archivio ha %6, lo "
                          "storico %7.")
        .arg(r.differences)
        .arg(name)
        .arg(d.draw)
        .arg(dayText(d.date),
             QString::fromLatin1(archive::kWheelNames[static_cast<std::size_t>(d.wheel)].data()),
             numbers(d.archive), numbers(d.history));
}

// What the import did, said to the user; empty for the refusals that ask what to do.
QString importText(const archive::ImportResult& r, const QString& name) {
    using Outcome = archive::ImportResult::Outcome;
    switch (r.outcome) {
    case Outcome::Imported:
        return (r.replaced > 0
                    ? QStringLiteral("Sostituite %1 estrazioni dell'archivio con quelle dello "
                                     "storico; l'archivio com'era \u00e8 conservato in %2.\n\n")
                          .arg(r.replaced)
                          .arg(fromUtf8(r.replacedCopy))
                    : QString()) +
               QStringLiteral("Importate %1 estrazioni nell'archivio %2.").arg(r.draws).arg(name) +
               (r.unsynced.empty()
                    ? QString()
                    : QStringLiteral("\n\nL'archivio \u00e8 aggiornato, ma la sua cartella non "
                                     "ha potuto essere salvata su disco: se ora mancasse la "
                                     "corrente, potrebbe tornare quello di prima.")) +
               datedText(r) + recoveredText(r.recoveredBytes, r.recoveredCopy) + keptText(r);
    case Outcome::NothingNew:
        return QStringLiteral("Nessuna estrazione nuova: l'archivio %1 contiene gi\u00e0 "
                              "l'ultima estrazione dello storico, del %2.")
                   .arg(name, dayText(r.historyLastDate)) +
               datedText(r) + recoveredText(r.recoveredBytes, r.recoveredCopy) + keptText(r);
    case Outcome::NotFound:
    case Outcome::Differs:
        return QString();
    case Outcome::Ambiguous:
        return QStringLiteral("Le estrazioni dell'archivio %1 si ritrovano in pi\u00f9 punti "
                              "dello storico scelto: non si pu\u00f2 dire dove termina")
                   .arg(name) +
               kNothingImported + QLatin1Char('.');
    case Outcome::AllRefused:
        return QStringLiteral("L'archivio %1 contiene gi\u00e0 %2 estrazioni dello storico, che "
                              "sarebbero aggiunte di nuovo")
                   .arg(name)
                   .arg(r.recognised) +
               kNothingImported + QLatin1Char('.');
    case Outcome::BadHistory:
        return QStringLiteral("Il file scelto non \u00e8 uno storico delle estrazioni (riga %1)")
                   .arg(r.line) +
               kNothingImported + QLatin1Char('.');
    case Outcome::PartialTail:
    case Outcome::Interrupted:
        return QStringLiteral("L'archivio %1 non termina con un'estrazione completa: usa "
                              "\"Ripara archivio...\"")
                   .arg(name) +
               kNothingImported + QLatin1Char('.');
    case Outcome::ImportLeft:
        return QStringLiteral("L'archivio %1 manca, ma accanto c'\u00e8 un'importazione "
                              "completa di esso: \"Ripara archivio...\" la rimette al suo "
                              "posto")
                   .arg(name) +
               kNothingImported + QLatin1Char('.');
    case Outcome::Changed:
        return QStringLiteral("L'archivio %1 \u00e8 stato modificato da un altro programma "
                              "durante l'importazione")
                   .arg(name) +
               kNothingImported +
               QStringLiteral(", e quanto vi \u00e8 stato scritto \u00e8 rimasto.");
    case Outcome::Busy:
        return QStringLiteral("L'archivio %1 \u00e8 in uso da un altro programma").arg(name) +
               kNothingImported + QLatin1Char('.');
    case Outcome::SameFile:
        return QStringLiteral("Lo storico scelto \u00e8 l'archivio stesso") + kNothingImported +
               QLatin1Char('.');
    case Outcome::Linked:
        return QStringLiteral("L'archivio %1 ha altri nomi (collegamenti fisici), che "
                              "resterebbero con le vecchie estrazioni")
                   .arg(name) +
               kNothingImported + QLatin1Char('.');
    case Outcome::HistoryUnreadable:
        return QStringLiteral("Impossibile leggere il file scelto") + kNothingImported +
               QLatin1Char('.');
    case Outcome::CannotOpen:
    case Outcome::CannotWrite:
        break;
    }
    return QStringLiteral("Impossibile scrivere l'archivio %1, che \u00e8 rimasto com'era.")
        .arg(name);
}

} // namespace

void Form1::ImportaStorico_Click() {
    const QString name = modulo1_.NomeArchivio;
    if (name.isEmpty()) {
        ui_.message(kNoArchive);
        return;
    }
    const QString history = ui_.openFileName(
        QStringLiteral("Importa storico"), historyFolder(name),
        QStringLiteral("Storico delle estrazioni (*.txt *.zip);;Tutti i file (*)"));
    if (history.isEmpty())
        return;
    archive::ImportRequest request;
    request.history = archivePath(history);
    request.archive = archivePath(name);
    request.progress = [this](std::uint64_t read, std::uint64_t total) {
        if (total > 0)
            ui_.progress(QStringLiteral("Importazione dello storico..."),
                         static_cast<int>(std::min<std::uint64_t>(99, read * 100 / total)));
    };
    archive::ImportResult result = archive::importHistory(request);
    ui_.progress(QString(), 100);
    const QString shown = shownPath(name);
    QString text = importText(result, shown);
    // Only an archive the history does not know at all may take every draw; one that differs
    // from it somewhere may take the history's draws there.
    if (text.isEmpty()) {
        const bool differs = result.outcome == archive::ImportResult::Outcome::Differs;
        const QString question =
            differs ? differenceText(result, shown) + QLatin1Char(' ') + kHistoryStart +
                          QStringLiteral("\n\nPrendere le estrazioni dello storico al posto di "
                                         "quelle che differiscono? Una copia dell'archivio "
                                         "com'\u00e8 ora resta accanto ad esso.")
                    : QStringLiteral("Nessuna estrazione dell'archivio %1 \u00e8 nello storico "
                                     "scelto (immesse a mano, o da un altro storico). ")
                              .arg(shown) +
                          kHistoryStart +
                          QStringLiteral("\n\nAggiungere comunque tutte le estrazioni dello "
                                         "storico?");
        if (!ui_.confirm(question)) {
            showArchiveAsOnDisk();
            return;
        }
        (differs ? request.replace : request.all) = true;
        result = archive::importHistory(request);
        ui_.progress(QString(), 100);
        text = importText(result, shown);
        if (text.isEmpty())
            text = differenceText(result, shown) + kNothingImported + QLatin1Char('.');
    }
    ui_.message(text);
    showArchiveAsOnDisk();
}

void Form1::RiparaArchivio_Click() {
    using Outcome = archive::RepairResult::Outcome;
    const QString name = modulo1_.NomeArchivio;
    if (name.isEmpty()) {
        ui_.message(kNoArchive);
        return;
    }
    const QString shown = shownPath(name);
    if (!ui_.confirm(QStringLiteral("Riparare l'archivio %1? Quanto segue l'ultima estrazione "
                                    "completa viene tagliato e conservato in un file accanto "
                                    "all'archivio.")
                         .arg(shown)))
        return;
    const archive::RepairResult r = archive::repairArchive(archivePath(name));
    QString text;
    switch (r.outcome) {
    case Outcome::NothingToRepair:
        text = QStringLiteral("L'archivio %1 termina con un'estrazione completa (%2 estrazioni): "
                              "nulla da riparare.")
                   .arg(shown, QString::number(r.draws));
        break;
    case Outcome::AddedLineEnd:
        text = QStringLiteral("All'ultima riga dell'archivio %1 mancava il fine riga, ora "
                              "aggiunto; contiene %2 estrazioni complete.")
                   .arg(shown, QString::number(r.draws));
        break;
    case Outcome::Cut:
        text = QStringLiteral("Tagliati %1 byte dall'archivio %2, conservati in %3; contiene %4 "
                              "estrazioni complete.")
                   .arg(QString::number(r.cutBytes), shown, fromUtf8(r.copy),
                        QString::number(r.draws));
        break;
    case Outcome::Busy:
        text = QStringLiteral("L'archivio %1 \u00e8 in uso da un altro programma; nulla \u00e8 "
                              "stato riparato.")
                   .arg(shown);
        break;
    case Outcome::CannotOpen:
        text = QStringLiteral("Il file non esiste, crearlo");
        break;
    case Outcome::CannotWrite:
        text = QStringLiteral("Impossibile riparare l'archivio %1: nulla \u00e8 stato tagliato.")
                   .arg(shown);
        if (const QString why = causeText(r.cause, shown); !why.isEmpty())
            text += QLatin1Char(' ') + why;
        break;
    }
    if (!r.restoredImport.empty())
        text = QStringLiteral("L'archivio %1 mancava: al suo posto c'\u00e8 ora l'importazione "
                              "completa che era accanto (%2).\n\n")
                   .arg(shown, fromUtf8(r.restoredImport)) +
               text;
    if (r.sideFileLeft)
        text += QStringLiteral("\n\nIl file accanto all'archivio di un'immissione interrotta "
                               "(%1) non prova nulla, ma non \u00e8 stato possibile "
                               "eliminarlo.")
                    .arg(fromUtf8(archive::drawMarkPath(
                        archive::FileOps::native().resolve(archivePath(name)))));
    ui_.message(text + recoveredText(r.recoveredBytes, r.recoveredCopy));
    showArchiveAsOnDisk();
}

void Form1::showArchiveAsOnDisk() {
    for (ListColumn* list : lists_)
        list->clear();
    loadColumns();
}

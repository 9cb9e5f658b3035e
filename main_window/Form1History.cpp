// The "Archivio" menu: the public history imported into the current archive, and its tail
// mended, with the same rules, lock and copies as drumo-archive's import and repair.
#include "Form1.h"

#include "ArchiveText.h"
#include "DrawMark.h"
#include "FailureText.h"
#include "HistoryImport.h"
#include "ListColumn.h"
#include "Modulo1.h"
#include "Repair.h"
#include "UiServices.h"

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

// What the import did, said to the user; empty for the refusals that offer to append all.
QString importText(const archive::ImportResult& r, const QString& name) {
    using Outcome = archive::ImportResult::Outcome;
    switch (r.outcome) {
    case Outcome::Imported:
        return QStringLiteral("Importate %1 estrazioni nell'archivio %2.").arg(r.draws).arg(name) +
               (r.unsynced.empty()
                    ? QString()
                    : QStringLiteral("\n\nL'archivio \u00e8 aggiornato, ma la sua cartella non "
                                     "ha potuto essere salvata su disco: se ora mancasse la "
                                     "corrente, potrebbe tornare quello di prima.")) +
               recoveredText(r.recoveredBytes, r.recoveredCopy) + keptText(r);
    case Outcome::NothingNew:
        return QStringLiteral("Nessuna estrazione nuova: l'archivio %1 termina gi\u00e0 con "
                              "l'ultima estrazione dello storico.")
                   .arg(name) +
               recoveredText(r.recoveredBytes, r.recoveredCopy);
    case Outcome::NotFound:
    case Outcome::Ambiguous:
        return QString();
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
    const QString history =
        ui_.openFileName(QStringLiteral("Importa storico"), historyFolder(name),
                         QStringLiteral("Storico delle estrazioni (*.txt);;Tutti i file (*)"));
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
    if (text.isEmpty()) {
        const QString why =
            result.outcome == archive::ImportResult::Outcome::NotFound
                ? QStringLiteral("L'ultima estrazione dell'archivio %1 non \u00e8 nello storico "
                                 "scelto (immessa a mano, o da un altro storico).")
                : QStringLiteral("Le ultime estrazioni dell'archivio %1 compaiono pi\u00f9 volte "
                                 "nello storico scelto: non si pu\u00f2 dire dove termina.");
        if (!ui_.confirm(why.arg(shown) + QStringLiteral("\n\nAggiungere comunque tutte le "
                                                         "estrazioni dello storico?"))) {
            showArchiveAsOnDisk();
            return;
        }
        request.all = true;
        result = archive::importHistory(request);
        ui_.progress(QString(), 100);
        text = importText(result, shown);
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

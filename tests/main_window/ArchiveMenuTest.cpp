// The "Archivio" menu: the history imported into the current archive through a scripted file
// dialog, and its tail repaired after a confirmation; every message, and the columns after.
#include "ArchiveWriter.h"
#include "DayText.h"
#include "Form1Harness.h"
#include "History.h"
#include "LetteredHistory.h"
#include "TempDir.h"
#include "ZipMaker.h"

#include <QtTest>

#include <filesystem>

namespace {

const QString kCaption = QStringLiteral("Importa storico");

class ArchiveMenuTest : public QObject {
    Q_OBJECT

    TempDir dir;
    std::string archive = dir.file("archivio.txt");
    std::string storico = dir.file("storico.txt");

    // Imports through the menu, answering the file dialog and then each question in turn.
    void importInto(Form1Harness& h, const QStringList& answers) {
        h.ui.answer(answers);
        h.trigger("ImportaStorico");
    }

private slots:
    void init() {
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            std::filesystem::remove_all(entry.path());
    }

    void importsOnlyWhatIsNewAndShowsTheArchiveAsOnDisk() {
        writeBytes(storico, letteredHistory("ABC"));
        const QString name = QString::fromStdString(archive);
        const QString dated = QStringLiteral("\n\n%1 estrazioni dell'archivio hanno una data.");
        Form1Harness h(name);
        importInto(h, {QString::fromStdString(storico)});
        QCOMPARE(h.ui.prompts, QStringList{kCaption});
        QCOMPARE(h.ui.messages,
                 QStringList{QStringLiteral("Importate 3 estrazioni nell'archivio %1.").arg(name) +
                             dated.arg(3)});
        for (int p = 1; p <= 5; ++p)
            QCOMPARE(h.list(p)->count(), 60);
        QCOMPARE(h.rows(1).first(), QStringLiteral("1"));

        // Again with the same history: nothing new, nothing written.
        const std::string before = readBytes(archive);
        const auto nothingNew = [&](const char* last, int count) {
            return QStringLiteral("Nessuna estrazione nuova: l'archivio %1 contiene gi\u00e0 "
                                  "l'ultima estrazione dello storico, del %2.")
                       .arg(name, dayText(std::string(last))) +
                   dated.arg(count);
        };
        h.ui.messages.clear();
        importInto(h, {QString::fromStdString(storico)});
        QCOMPARE(h.ui.messages, QStringList{nothingNew("2020/01/04", 3)});
        QCOMPARE(readBytes(archive), before);

        // A newer history adds its one new draw.
        writeBytes(storico, letteredHistory("ABCD"));
        h.ui.messages.clear();
        importInto(h, {QString::fromStdString(storico)});
        QCOMPARE(h.ui.messages,
                 QStringList{QStringLiteral("Importate 1 estrazioni nell'archivio %1.").arg(name) +
                             dated.arg(4)});
        QCOMPARE(h.list(1)->count(), 80);

        // An older one: nothing new, and the dates it does not give stay.
        writeBytes(storico, letteredHistory("AB"));
        h.ui.messages.clear();
        importInto(h, {QString::fromStdString(storico)});
        QCOMPARE(h.ui.messages, QStringList{nothingNew("2020/01/03", 4)});
    }

    // An archive named without a folder: the question and the messages say which folder.
    void theArchiveIsNamedByItsWholePath() {
        writeBytes(storico, letteredHistory("A"));
        const QString before = QDir::currentPath();
        QDir::setCurrent(QString::fromStdString(dir.path().string()));
        Form1Harness h(QStringLiteral("archivio.txt"));
        importInto(h, {QString::fromStdString(storico)});
        h.ui.answer(QStringLiteral("no"));
        h.trigger("RiparaArchivio");
        QDir::setCurrent(before);
        const QString whole = QString::fromStdString(archive);
        QCOMPARE(
            h.ui.messages,
            QStringList{QStringLiteral("Importate 1 estrazioni nell'archivio %1.\n\n1 estrazioni "
                                       "dell'archivio hanno una data.")
                            .arg(whole)});
        QCOMPARE(h.ui.prompts.last(),
                 QStringLiteral("Riparare l'archivio %1? Quanto segue l'ultima estrazione "
                                "completa viene tagliato e conservato in un file accanto "
                                "all'archivio.")
                     .arg(whole));
    }

    // The official zip, picked in the dialog as it was downloaded.
    void takesTheOfficialZip() {
        const std::string zip = dir.file("storico.zip");
        writeBytes(zip, zipOf({{"storico.txt", letteredHistory("ABC")}}));
        Form1Harness h(QString::fromStdString(archive));
        importInto(h, {QString::fromStdString(zip)});
        QCOMPARE(h.ui.messages,
                 QStringList{QStringLiteral("Importate 3 estrazioni nell'archivio %1.\n\n3 "
                                            "estrazioni dell'archivio hanno una data.")
                                 .arg(QString::fromStdString(archive))});
        QCOMPARE(h.list(1)->count(), 60);
    }

    void anArchiveOfTypedDrawsAsksBeforeAppendingAll() {
        writeBytes(storico, letteredHistory("AB"));
        Form1Harness h(QString::fromStdString(archive));
        h.ui.answer(drawAnswers(1));
        h.click("Command1");
        const std::string typed = readBytes(archive);
        const QString question =
            QStringLiteral("Nessuna estrazione dell'archivio %1 \u00e8 nello storico scelto "
                           "(immesse a mano, o da un altro storico). Lo storico fornito con "
                           "Drumo comincia il 7 gennaio 1939: un archivio cominciato prima ne "
                           "differisce.\n\nAggiungere comunque tutte le estrazioni dello "
                           "storico?")
                .arg(QString::fromStdString(archive));
        // Declined: nothing written, no message.
        h.ui.prompts.clear();
        importInto(h, {QString::fromStdString(storico), QStringLiteral("no")});
        QCOMPARE(h.ui.prompts, (QStringList{kCaption, question}));
        QVERIFY(h.ui.messages.isEmpty());
        QCOMPARE(readBytes(archive), typed);
        // Accepted: every draw of the history after the typed one.
        importInto(h, {QString::fromStdString(storico), QStringLiteral("yes")});
        QCOMPARE(h.ui.messages,
                 QStringList{QStringLiteral("Importate 2 estrazioni nell'archivio %1.\n\n2 "
                                            "estrazioni dell'archivio hanno una data.")
                                 .arg(QString::fromStdString(archive))});
        QCOMPARE(h.list(1)->count(), 60);
        QCOMPARE(h.rows(1).first(), QStringLiteral("1"));
    }

    // The week's draw typed by hand with one number wrong, then a history that holds it: the
    // import names the difference and asks; declined, nothing changes; accepted, the history's
    // draw takes its place and the archive as it was is kept beside it.
    void aTypedDrawThatDiffersAsksBeforeTakingTheHistorys() {
        writeBytes(storico, letteredHistory("AB"));
        const QString name = QString::fromStdString(archive);
        Form1Harness h(name);
        importInto(h, {QString::fromStdString(storico)});
        const std::vector<archive::Record> official =
            history::toRecords(history::parse(letteredHistory("ABC")));
        QStringList answers;
        for (int w = 0; w < 10; ++w)
            for (int p = 0; p < 5; ++p)
                answers << QString::fromStdString(official[20 + w][p]);
        answers[5 * 3 + 1] = QStringLiteral("90"); // Genova's second number
        h.ui.answer(answers);
        h.click("Command1");
        const std::string typed = readBytes(archive);
        writeBytes(storico, letteredHistory("ABCD"));
        const QString question =
            QStringLiteral("1 estrazioni dell'archivio %1 differiscono dallo storico scelto. La "
                           "prima \u00e8 l'estrazione 3, del %2: su Genova l'archivio ha %3, lo "
                           "storico %4. Lo storico fornito con Drumo comincia il 7 gennaio 1939: "
                           "un archivio cominciato prima ne differisce.\n\nPrendere le "
                           "estrazioni dello storico al posto di quelle che differiscono? Una "
                           "copia dell'archivio com'\u00e8 ora resta accanto ad esso.")
                .arg(name, dayText(std::string("2020/01/04")),
                     answers.mid(15, 5).join(QLatin1Char(' ')),
                     QString::fromStdString(official[23][0] + " " + official[23][1] + " " +
                                            official[23][2] + " " + official[23][3] + " " +
                                            official[23][4]));
        h.ui.prompts.clear();
        h.ui.messages.clear();
        importInto(h, {QString::fromStdString(storico), QStringLiteral("no")});
        QCOMPARE(h.ui.prompts, (QStringList{kCaption, question}));
        QVERIFY(h.ui.messages.isEmpty());
        QCOMPARE(readBytes(archive), typed);

        importInto(h, {QString::fromStdString(storico), QStringLiteral("yes")});
        QCOMPARE(h.ui.messages.size(), 1);
        QVERIFY2(h.ui.messages[0].startsWith(QStringLiteral("Sostituite 1 estrazioni "
                                                            "dell'archivio con quelle dello "
                                                            "storico; l'archivio com'era \u00e8 "
                                                            "conservato in ")),
                 qPrintable(h.ui.messages[0]));
        QVERIFY2(h.ui.messages[0].endsWith(
                     QStringLiteral(
                         "Importate 1 estrazioni nell'archivio %1.\n\n4 estrazioni dell'archivio "
                         "hanno una data.")
                         .arg(name)),
                 qPrintable(h.ui.messages[0]));
        std::string ABCD;
        for (const archive::Record& r : history::toRecords(history::parse(letteredHistory("ABCD"))))
            ABCD += archive::formatRecord(r);
        QCOMPARE(readBytes(archive), ABCD);
        QCOMPARE(h.list(2)->row(2 * 23), QString::fromStdString(official[23][1]));
    }

    void refusalsSayWhyAndLeaveTheArchive() {
        writeBytes(storico, letteredHistory("AB"));
        writeBytes(dir.file("notes.txt"), "not a history\n");
        std::filesystem::create_directory(dir.file("folder"));
        struct Case {
            std::string picked;
            bool held; // another writer holds the archive
            QString message;
        };
        const QString nothing = QStringLiteral("; nulla \u00e8 stato importato.");
        const QString name = QString::fromStdString(archive);
        const std::vector<Case> cases = {
            {dir.file("notes.txt"), false,
             QStringLiteral("Il file scelto non \u00e8 uno storico delle estrazioni (riga 1)") +
                 nothing},
            {dir.file("folder"), false,
             QStringLiteral("Impossibile leggere il file scelto") + nothing},
            {dir.file("missing.txt"), false,
             QStringLiteral("Impossibile leggere il file scelto") + nothing},
            {storico, true,
             QStringLiteral("L'archivio %1 \u00e8 in uso da un altro programma").arg(name) +
                 nothing},
            {archive, false,
             QStringLiteral("Lo storico scelto \u00e8 l'archivio stesso") + nothing},
        };
        std::string draw;
        for (int w = 0; w < 10; ++w)
            draw += "\"1\",\"2\",\"3\",\"4\",\"5\"\r\n";
        for (const Case& c : cases) {
            writeBytes(archive, draw);
            const std::string before = readBytes(archive);
            Form1Harness h(name);
            {
                std::optional<archive::ArchiveWriter> holder;
                if (c.held)
                    holder.emplace(archive);
                importInto(h, {QString::fromStdString(c.picked)});
            }
            QCOMPARE(h.ui.messages, QStringList{c.message});
            QCOMPARE(readBytes(archive), before);
        }
        // A tail that is not a whole draw points at the repair.
        writeBytes(archive, "\"1\",\"2\",\"3\",\"4\",\"5\"\r\n");
        Form1Harness h(name);
        importInto(h, {QString::fromStdString(storico)});
        QCOMPARE(h.ui.messages,
                 QStringList{QStringLiteral("L'archivio %1 non termina con un'estrazione "
                                            "completa: usa \"Ripara archivio...\"")
                                 .arg(name) +
                             nothing});
    }

    void cancellingTheDialogOrHavingNoArchiveChangesNothing() {
        writeBytes(storico, letteredHistory("AB"));
        Form1Harness h(QString::fromStdString(archive));
        importInto(h, {QString()});
        QVERIFY(h.ui.messages.isEmpty());
        QVERIFY(!std::filesystem::exists(archive));

        Form1Harness unnamed{QString()};
        unnamed.trigger("ImportaStorico");
        unnamed.trigger("RiparaArchivio");
        const QString none = QStringLiteral("Non c'\u00e8 un archivio corrente: immettine il nome "
                                            "all'avvio o caricalo con \"Carica Archivio\"");
        QCOMPARE(unnamed.ui.messages, (QStringList{none, none}));
        QVERIFY(unnamed.ui.prompts.isEmpty());
    }

    void repairCutsThePartialDrawAfterAskingAndSaysWhereItIsKept() {
        writeBytes(storico, letteredHistory("AB"));
        Form1Harness h(QString::fromStdString(archive));
        importInto(h, {QString::fromStdString(storico)});
        const std::string whole = readBytes(archive);
        const std::string tail = "\"1\",\"2\",\"3\",\"4\",\"5\"\r\n\"6\",\"7";
        writeBytes(archive, whole + tail);
        const QString name = QString::fromStdString(archive);
        const QString question =
            QStringLiteral("Riparare l'archivio %1? Quanto segue l'ultima estrazione completa "
                           "viene tagliato e conservato in un file accanto all'archivio.")
                .arg(name);

        h.ui.prompts.clear();
        h.ui.messages.clear();
        h.ui.answer(QStringLiteral("no"));
        h.trigger("RiparaArchivio");
        QCOMPARE(h.ui.prompts, QStringList{question});
        QVERIFY(h.ui.messages.isEmpty());
        QCOMPARE(readBytes(archive), whole + tail);

        h.ui.answer(QStringLiteral("yes"));
        h.trigger("RiparaArchivio");
        QCOMPARE(readBytes(archive), whole);
        std::string copy;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            if (entry.path().filename().string().rfind("archivio.txt.cut-", 0) == 0)
                copy = entry.path().string();
        QCOMPARE(readBytes(copy), tail);
        QCOMPARE(h.ui.messages,
                 QStringList{QStringLiteral("Tagliati %1 byte dall'archivio %2, conservati in "
                                            "%3; contiene 2 estrazioni complete.")
                                 .arg(tail.size())
                                 .arg(name, QString::fromStdString(copy))});
        QCOMPARE(h.list(1)->count(), 40);
    }

    // After an import the newest draw is far down: one entry scrolls every column to it, level
    // with the wheel names, and each column then scrolls on its own again.
    void theNewestDrawIsAtHand() {
        writeBytes(storico, letteredHistory("ABCDEFG"));
        Form1Harness h(QString::fromStdString(archive));
        importInto(h, {QString::fromStdString(storico)});
        QCOMPARE(h.list(1)->count(), 140);
        h.trigger("UltimaEstrazione");
        const std::vector<archive::Record> records = readArchive(archive);
        for (int p = 1; p <= 5; ++p) {
            QCOMPARE(h.list(p)->topRow(), 120);
            // Bari's value of the last draw on top, Venezia's nine value rows below.
            QCOMPARE(h.list(p)->row(120), QString::fromStdString(records[60][p - 1]));
            QCOMPARE(h.list(p)->row(138), QString::fromStdString(records[69][p - 1]));
        }
        h.list(2)->scrollToRow(0);
        QCOMPARE(h.list(2)->topRow(), 0);
        QCOMPARE(h.list(1)->topRow(), 120);
        // A draw cut short: as near its start as the end allows; and empty columns stay so.
        writeBytes(archive, readBytes(archive) + "1,2,3,4,5\r\n1,2,3,4,5\r\n1,2,3,4,5\r\n");
        h.ui.answer(QString::fromStdString(archive));
        h.click("Command2");
        QCOMPARE(h.list(1)->count(), 146);
        h.trigger("UltimaEstrazione");
        QCOMPARE(h.list(1)->topRow(), 146 - h.list(1)->visibleRows());
        h.click("Command4");
        h.trigger("UltimaEstrazione");
        QCOMPARE(h.list(1)->topRow(), 0);
    }
};

} // namespace

QTEST_MAIN(ArchiveMenuTest)
#include "ArchiveMenuTest.moc"

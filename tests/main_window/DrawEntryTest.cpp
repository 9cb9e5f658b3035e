#include "ArchiveWriter.h"
#include "Form1Harness.h"
#include "TempDir.h"

#include <QDir>
#include <QtTest>

#include <filesystem>

namespace {

const QString kEntryFailure =
    QStringLiteral("Non hai immesso il nome del file dove salvare i dati, riavviare il programma");

QStringList entryPrompts() {
    QStringList prompts;
    for (int wheel = 0; wheel < 10; ++wheel)
        for (int p = 1; p <= 5; ++p)
            prompts << QStringLiteral("Numero %1 ").arg(p);
    return prompts;
}

class DrawEntryTest : public QObject {
    Q_OBJECT
private slots:
    void aWholeDrawFillsTheColumnsAndTheArchive() {
        TempDir dir;
        const std::string path = dir.file("draws.txt");
        Form1Harness h(QString::fromStdString(path));
        h.ui.answer(drawAnswers(1));
        h.click("Command1");

        QCOMPARE(h.ui.prompts, entryPrompts());
        QVERIFY(h.ui.messages.isEmpty());
        for (int p = 1; p <= 5; ++p) {
            QStringList expected;
            for (int wheel = 0; wheel < 10; ++wheel)
                expected << QString::number(1 + wheel * 5 + (p - 1)) << QString();
            QCOMPARE(h.rows(p), expected);
        }
        const auto records = readArchive(path);
        QCOMPARE(records.size(), std::size_t{10});
        QCOMPARE(records[0], (archive::Record{"1", "2", "3", "4", "5"}));
        QCOMPARE(records[9], (archive::Record{"46", "47", "48", "49", "50"}));
    }

    void cancelledPromptsGiveEmptyValues() {
        TempDir dir;
        const std::string path = dir.file("empty.txt");
        Form1Harness h(QString::fromStdString(path));
        h.trigger("Dati"); // every prompt cancelled
        QCOMPARE(h.ui.prompts.size(), 50);
        QVERIFY(h.ui.messages.isEmpty());
        for (int p = 1; p <= 5; ++p)
            QCOMPARE(h.rows(p), QStringList(20, QString()));
        QCOMPARE(readArchive(path), std::vector<archive::Record>(10, archive::Record{}));
    }

    void aSecondDrawGoesBelowTheFirst() {
        TempDir dir;
        const std::string path = dir.file("two.txt");
        Form1Harness h(QString::fromStdString(path));
        h.ui.answer(drawAnswers(1));
        h.click("Command1");
        h.ui.answer(drawAnswers(101));
        h.click("Command1");
        QCOMPARE(h.list(1)->count(), 40);
        QCOMPARE(h.list(1)->row(20), QStringLiteral("101"));
        const auto records = readArchive(path);
        QCOMPARE(records.size(), std::size_t{20});
        QCOMPARE(records[10][0], std::string("101"));
    }

    void eachWheelIsOnDiskBeforeTheNextIsAskedFor() {
        TempDir dir;
        const std::string path = dir.file("live.txt");
        Form1Harness h(QString::fromStdString(path));
        h.ui.answer(drawAnswers(1));
        int promptNumber = 0;
        bool inStep = true;
        h.ui.onPrompt = [&](const QString&) {
            const int wheel = promptNumber++ / 5;
            if (promptNumber % 5 == 1)
                inStep = inStep && readArchive(path).size() == std::size_t(wheel) &&
                         h.list(1)->count() == 2 * wheel;
        };
        h.click("Command1");
        QVERIFY(inStep);
    }

    void valuesAreKeptAsTyped() {
        TempDir dir;
        const std::string path = dir.file("typed.txt");
        Form1Harness h(QString::fromStdString(path));
        QStringList answers = drawAnswers(1);
        answers[0] = QStringLiteral(" 7 ");
        answers[1] = QStringLiteral("a,b");
        answers[2] = QStringLiteral("say \"x\"");
        answers[3] = QStringLiteral("007");
        h.ui.answer(answers);
        h.click("Command1");
        QCOMPARE(h.list(1)->row(0), QStringLiteral(" 7 "));
        QCOMPARE(readArchive(path)[0], (archive::Record{" 7 ", "a,b", "say \"x\"", "007", "5"}));
    }

    // The entry's own message first; then, when the system said why, the reason.
    void anUnusableNameFailsAtOnce_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("folder") << QStringLiteral("<dir>")
                                << QStringLiteral("<dir> non \u00e8 un file di dati (\u00e8 una "
                                                  "cartella o un dispositivo).");
        QTest::newRow("missing folder")
            << QStringLiteral("<dir>/no/such/folder/draws.txt")
            << QStringLiteral("La cartella dell'archivio <dir>/no/such/folder/draws.txt non "
                              "esiste.");
    }
    void anUnusableNameFailsAtOnce() {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        TempDir dir;
        name.replace(QStringLiteral("<dir>"), QString::fromStdString(dir.path().string()));
        reason.replace(QStringLiteral("<dir>"), QString::fromStdString(dir.path().string()));
        Form1Harness h(name);
        h.ui.answer(drawAnswers(1));
        h.click("Command1");
        QVERIFY(h.ui.prompts.isEmpty());
        const QStringList expected =
            reason.isEmpty() ? QStringList{kEntryFailure} : QStringList{kEntryFailure, reason};
        QCOMPARE(h.ui.messages, expected);
        QCOMPARE(h.list(1)->count(), 0);
        QVERIFY(std::filesystem::is_empty(dir.path()));
    }

    // A name in any script: the entry writes the file of that name, the load reads it back.
    void aNameWithAnAccentedLetterIsThatFile() {
        TempDir dir;
        const QString name = QDir(QString::fromStdU16String(dir.path().u16string()))
                                 .filePath(QStringLiteral("estrazioni \u00e8.txt"));
        Form1Harness h(name);
        h.ui.answer(drawAnswers(1));
        h.click("Command1");
        QVERIFY(h.ui.messages.isEmpty());
        QVERIFY(std::filesystem::exists(std::filesystem::path(name.toStdU16String())));
        QCOMPARE(std::distance(std::filesystem::directory_iterator(dir.path()),
                               std::filesystem::directory_iterator()),
                 1);
        h.ui.answer(name);
        h.click("Command2");
        QVERIFY(h.ui.messages.isEmpty());
        QCOMPARE(h.list(1)->count(), 20);
        QCOMPARE(h.list(1)->row(0), QStringLiteral("1"));
    }

    // An import or a second window writing the archive would put its records between two
    // wheels of this draw.
    void anArchiveInUseIsRefusedBeforeAnyPrompt() {
        TempDir dir;
        const std::string path = dir.file("busy.txt");
        archive::ArchiveWriter other(path);
        Form1Harness h(QString::fromStdString(path));
        h.ui.answer(drawAnswers(1));
        h.click("Command1");
        QVERIFY(h.ui.prompts.isEmpty());
        QCOMPARE(h.ui.messages,
                 (QStringList{kEntryFailure,
                              QStringLiteral("L'archivio %1 \u00e8 in uso da un altro programma o "
                                             "da un'altra immissione in corso: riprova quando "
                                             "avr\u00e0 finito.")
                                  .arg(QString::fromStdString(path))}));
        QCOMPARE(h.list(1)->count(), 0);
        other.close();

        h.ui.messages.clear();
        h.click("Command1");
        QVERIFY(h.ui.messages.isEmpty());
        QCOMPARE(readArchive(path).size(), std::size_t{10});
    }
};

} // namespace

QTEST_MAIN(DrawEntryTest)
#include "DrawEntryTest.moc"

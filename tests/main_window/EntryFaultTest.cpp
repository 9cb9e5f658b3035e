#include "ArchiveWriter.h"
#include "DrawMark.h"
#include "Form1Harness.h"
#include "TempDir.h"

#include <QProcess>

#include <QtTest>
#include <chrono>
#include <random>
#include <thread>

namespace {

QString runDriver(const std::string& archive, const char* mode, long amount,
                  int* exitCode = nullptr, QProcess::ExitStatus* status = nullptr) {
    QProcess driver;
    driver.start(
        QStringLiteral(ENTRY_DRIVER),
        {QString::fromStdString(archive), QString::fromLatin1(mode), QString::number(amount)});
    driver.waitForFinished(60000);
    if (exitCode)
        *exitCode = driver.exitCode();
    if (status)
        *status = driver.exitStatus();
    return QString::fromLocal8Bit(driver.readAllStandardOutput());
}

std::vector<archive::Record> firstDrawRecords(int wheels) {
    std::vector<archive::Record> records;
    for (int w = 0; w < wheels; ++w) {
        archive::Record r;
        for (int p = 0; p < 5; ++p)
            r[p] = std::to_string(1 + 5 * w + p);
        records.push_back(r);
    }
    return records;
}

std::size_t bytesOf(const std::vector<archive::Record>& records) {
    std::size_t n = 0;
    for (const auto& r : records)
        n += archive::formatRecord(r).size();
    return n;
}

class EntryFaultTest : public QObject {
    Q_OBJECT
private slots:
    void aFullDiskAtAnyWheelLeavesTheArchiveAsItWas() {
        TempDir dir;
        const std::string path = dir.file("limited.txt");
        std::string before;
        for (int w = 0; w < archive::kRecordsPerDraw; ++w)
            before += archive::formatRecord({"9", "9", "9", "9", "9"});
        for (int wheels = 0; wheels < 10; ++wheels) {
            writeBytes(path, before);
            // Room for this many wheels and a few bytes of the next.
            const long limit =
                static_cast<long>(before.size() + bytesOf(firstDrawRecords(wheels)) + 5);
            int code = -1;
            const QString out = runDriver(path, "fsize", limit, &code);
            QCOMPARE(code, 0);
            QVERIFY2(out.contains(QStringLiteral("message: Non hai immesso il nome del file dove "
                                                 "salvare i dati, riavviare il programma\n"
                                                 "message: Il disco dell'archivio %1 ")
                                      .arg(QString::fromStdString(path))),
                     qPrintable(out));
            // The rows stay as they were shown; the file keeps whole draws only.
            QVERIFY2(out.contains(QStringLiteral("rows: %1").arg(2 * (wheels + 1))),
                     qPrintable(out));
            QCOMPARE(readBytes(path), before);
            QVERIFY(!std::filesystem::exists(
                archive::drawMarkPath(archive::FileOps::native().resolve(path))));
        }
    }

    void aKilledEntryIsCutBackByTheNextWriter() {
        TempDir dir;
        const std::string path = dir.file("killed.txt");
        const std::vector<archive::Record> earlier = firstDrawRecords(10);
        for (int k : {0, 1, 4, 9}) {
            writeBytes(path, std::string());
            {
                archive::ArchiveWriter writer(path);
                writer.append(earlier);
            }
            QProcess::ExitStatus status{};
            runDriver(path, "kill", k, nullptr, &status);
            QCOMPARE(status, QProcess::CrashExit);
            std::vector<archive::Record> left = earlier;
            for (const auto& r : firstDrawRecords(k))
                left.push_back(r);
            QCOMPARE(readArchive(path), left);

            // The next entry starts where the last whole draw ended.
            Form1Harness h(QString::fromStdString(path));
            h.ui.answer(drawAnswers(1));
            h.click("Command1");
            QVERIFY(h.ui.messages.isEmpty());
            std::vector<archive::Record> expected = earlier;
            for (const auto& r : firstDrawRecords(10))
                expected.push_back(r);
            QCOMPARE(readArchive(path), expected);
        }
    }

    // An archive cut short inside a draw, with no side file to say why (restored from a backup,
    // or written by an entry that could not make one): the entry refuses before its first prompt
    // and points at the repair; after it, the whole entry goes in after the last whole draw.
    void aTailNoSideFileExplainsIsRefusedUntilRepaired() {
        TempDir dir;
        const std::string path = dir.file("cut short.txt");
        std::string whole;
        for (const auto& r : firstDrawRecords(10))
            whole += archive::formatRecord(r);
        std::string tail;
        for (const auto& r : firstDrawRecords(6))
            tail += archive::formatRecord(r);
        writeBytes(path, whole + tail);
        const QString name = QString::fromStdString(path);
        Form1Harness h(name);
        h.ui.prompts.clear();
        h.click("Command1");
        QVERIFY(h.ui.prompts.isEmpty());
        QCOMPARE(
            h.ui.messages,
            (QStringList{QStringLiteral("Non hai immesso il nome del file dove salvare i dati, "
                                        "riavviare il programma"),
                         QStringLiteral("L'archivio %1 non termina con un'estrazione completa: "
                                        "un'estrazione aggiunta ora finirebbe sotto le ruote "
                                        "sbagliate. Nulla \u00e8 stato scritto.\n\nUsa "
                                        "\"Archivio\" > \"Ripara archivio...\": taglia quanto "
                                        "segue l'ultima estrazione completa e lo conserva in "
                                        "un file accanto all'archivio.")
                             .arg(name)}));
        QCOMPARE(h.list(1)->count(), 0);
        QCOMPARE(readBytes(path), whole + tail);

        h.ui.answer(QStringLiteral("yes"));
        h.trigger("RiparaArchivio");
        QCOMPARE(readBytes(path), whole);
        QCOMPARE(h.ui.messages.size(), 3);
        QVERIFY2(h.ui.messages[2].startsWith(QStringLiteral("Tagliati %1 byte").arg(tail.size())),
                 qPrintable(h.ui.messages[2]));

        h.ui.prompts.clear();
        h.ui.messages.clear();
        h.ui.answer(drawAnswers(1));
        h.click("Command1");
        QStringList fifty;
        for (int wheel = 0; wheel < 10; ++wheel)
            for (int p = 1; p <= 5; ++p)
                fifty << QStringLiteral("Numero %1 ").arg(p);
        QCOMPARE(h.ui.prompts, fifty);
        QVERIFY(h.ui.messages.isEmpty());
        std::vector<archive::Record> expected = firstDrawRecords(10);
        for (const auto& r : firstDrawRecords(10))
            expected.push_back(r);
        QCOMPARE(readArchive(path), expected);
        QCOMPARE(h.list(1)->count(), 20 + 20);
    }

    // Part of a draw that the side file does not prove to be an interrupted entry's: nothing is
    // cut, no prompt is shown, and the entry's message says it failed.
    void anUnprovenSideFileStopsTheEntryBeforeItsFirstPrompt() {
        TempDir dir;
        const std::string path = dir.file("unproven.txt");
        std::string bytes;
        for (const auto& r : firstDrawRecords(10))
            bytes += archive::formatRecord(r);
        for (const auto& r : firstDrawRecords(3))
            bytes += archive::formatRecord(r);
        writeBytes(path, bytes);
        const std::string mark = archive::drawMarkPath(archive::FileOps::native().resolve(path));
        writeBytes(mark, "drumo draw entry\nlength 0\n");
        Form1Harness h(QString::fromStdString(path));
        h.ui.answer(drawAnswers(1));
        h.click("Command1");
        QVERIFY(h.ui.prompts.isEmpty());
        QCOMPARE(h.ui.messages.size(), 2);
        QCOMPARE(h.ui.messages[0], QStringLiteral("Non hai immesso il nome del file dove salvare "
                                                  "i dati, riavviare il programma"));
        QVERIFY2(h.ui.messages[1].contains(QStringLiteral("\"Archivio\" > \"Ripara archivio...\"")),
                 qPrintable(h.ui.messages[1]));
        QCOMPARE(h.list(1)->count(), 0);
        QCOMPARE(readBytes(path), bytes);
        QVERIFY(std::filesystem::exists(mark));
    }

    // Killed at any moment, an entry leaves whole records of its first wheels at most, and the
    // next writer cuts them off: the archive is the old one or the old one with the whole draw.
    void anEntryKilledAtAnyMomentLeavesWholeDraws() {
        TempDir dir;
        const std::string path = dir.file("killed.txt");
        const std::vector<archive::Record> old = firstDrawRecords(10);
        const std::string oldBytes = [&] {
            std::string b;
            for (const auto& r : old)
                b += archive::formatRecord(r);
            return b;
        }();
        std::string fullBytes = oldBytes;
        for (const auto& r : firstDrawRecords(10))
            fullBytes += archive::formatRecord(r);
        constexpr int kPromptMicroseconds = 300;
        std::mt19937 random(1222);
        int cut = 0, whole = 0, untouched = 0;
        for (int i = 0; i < 200; ++i) {
            writeBytes(path, oldBytes);
            std::filesystem::remove(
                archive::drawMarkPath(archive::FileOps::native().resolve(path)));
            QProcess driver;
            driver.start(QStringLiteral(ENTRY_DRIVER),
                         {QString::fromStdString(path), QStringLiteral("slow"),
                          QString::number(kPromptMicroseconds)});
            QVERIFY(driver.waitForStarted());
            while (!driver.readAllStandardOutput().contains("entering"))
                QVERIFY(driver.waitForReadyRead(10000));
            // The fifty prompts take some 15 ms, and a little longer under load.
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 30000));
            driver.kill();
            QVERIFY(driver.waitForFinished(10000));

            const std::string left = readBytes(path);
            QVERIFY2(left.size() >= oldBytes.size() &&
                         left.compare(0, oldBytes.size(), oldBytes) == 0 &&
                         fullBytes.compare(0, left.size(), left) == 0,
                     "the file must be the old one followed by whole records of the draw");
            const std::size_t records = readArchive(path).size() - old.size();
            QVERIFY(left.size() ==
                    oldBytes.size() + bytesOf(firstDrawRecords(static_cast<int>(records))));
            { archive::ArchiveWriter next(path); }
            const std::string after = readBytes(path);
            QVERIFY2(after == oldBytes || after == fullBytes, qPrintable(QString::number(i)));
            if (after == fullBytes)
                ++whole;
            else if (records > 0)
                ++cut;
            else
                ++untouched;
        }
        // The kills landed before, inside and after the draw.
        QVERIFY(cut > 0);
        QVERIFY(whole + untouched > 0);
    }
};

} // namespace

QTEST_MAIN(EntryFaultTest)
#include "EntryFaultTest.moc"

#include "ArchiveWriter.h"
#include "Form1Harness.h"
#include "TempDir.h"

#include <QProcess>
#include <QtTest>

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
    void aFullDiskLeavesWholeRecordsAndTheRowsShown() {
        TempDir dir;
        const std::string path = dir.file("limited.txt");
        const archive::Record earlier{"9", "9", "9", "9", "9"};
        { archive::ArchiveWriter(path).append(earlier); }
        const std::size_t before = archive::formatRecord(earlier).size();
        // Room for two wheels and a few bytes of the third.
        const long limit = static_cast<long>(before + bytesOf(firstDrawRecords(2)) + 5);

        const QString out = runDriver(path, "fsize", limit);
        QVERIFY2(out.contains(QStringLiteral("message: Non hai immesso il nome del file dove "
                                             "salvare i dati, riavviare il programma")),
                 qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("rows: 6")), qPrintable(out));

        std::vector<archive::Record> expected{earlier};
        for (const auto& r : firstDrawRecords(2))
            expected.push_back(r);
        QCOMPARE(readArchive(path), expected);
        QCOMPARE(readBytes(path).size(), before + bytesOf(firstDrawRecords(2)));
    }

    void aKilledEntryKeepsEveryWheelEntered() {
        TempDir dir;
        const std::string path = dir.file("killed.txt");
        for (int k : {0, 1, 4, 9}) {
            std::filesystem::remove(path);
            QProcess::ExitStatus status{};
            runDriver(path, "kill", k, nullptr, &status);
            QCOMPARE(status, QProcess::CrashExit);
            QCOMPARE(readArchive(path), firstDrawRecords(k));

            // A later entry goes on cleanly after them.
            Form1Harness h(QString::fromStdString(path));
            h.ui.answer(drawAnswers(1));
            h.click("Command1");
            std::vector<archive::Record> expected = firstDrawRecords(k);
            for (const auto& r : firstDrawRecords(10))
                expected.push_back(r);
            QCOMPARE(readArchive(path), expected);
        }
    }
};

} // namespace

QTEST_MAIN(EntryFaultTest)
#include "EntryFaultTest.moc"

// Whatever the user points the commands at, the program neither crashes nor hangs, shows the
// command's message where opening or reading fails, and changes no byte of any file.
#include "Form1Harness.h"
#include "TempDir.h"

#include <QtTest>

#include <filesystem>
#include <map>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const QString kNoSuchFile = QStringLiteral("Il file non esiste, crearlo");
const QString kEntryFailure =
    QStringLiteral("Non hai immesso il nome del file dove salvare i dati, riavviare il programma");

// Every file under the folder, with its contents, and every other entry with its type.
std::map<std::string, std::string> snapshot(const fs::path& root) {
    std::map<std::string, std::string> state;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const fs::file_status status = fs::symlink_status(entry.path());
        state[entry.path().string()] =
            fs::is_regular_file(status)
                ? std::to_string(std::hash<std::string>{}(readBytes(entry.path().string())))
                : "<type " + std::to_string(int(status.type())) + ">";
    }
    return state;
}

class BadInputTest : public QObject {
    Q_OBJECT

    TempDir dir;
    QString at(const char* name) const { return QString::fromStdString(dir.file(name)); }

private slots:
    void initTestCase() {
        fs::create_directory(dir.file("folder"));
        writeBytes(dir.file("folder/kept.txt"), "\"1\",\"2\",\"3\",\"4\",\"5\"\r\n");
        QVERIFY(::mkfifo(dir.file("fifo").c_str(), 0600) == 0);
        std::mt19937 random(9);
        std::string noise(1 << 20, '\0');
        for (char& c : noise)
            c = static_cast<char>(random());
        writeBytes(dir.file("random.bin"), noise);
        writeBytes(dir.file("nul.txt"), std::string("\"a\0b\",\"\0\",3,4,5\r\n", 17));
        writeBytes(dir.file("long-line.txt"), std::string(50 << 20, 'x') + "\r\n");
        writeBytes(dir.file("trailing.txt"), "\"1\",\"2\",\"3\",\"4\",\"5\"\r\n\r\n");
        writeBytes(dir.file("truncated.txt"), "\"1\",\"2\",\"3\",\"4\",\"5\"\r\n\"6\",\"7\",\"8\"");
        writeBytes(dir.file("target.txt"), "\"9\",\"9\",\"9\",\"9\",\"9\"\r\n");
        fs::create_symlink(dir.file("target.txt"), dir.file("link.txt"));
    }

    void loadingAnythingIsSafe_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("message");
        QTest::newRow("folder") << at("folder") << 0 << true;
        QTest::newRow("FIFO") << at("fifo") << 0 << true;
        QTest::newRow("/dev/zero") << QStringLiteral("/dev/zero") << 0 << true;
        QTest::newRow("missing file") << at("missing.txt") << 0 << true;
        QTest::newRow("empty name") << QString() << 0 << true;
        QTest::newRow("NUL bytes in values") << at("nul.txt") << 2 << false;
        QTest::newRow("50 MB line, no comma") << at("long-line.txt") << 0 << true;
        QTest::newRow("trailing empty line") << at("trailing.txt") << 2 << true;
        QTest::newRow("truncated record") << at("truncated.txt") << 2 << true;
        QTest::newRow("link to an archive") << at("link.txt") << 2 << false;
    }
    void loadingAnythingIsSafe() {
        QFETCH(QString, name);
        QFETCH(int, rows);
        QFETCH(bool, message);
        const auto before = snapshot(dir.path());
        Form1Harness h(at("current.txt"));
        h.ui.answer(name);
        h.click("Command2");
        QCOMPARE(h.list(1)->count(), qsizetype(rows));
        QCOMPARE(h.ui.messages, message ? QStringList{kNoSuchFile} : QStringList{});
        QCOMPARE(h.modulo1.NomeArchivio, name);
        QVERIFY(snapshot(dir.path()) == before);
    }

    void nulBytesShowInTheColumns() {
        Form1Harness h(at("current.txt"));
        h.ui.answer(at("nul.txt"));
        h.click("Command2");
        QCOMPARE(h.list(1)->row(0), QString::fromUtf8("a\0b", 3));
        QCOMPARE(h.list(2)->row(0), QString::fromUtf8("\0", 1));
    }

    void randomBytesLoadWhatReadsWhole() {
        const auto before = snapshot(dir.path());
        Form1Harness h(at("current.txt"));
        h.ui.answer(at("random.bin"));
        h.click("Command2");
        QCOMPARE(h.list(1)->count() % 2, qsizetype(0));
        for (int p = 2; p <= 5; ++p)
            QCOMPARE(h.list(p)->count(), h.list(1)->count());
        QVERIFY(h.ui.messages.size() <= 1);
        QVERIFY(snapshot(dir.path()) == before);
    }

    // The entry's own message, then what the system said.
    void enteringIntoWhatCannotHoldAnArchiveFails_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        const QString notAFile =
            QStringLiteral(" non \u00e8 un file di dati (\u00e8 una cartella o "
                           "un dispositivo).");
        QTest::newRow("folder") << at("folder") << at("folder") + notAFile;
        QTest::newRow("missing parent")
            << at("no/such/folder/a.txt")
            << QStringLiteral("La cartella dell'archivio %1 non esiste.")
                   .arg(at("no/such/folder/a.txt"));
        QTest::newRow("FIFO") << at("fifo") << at("fifo") + notAFile;
        QTest::newRow("/dev/zero")
            << QStringLiteral("/dev/zero") << QStringLiteral("/dev/zero") + notAFile;
    }
    void enteringIntoWhatCannotHoldAnArchiveFails() {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        const auto before = snapshot(dir.path());
        Form1Harness h(name);
        h.ui.answer(drawAnswers(1));
        h.click("Command1");
        QVERIFY(h.ui.prompts.isEmpty());
        QCOMPARE(h.ui.messages, (QStringList{kEntryFailure, reason}));
        QCOMPARE(h.list(1)->count(), qsizetype(0));
        QVERIFY(snapshot(dir.path()) == before);
    }

    void enteringIntoAReadOnlyFolderFails() {
        if (::geteuid() == 0)
            QSKIP("permission bits do not stop root, so a read-only folder cannot be made here");
        const std::string folder = dir.file("read-only");
        fs::create_directory(folder);
        ::chmod(folder.c_str(), 0500);
        Form1Harness h(QString::fromStdString(folder + "/a.txt"));
        h.ui.answer(drawAnswers(1));
        h.click("Command1");
        QCOMPARE(h.ui.messages,
                 (QStringList{kEntryFailure,
                              QStringLiteral("Non hai il permesso di scrivere l'archivio %1 o la "
                                             "sua cartella.")
                                  .arg(QString::fromStdString(folder + "/a.txt"))}));
        QVERIFY(fs::is_empty(folder));
        ::chmod(folder.c_str(), 0700);
    }

    void deletingOnlyEverRemovesOneFile() {
        Form1Harness h(at("current.txt"));
        for (const char* name : {"folder", "missing.txt"}) {
            const auto before = snapshot(dir.path());
            h.ui.messages.clear();
            h.ui.answer(at(name));
            h.click("Command5");
            QCOMPARE(h.ui.messages, QStringList{kNoSuchFile});
            QVERIFY(snapshot(dir.path()) == before);
        }
        h.ui.messages.clear();
        h.ui.answer(at("link.txt"));
        h.click("Command5");
        QCOMPARE(h.ui.messages, QStringList{QStringLiteral("Archivio eliminato correttamente")});
        QVERIFY(!fs::is_symlink(dir.file("link.txt")));
        QCOMPARE(readBytes(dir.file("target.txt")),
                 std::string("\"9\",\"9\",\"9\",\"9\",\"9\"\r\n"));
    }
};

} // namespace

QTEST_MAIN(BadInputTest)
#include "BadInputTest.moc"

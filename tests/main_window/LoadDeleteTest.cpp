/*
 * Drives the main window through loading, deleting and entering draws, then checks the columns,
 * the messages and the files on disk. writeDraws makes archives with predictable numbers in a
 * temporary folder, and columnOf works out the rows they should give. Answers are queued in the
 * harness before the click that asks for them. The commands share the current archive's name: a
 * load changes it, even when it fails or is cancelled, and the next entry writes to that file.
 */
#include "ArchiveWriter.h"
#include "Form1Harness.h"
#include "History.h"
#include "HistoryCounts.h"
#include "TempDir.h"

#include <QtTest>

#include <filesystem>

namespace {

const QString kNoSuchFile = QStringLiteral("Il file non esiste, crearlo");
const QString kLoadPrompt = QStringLiteral("Immetti il nome dell'archivio");

// Writes ten records of five consecutive numbers for each start. From 51, record 0 holds 51 to 55
// and record 9 holds 96 to 100, so a misplaced field shows.
void writeDraws(const std::string& path, std::initializer_list<int> firsts) {
    archive::ArchiveWriter writer(path);
    for (int first : firsts)
        for (int w = 0; w < 10; ++w) {
            archive::Record r;
            for (int p = 0; p < 5; ++p)
                r[p] = std::to_string(first + 5 * w + p);
            writer.append(r);
        }
    writer.close();
}

// Here `p` counts from 1, as the window's columns do, hence the `- 1`. Each record gives its
// number and then a blank row, 20 rows a draw: column 3 of a draw from 1 begins "3", "", "8", "".
QStringList columnOf(std::initializer_list<int> firsts, int p) {
    QStringList rows;
    for (int first : firsts)
        for (int w = 0; w < 10; ++w)
            rows << QString::number(first + 5 * w + p - 1) << QString();
    return rows;
}

class LoadDeleteTest : public QObject {
    Q_OBJECT

    TempDir dir;
    QString name(const char* file) { return QString::fromStdString(dir.file(file)); }
    void load(Form1Harness& h, const QString& archive) {
        h.ui.answer(archive);
        h.click("Command2");
    }

private slots:
    // Qt Test runs this before each test and each data row. `dir` is shared by them all, so files
    // such as two.txt would otherwise carry over.
    void init() {
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            std::filesystem::remove_all(entry.path());
    }

    void anEmptyArchiveLoadsNothingQuietly() {
        writeBytes(dir.file("empty.txt"), "");
        Form1Harness h(name("other.txt"));
        for (int p = 1; p <= 5; ++p)
            h.list(p)->append(QStringLiteral("old"));
        load(h, name("empty.txt"));
        QCOMPARE(h.ui.prompts, QStringList{kLoadPrompt});
        QVERIFY(h.ui.messages.isEmpty());
        for (int p = 1; p <= 5; ++p)
            QCOMPARE(h.list(p)->count(), 0);
        QCOMPARE(h.modulo1.NomeArchivio, name("empty.txt"));
    }

    // Uses the menu entry instead of the button. If a load added rows instead of replacing them,
    // the second round would find 80.
    void twoDrawsFillFortyRowsTheSameEachTime() {
        writeDraws(dir.file("two.txt"), {1, 51});
        Form1Harness h(name("other.txt"));
        for (int round = 0; round < 2; ++round) {
            h.ui.answer(name("two.txt"));
            h.trigger("Archivio");
            for (int p = 1; p <= 5; ++p)
                QCOMPARE(h.rows(p), columnOf({1, 51}, p));
        }
        QVERIFY(h.ui.messages.isEmpty());
    }

    // The entry after the failed load creates missing.txt with one draw's ten records, since the
    // name has already moved on from two.txt.
    void aFailedLoadKeepsTheNewName() {
        writeDraws(dir.file("two.txt"), {1, 51});
        Form1Harness h(name("two.txt"));
        load(h, name("two.txt"));
        load(h, name("missing.txt"));
        QCOMPARE(h.ui.messages, QStringList{kNoSuchFile});
        QCOMPARE(h.list(1)->count(), 0);
        QCOMPARE(h.modulo1.NomeArchivio, name("missing.txt"));

        h.ui.answer(drawAnswers(1));
        h.click("Command1");
        QCOMPARE(readArchive(dir.file("missing.txt")).size(), std::size_t{10});
    }

    void aCancelledLoadFails() {
        Form1Harness h(name("a.txt"));
        h.click("Command2");
        QCOMPARE(h.ui.messages, QStringList{kNoSuchFile});
        QCOMPARE(h.modulo1.NomeArchivio, QString());
    }

    // Nine of the ten records survive at two rows each, hence 18 of the 20 rows; they are shown
    // although the load reports failure.
    void aTruncatedArchiveKeepsTheWholeRecords() {
        writeDraws(dir.file("cut.txt"), {1});
        std::string bytes = readBytes(dir.file("cut.txt"));
        bytes.resize(bytes.size() - 9); // the last record loses its last fields
        writeBytes(dir.file("cut.txt"), bytes);

        Form1Harness h(name("x.txt"));
        load(h, name("cut.txt"));
        QCOMPARE(h.ui.messages, QStringList{kNoSuchFile});
        for (int p = 1; p <= 5; ++p)
            QCOMPARE(h.rows(p), columnOf({1}, p).mid(0, 18));
    }

    // The 40 rows are 20 loaded and 20 entered. Loading again proves that the entry reached the
    // file and not only the lists.
    void anEntryAfterALoadAppendsToTheLoadedArchive() {
        writeDraws(dir.file("loaded.txt"), {1});
        Form1Harness h(name("other.txt"));
        load(h, name("loaded.txt"));
        h.ui.answer(drawAnswers(51));
        h.click("Command1");
        QCOMPARE(h.list(1)->count(), 40);
        load(h, name("loaded.txt"));
        for (int p = 1; p <= 5; ++p)
            QCOMPARE(h.rows(p), columnOf({1, 51}, p));
        QVERIFY(!std::filesystem::exists(dir.file("other.txt")));
    }

    void textBeyondAsciiComesBackAsTyped() {
        Form1Harness h(name("accents.txt"));
        QStringList answers = drawAnswers(1);
        // Answers run five to a record: index 7 is record 7 / 5 = 1, field 7 % 5 = 2, so column 3,
        // row 2 * 1 = 2. Index 49 is record 9, field 4, so column 5, row 18.
        answers[7] = QStringLiteral("però");
        answers[49] = QStringLiteral("€ 5");
        h.ui.answer(answers);
        h.click("Command1");
        load(h, name("accents.txt"));
        QVERIFY(h.ui.messages.isEmpty());
        QCOMPARE(h.list(3)->row(2), QStringLiteral("però"));
        QCOMPARE(h.list(5)->row(18), QStringLiteral("€ 5"));
        QCOMPARE(h.list(1)->row(0), QStringLiteral("1"));
    }

    void deletingTheCurrentArchiveLetsTheNextEntryCreateIt() {
        writeDraws(dir.file("current.txt"), {1});
        Form1Harness h(name("current.txt"));
        h.list(1)->append(QStringLiteral("shown"));
        h.ui.answer(name("current.txt"));
        h.click("Command5");
        QCOMPARE(h.ui.prompts, QStringList{QStringLiteral(
                                   "Immetti il nome dell'Archivio del Drumo da eliminare")});
        QCOMPARE(h.ui.messages, QStringList{QStringLiteral("Archivio eliminato correttamente")});
        QVERIFY(!std::filesystem::exists(dir.file("current.txt")));
        QCOMPARE(h.modulo1.NomeArchivio, name("current.txt"));
        QCOMPARE(h.rows(1), QStringList{QStringLiteral("shown")});

        h.ui.answer(drawAnswers(51));
        h.click("Command1");
        QCOMPARE(readArchive(dir.file("current.txt")).size(), std::size_t{10});
    }

    void deletingWhatIsNotAFileChangesNothing_data() {
        QTest::addColumn<QString>("target");
        QTest::newRow("cancelled") << QString();
        QTest::newRow("missing") << QStringLiteral("missing.txt");
        QTest::newRow("folder") << QStringLiteral("folder");
    }
    // The file inside the folder must survive, so a delete that took folders with their contents
    // would fail here.
    void deletingWhatIsNotAFileChangesNothing() {
        QFETCH(QString, target);
        std::filesystem::create_directory(dir.file("folder"));
        writeBytes(dir.file("folder/inside.txt"), "x");
        Form1Harness h(name("a.txt"));
        h.ui.answer(target.isEmpty() ? QString() : name(target.toLatin1().constData()));
        h.click("Command5");
        QCOMPARE(h.ui.messages, QStringList{kNoSuchFile});
        QCOMPARE(readBytes(dir.file("folder/inside.txt")), std::string("x"));
    }

    void theWholeHistoryLoadsIntoTheColumns() {
        const std::string source = DRUMO_HISTORY;
        const std::string text = readBytes(source);
        const auto draws = history::parse(text);
        const auto records = history::toRecords(draws);
        QCOMPARE(records.size(), kHistoryRecords);
        {
            archive::ArchiveWriter writer(dir.file("history.txt"));
            writer.append(records);
            writer.close();
        }
        Form1Harness h(name("other.txt"));
        load(h, name("history.txt"));
        QVERIFY(h.ui.messages.isEmpty());
        for (int p = 1; p <= 5; ++p)
            QCOMPARE(h.list(p)->count(), qsizetype{2 * kHistoryRecords});

        // Spot checks against the source: its first line, and the last draw's Venezia.
        // 1939/01/07 BA 58 22 47 49 69 is record 1; Cagliari is missing from that draw.
        QCOMPARE(h.list(1)->row(0), QStringLiteral("58"));
        QCOMPARE(h.list(5)->row(0), QStringLiteral("69"));
        QCOMPARE(h.list(1)->row(2), QString());
        // Starting at `size() - 2` steps over the final newline, so the search finds the one that
        // ends the line before.
        const std::size_t lastLine = text.rfind('\n', text.size() - 2) + 1;
        const QStringList last =
            QString::fromStdString(text.substr(lastLine)).trimmed().split(u'\t');
        QCOMPARE(last[1], QStringLiteral("VE"));
        // Date and wheel are fields 0 and 1, so number `p` is field `1 + p`. The last record's
        // numbers stand one row above the end, because its blank row comes last.
        for (int p = 1; p <= 5; ++p)
            QCOMPARE(h.list(p)->row(2 * kHistoryRecords - 2), last[1 + p]);
    }
};

} // namespace

QTEST_MAIN(LoadDeleteTest)
#include "LoadDeleteTest.moc"

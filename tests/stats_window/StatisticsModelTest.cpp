// The statistics window's models on their own: the pairs' figures worked out when first asked
// for (by the CSV, by the pairs' table once shown), kept until the figures change, and the same
// as every figure worked out at once; their cells as the views read them; the last appearances'
// dates as the locale writes them.
#include "StatisticsModel.h"
#include "ArchiveDraws.h"
#include "DayText.h"
#include "EagerPairs.h"
#include "LetteredHistory.h"
#include "PairsModel.h"
#include "Record.h"
#include "SortedRows.h"
#include "TempDir.h"

#include <QSortFilterProxyModel>
#include <QtTest>

#include <tuple>
#include <vector>

namespace {

// `draws` draws of scattered numbers, the last one `lastRecords` records long (10 for whole),
// one of its values not a number.
stats::DrawLog scatteredLog(int draws, int lastRecords) {
    stats::DrawLog log;
    std::uint32_t state = 7;
    for (int d = 0; d < draws; ++d)
        for (int wheel = 0; wheel < (d + 1 < draws ? 10 : lastRecords); ++wheel) {
            archive::Record record;
            bool taken[91] = {};
            for (std::string& field : record) {
                state = state * 1664525u + 1013904223u;
                int n = 1 + static_cast<int>(state >> 8) % 90;
                while (taken[n])
                    n = n % 90 + 1;
                taken[n] = true;
                field = std::to_string(n);
            }
            if (d == 3 && wheel == 4)
                record[2].assign(1, 'x');
            log.add(record);
        }
    return log;
}

class StatisticsModelTest : public QObject {
    Q_OBJECT

private slots:
    // The CSV of the pairs asks for them itself, with no table ever shown.
    void thePairsCsvWorksThemOutItself() {
        for (const std::uint64_t last : {std::uint64_t{0}, std::uint64_t{7}}) {
            const stats::DrawLog log = scatteredLog(40, 6);
            const EagerPairs eager(scatteredLog(40, 6), last);
            const dates::DrawDates undated;
            StatisticsModel model;
            model.setSource(&log, &undated,
                            stats::lastWholeDraws(log.draws(), log.wholeDraws(), last));
            int worked = 0;
            model.setStatistics(
                log.statistics({true, false, last}),
                stats::nationalStatistics(undated, model.taken(), false), [&] {
                    ++worked;
                    return std::make_shared<const StatisticsModel::PairFigures>(
                        StatisticsModel::PairFigures{
                            log.statistics({true, true, last, false}).pairs,
                            stats::nationalStatistics(undated, model.taken(), true).pairs});
                });
            QVERIFY(model.hasPairs());
            QVERIFY(!model.pairsWorkedOut());
            QCOMPARE(worked, 0);
            for (int wheel = 0; wheel <= stats::kNational; ++wheel) {
                model.setWheel(wheel);
                QCOMPARE(model.pairsCsv(0), eager.csv(wheel));
                QCOMPARE(model.pairsCsv(45), eager.csv(wheel, 45));
            }
            // Once, for every wheel.
            QCOMPARE(worked, 1);
            QVERIFY(model.pairsWorkedOut());
            // The numbers' figures are the same too.
            for (int wheel = 0; wheel <= stats::kAllWheels; ++wheel)
                for (int n = 1; n <= stats::kNumbers; ++n) {
                    const auto& got = model.figures().wheels[wheel].numbers[n];
                    const auto& expected = eager.figures.wheels[wheel].numbers[n];
                    QCOMPARE(got.frequency, expected.frequency);
                    QCOMPARE(got.currentDelay, expected.currentDelay);
                    QCOMPARE(got.maxDelay, expected.maxDelay);
                    QCOMPARE(got.lastDraw, expected.lastDraw);
                }
        }
    }

    // The national wheel's numbers are worked out when the national wheel is first shown, and
    // kept until the figures change.
    void theNationalWheelIsWorkedOutWhenShown() {
        StatisticsModel model;
        int worked = 0;
        const auto give = [&](std::uint64_t draws) {
            model.setStatistics(stats::Statistics{},
                                [&, draws] {
                                    ++worked;
                                    stats::NationalStatistics national;
                                    national.numbers.draws = draws;
                                    return national;
                                },
                                {});
        };
        give(3);
        QCOMPARE(model.shown().draws, std::uint64_t{0});
        model.setWheel(stats::kAllWheels);
        QCOMPARE(worked, 0);
        model.setWheel(stats::kNational);
        QCOMPARE(model.shown().draws, std::uint64_t{3});
        QCOMPARE(model.csv().count(QLatin1String("Nazionale,")), 90);
        model.setWheel(0);
        model.setWheel(stats::kNational);
        QCOMPARE(worked, 1);
        give(5);
        QCOMPARE(model.shown().draws, std::uint64_t{5});
        QCOMPARE(worked, 2);
        QVERIFY(!model.hasPairs());
    }

    // The pairs' table asks for them only once shown: hidden, its rows are there, blank, sorted
    // by nothing that needs them; shown, they are worked out and sorted by; changed while shown,
    // worked out again at once; changed while hidden, not until shown again.
    void thePairsTableAsksOnlyWhenShown() {
        const stats::DrawLog log = scatteredLog(30, 10);
        const dates::DrawDates undated;
        StatisticsModel model;
        PairsModel pairs(model);
        PairsFilter shown;
        shown.setSourceModel(&pairs);
        shown.setSortRole(PairsModel::kSortRole);
        shown.sort(PairsModel::CurrentDelay, Qt::DescendingOrder);
        int worked = 0;
        const auto give = [&](std::uint64_t last) {
            model.setSource(&log, &undated,
                            stats::lastWholeDraws(log.draws(), log.wholeDraws(), last));
            model.setStatistics(
                log.statistics({true, false, last}), stats::NationalStatistics{}, [&, last] {
                    ++worked;
                    return std::make_shared<const StatisticsModel::PairFigures>(
                        StatisticsModel::PairFigures{
                            log.statistics({true, true, last, false}).pairs,
                            stats::nationalStatistics(undated, model.taken(), true).pairs});
                });
        };
        QCOMPARE(shown.rowCount(), 0); // no figures yet
        give(0);
        QCOMPARE(shown.rowCount(), 4005);
        QVERIFY(!shown.index(0, PairsModel::Frequency).data().isValid());
        QCOMPARE(worked, 0);

        pairs.setShown(true);
        QCOMPARE(worked, 1);
        QVERIFY(pairs.hasFigures());
        const EagerPairs every(scatteredLog(30, 10), 0);
        // Sorted by the figures, most delayed first.
        const auto delay = [&](int row) {
            return shown.index(row, PairsModel::CurrentDelay).data().toULongLong();
        };
        QVERIFY(delay(0) >= delay(2000));
        QVERIFY(delay(2000) >= delay(4004));
        // In every column, either way, the order the figures' own QVariants give.
        QSortFilterProxyModel plain;
        plain.setSourceModel(&pairs);
        plain.setSortRole(PairsModel::kSortRole);
        for (int column = 0; column < PairsModel::ColumnCount; ++column)
            for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
                shown.sort(column, order);
                plain.sort(column, order);
                for (int row = 0; row < 4005; ++row)
                    QCOMPARE(shown.mapToSource(shown.index(row, 0)).row(),
                             plain.mapToSource(plain.index(row, 0)).row());
            }
        shown.sort(PairsModel::Pair, Qt::AscendingOrder);
        QCOMPARE(every.differences(shown, 0), QString());
        model.setWheel(stats::kAllWheels);
        QCOMPARE(every.differences(shown, stats::kAllWheels), QString());
        QCOMPARE(worked, 1);

        // Changed while shown: at once.
        give(9);
        QCOMPARE(worked, 2);
        QCOMPARE(EagerPairs(scatteredLog(30, 10), 9).differences(shown, stats::kAllWheels),
                 QString());
        // Hidden, the rows keep their figures until these change, then go blank.
        pairs.setShown(false);
        QVERIFY(pairs.hasFigures());
        give(4);
        QVERIFY(!pairs.hasFigures());
        QVERIFY(!shown.index(0, PairsModel::Frequency).data().isValid());
        QCOMPARE(worked, 2);
        pairs.setShown(true);
        QCOMPARE(worked, 3);
        QCOMPARE(EagerPairs(scatteredLog(30, 10), 4).differences(shown, stats::kAllWheels),
                 QString());

        // Figures handed over with their pairs need no source; none without either.
        model.setStatistics(log.statistics({true, true, 0}),
                            stats::nationalStatistics(undated, model.taken(), true));
        QVERIFY(model.pairsWorkedOut());
        QCOMPARE(every.differences(shown, stats::kAllWheels), QString());
        model.setStatistics(stats::Statistics{}, stats::NationalStatistics{});
        QVERIFY(!model.hasPairs());
        QCOMPARE(shown.rowCount(), 0);
        QCOMPARE(model.pairsCsv(0),
                 QString::fromLatin1(stats::kPairsCsvHeader.data(), stats::kPairsCsvHeader.size()) +
                     QLatin1Char('\n'));
        QCOMPARE(worked, 3);
    }

    // The views read a cell's roles in one call (to measure and to draw it): through the sorted
    // views, each cell gives in that call what it gives role by role, and an index outside the
    // table is none.
    void aCellGivesItsRolesInOneCallAsOneByOne() {
        const stats::DrawLog log = scatteredLog(30, 10);
        const dates::DrawDates undated;
        StatisticsModel model;
        model.setSource(&log, &undated, std::uint64_t{0});
        model.setStatistics(log.statistics({true, true, 0}),
                            stats::nationalStatistics(undated, model.taken(), true));
        PairsModel pairs(model);
        pairs.setShown(true);
        SortedRows numbers;
        numbers.setSourceModel(&model);
        numbers.setSortRole(StatisticsModel::kSortRole);
        numbers.sort(StatisticsModel::Frequency, Qt::DescendingOrder);
        PairsFilter withNumber;
        withNumber.setSourceModel(&pairs);
        withNumber.setSortRole(PairsModel::kSortRole);
        withNumber.setNumber(17);
        withNumber.sort(PairsModel::LastOut, Qt::AscendingOrder);
        PairsFilter every;
        every.setSourceModel(&pairs);
        every.setSortRole(PairsModel::kSortRole);
        every.sort(PairsModel::CurrentDelay, Qt::DescendingOrder);
        const std::vector<int> roles = {
            Qt::SizeHintRole,   Qt::FontRole,       Qt::CheckStateRole,
            Qt::DecorationRole, Qt::DisplayRole,    Qt::TextAlignmentRole,
            Qt::ForegroundRole, Qt::BackgroundRole, StatisticsModel::kSortRole};
        for (const auto& [name, view, rows] :
             {std::tuple{"numbers", static_cast<QAbstractItemModel*>(&numbers), 90},
              std::tuple{"pairs with 17", static_cast<QAbstractItemModel*>(&withNumber), 89},
              std::tuple{"every pair", static_cast<QAbstractItemModel*>(&every), 4005}}) {
            QCOMPARE(view->rowCount(), rows);
            for (int row = 0; row < rows; ++row)
                for (int column = 0; column < view->columnCount(); ++column) {
                    const QModelIndex cell = view->index(row, column);
                    std::vector<QModelRoleData> asked(roles.begin(), roles.end());
                    cell.multiData(asked);
                    for (std::size_t r = 0; r < roles.size(); ++r)
                        QVERIFY2(asked[r].data() == cell.data(roles[r]),
                                 qPrintable(QStringLiteral("%1, row %2, column %3, role %4")
                                                .arg(QLatin1String(name))
                                                .arg(row)
                                                .arg(column)
                                                .arg(roles[r])));
                }
        }
        // The pairs' own indexes, as any table model's.
        for (const auto& [row, column, inside] :
             {std::tuple{0, 0, true}, std::tuple{4004, 4, true}, std::tuple{-1, 0, false},
              std::tuple{0, -1, false}, std::tuple{4005, 0, false}, std::tuple{0, 5, false}}) {
            const QModelIndex index = pairs.index(row, column);
            QCOMPARE(index.isValid(), inside);
            if (inside)
                QCOMPARE(std::pair(index.row(), index.column()), std::pair(row, column));
        }
        QVERIFY(!pairs.index(0, 0, pairs.index(0, 0)).isValid());
        model.setStatistics(stats::Statistics{}, stats::NationalStatistics{});
        QVERIFY(!pairs.index(0, 0).isValid());
    }

    // A last appearance is its draw's day as the user's locale writes it: the day the archive
    // now read gives that draw, whatever one read before gave it, in the locale of now; an
    // undated draw is its number.
    void aLastAppearanceIsTheDayOfTheArchiveReadNow() {
        TempDir dir;
        std::string later = letteredHistory("ABC");
        for (std::size_t at = later.find("2020/01/"); at != std::string::npos;
             at = later.find("2020/01/", at))
            later.replace(at, 8, "2021/03/");
        const QLocale before;
        struct Read {
            dates::DrawDates dates;
            stats::DrawLog log;
        };
        Read first, second;
        writeBytes(dir.file("first.txt"), letteredHistory("ABC"));
        writeBytes(dir.file("second.txt"), later);
        QVERIFY(importAndRead(dir.file("first.txt"), dir.file("a.txt"), first.dates, first.log));
        QVERIFY(importAndRead(dir.file("second.txt"), dir.file("b.txt"), second.dates, second.log));
        // A draw typed after the history: undated.
        for (int wheel = 0; wheel < 10; ++wheel)
            second.log.add(archive::Record{"1", "2", "3", "4", "5"});
        StatisticsModel model;
        const auto read = [&](const Read& archive) {
            model.setSource(&archive.log, &archive.dates, std::uint64_t{0});
            model.setStatistics(archive.log.statistics({true, false, 0}),
                                stats::NationalStatistics{});
        };
        const auto shortDate = [](int year, int month, int day) {
            return QLocale().toString(QDate(year, month, day), QLocale::ShortFormat);
        };
        const auto lastOut = [&](std::uint64_t draw) {
            return model.lastOutCell(draw, Qt::DisplayRole).toString();
        };
        const std::vector<QLocale> locales = {QLocale(QLocale::Italian, QLocale::Italy),
                                              QLocale(QLocale::German, QLocale::Germany),
                                              QLocale(QLocale::English, QLocale::UnitedStates)};
        // Each writes the day its own way, so that a text kept from another shows.
        QCOMPARE(QSet<QString>({locales[0].toString(QDate(2020, 1, 2), QLocale::ShortFormat),
                                locales[1].toString(QDate(2020, 1, 2), QLocale::ShortFormat),
                                locales[2].toString(QDate(2020, 1, 2), QLocale::ShortFormat)})
                     .size(),
                 3);
        for (const QLocale& locale : locales) {
            QLocale::setDefault(locale);
            read(first);
            QCOMPARE(lastOut(1), shortDate(2020, 1, 2));
            QCOMPARE(lastOut(3), shortDate(2020, 1, 4));
            read(second);
            QCOMPARE(lastOut(1), shortDate(2021, 3, 2));
            QCOMPARE(lastOut(4), QStringLiteral("4\u00aa"));
            QCOMPARE(lastOut(0), QStringLiteral("\u2014"));
            read(first);
            QCOMPARE(lastOut(1), shortDate(2020, 1, 2));
            QCOMPARE(lastOut(4), QStringLiteral("4\u00aa"));
            QCOMPARE(model.lastOutCell(3, StatisticsModel::kSortRole).toULongLong(), 3ull);
        }
        QLocale::setDefault(before);
    }
};

} // namespace

QTEST_MAIN(StatisticsModelTest)
#include "StatisticsModelTest.moc"

#pragma once

#include "Dates.h"
#include "DrawSelection.h"
#include "Draws.h"
#include "FileOps.h"
#include "HistoryImport.h"
#include "National.h"
#include "Statistics.h"
#include "TempDir.h"

#include <QAbstractItemModel>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

// The pairs' figures as the statistics window worked them out before it did so only when asked:
// every figure at once, numbers and pairs, the national wheel's over the same whole draws; for
// the window's tests to hold its pairs, however and whenever it works them out, to these.
struct EagerPairs {
    stats::DrawLog log;
    dates::DrawDates dates;
    stats::Statistics figures;
    stats::NationalStatistics national;

    // Over the archive at `path` as read from the disk, the last `last` draws (0 for all).
    EagerPairs(const std::string& path, std::uint64_t last)
        : dates(archive::FileOps::native().resolve(path)) {
        log = stats::readDrawLog(path, dates);
        take(last);
    }
    // Over draws already in `log`, undated.
    EagerPairs(stats::DrawLog drawLog, std::uint64_t last)
        : log(std::move(drawLog)) {
        take(last);
    }

    const stats::PairStats& pair(int wheel, int a, int b) const {
        return wheel == stats::kNational ? national.pair(a, b) : figures.pair(wheel, a, b);
    }
    // The pairs' CSV of `wheel`, those with `number` only unless it is 0, as the window writes it.
    QString csv(int wheel, int number = 0) const {
        std::string text(stats::kPairsCsvHeader);
        text += '\n';
        for (int p = 0; p < stats::kPairs; ++p) {
            const auto [a, b] = stats::pairAt(p);
            if (number != 0 && a != number && b != number)
                continue;
            const stats::PairStats& s = pair(wheel, a, b);
            const std::optional<dates::Day> day =
                s.lastDraw ? dates.day(*s.lastDraw) : std::nullopt;
            stats::appendCsvRow(text, wheel, a, b, s.frequency, s.currentDelay, s.maxDelay,
                                day ? day->text() : std::string());
        }
        return QString::fromStdString(text);
    }
    // The numbers' CSV of `wheel`, as the window writes it.
    QString numbersCsv(int wheel) const {
        std::string text(stats::kNumbersCsvHeader);
        text += '\n';
        const stats::WheelStats& shown = wheel == stats::kNational
                                             ? national.numbers
                                             : figures.wheels[static_cast<std::size_t>(wheel)];
        for (int n = 1; n <= stats::kNumbers; ++n) {
            const stats::NumberStats& s = shown.numbers[static_cast<std::size_t>(n)];
            const std::optional<dates::Day> day =
                s.lastDraw ? dates.day(*s.lastDraw) : std::nullopt;
            stats::appendCsvRow(text, wheel, n, 0, s.frequency, s.currentDelay, s.maxDelay,
                                day ? day->text() : std::string());
        }
        return QString::fromStdString(text);
    }
    // Where a pairs' table (PairsModel's columns, through any proxy, sorted by pair) differs
    // from these figures of `wheel`, the pairs with `number` only unless it is 0; empty if
    // nowhere.
    QString differences(const QAbstractItemModel& table, int wheel, int number = 0) const {
        int row = 0;
        for (int p = 0; p < stats::kPairs; ++p) {
            const auto [a, b] = stats::pairAt(p);
            if (number != 0 && a != number && b != number)
                continue;
            const stats::PairStats& s = pair(wheel, a, b);
            const auto at = [&](int column, int role = Qt::DisplayRole) {
                return table.index(row, column).data(role);
            };
            const QString expected = QStringLiteral("%1-%2 %3 %4 %5 %6")
                                         .arg(a)
                                         .arg(b)
                                         .arg(s.frequency)
                                         .arg(s.currentDelay)
                                         .arg(s.maxDelay)
                                         .arg(s.lastDraw.value_or(0));
            const QString shown =
                QStringLiteral("%1 %2 %3 %4 %5")
                    .arg(at(0).toString(), at(1).toString(), at(2).toString(), at(3).toString())
                    .arg(at(4, Qt::UserRole).toULongLong());
            if (shown != expected)
                return QStringLiteral("row %1: %2, not %3").arg(row).arg(shown, expected);
            ++row;
        }
        if (row != table.rowCount())
            return QStringLiteral("%1 rows, not %2").arg(table.rowCount()).arg(row);
        return {};
    }

private:
    void take(std::uint64_t last) {
        figures = log.statistics({true, true, last, true});
        national = stats::nationalStatistics(
            dates, stats::lastWholeDraws(log.draws(), log.wholeDraws(), last), true);
    }
};

// A history of `draws` draws of every wheel and the national one, each wheel's five numbers
// different and scattered, one draw a day from 2020/01/02 on.
inline std::string scatteredHistory(int draws) {
    static constexpr const char* kCodes[] = {"BA", "CA", "FI", "GE", "MI", "NA",
                                             "PA", "RM", "TO", "VE", "RN"};
    std::uint32_t state = 20240607;
    const auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return static_cast<int>(state >> 8);
    };
    std::string text;
    for (int d = 0; d < draws; ++d) {
        const int day = 1 + d;
        char date[32];
        std::snprintf(date, sizeof date, "2020/%02d/%02d", 1 + day / 28, 1 + day % 28);
        for (const char* code : kCodes) {
            bool taken[91] = {};
            text += date;
            text += '\t';
            text += code;
            for (int p = 0; p < 5; ++p) {
                int n = 1 + next() % 90;
                while (taken[n])
                    n = n % 90 + 1;
                taken[n] = true;
                text += '\t';
                text += std::to_string(n);
            }
            text += '\n';
        }
    }
    return text;
}

// A scattered history of `draws` draws written at `history` and imported into the archive at
// `archive`: how the import ended.
inline archive::ImportResult::Outcome importScattered(const std::string& history,
                                                      const std::string& archive, int draws) {
    writeBytes(history, scatteredHistory(draws));
    return archive::importHistory(archive::ImportRequest{history, archive, "", false, {}}).outcome;
}

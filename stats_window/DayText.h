#pragma once

#include "Dates.h"

#include <QDate>
#include <QLocale>
#include <QString>

// A draw's date as the user's locale writes a short date.
inline QString dayText(const dates::Day& day) {
    return QLocale().toString(QDate(day.year(), day.month(), day.day()), QLocale::ShortFormat);
}

// A date of the history ("YYYY/MM/DD"), the same way; as it is when it is not one.
inline QString dayText(const std::string& historyDate) {
    const std::optional<dates::Day> day = dates::parseDay(historyDate);
    return day ? dayText(*day) : QString::fromStdString(historyDate);
}

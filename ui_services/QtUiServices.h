#pragma once

#include "UiServices.h"

class QDate;
class QLocale;
class QTime;

// The real prompts and message boxes, titled with the application title, and the system clock.
class QtUiServices final : public UiServices {
public:
    QString prompt(const QString& text) override;
    void message(const QString& text) override;
    QString timeText() override;
    QString dateText() override;
    QString saveFileName(const QString& caption, const QString& suggested,
                         const QString& filter) override;
};

// The clock texts for a given locale: its time format with seconds but no time-zone name, and its
// short date format.
QString clockTimeText(const QLocale& locale, const QTime& time);
QString clockDateText(const QLocale& locale, const QDate& date);

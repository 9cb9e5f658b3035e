#pragma once

#include "UiServices.h"

#include <QPointer>
#include <QWidget>

class QDate;
class QProgressDialog;
class QLocale;
class QTime;

// The real prompts and message boxes, titled with the application title, and the system clock.
class QtUiServices final : public UiServices {
public:
    // The window that prompts and messages stand beside when no window is active: just after a
    // prompt closes, the main window is not active again yet, and the next one would be placed
    // where the desktop puts windows, over the columns.
    void setOwner(QWidget* owner) { owner_ = owner; }

    QString prompt(const QString& text) override;
    void message(const QString& text) override;
    QString timeText() override;
    QString dateText() override;
    QString saveFileName(const QString& caption, const QString& suggested, const QString& filter,
                         QString* chosen) override;
    QString openFileName(const QString& caption, const QString& folder,
                         const QString& filter) override;
    bool confirm(const QString& text) override;
    void progress(const QString& text, int percent) override;
    bool print(const QString& caption, int pages,
               const std::function<void(QPagedPaintDevice&)>& paint) override;

private:
    QWidget* anchor() const;

    QPointer<QWidget> owner_;
    QPointer<QProgressDialog> progress_;
};

// Makes Qt's own texts (dialog buttons, file dialogs) Italian, as the program's are, whatever the
// user's language; false when the program carries no translation of them.
bool installItalian();

// The clock texts for a given locale: its time format with seconds but no time-zone name, and its
// short date format.
QString clockTimeText(const QLocale& locale, const QTime& time);
QString clockDateText(const QLocale& locale, const QDate& date);

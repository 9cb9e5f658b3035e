#include "QtUiServices.h"

#include <QApplication>
#include <QDateTime>
#include <QInputDialog>
#include <QLocale>
#include <QMessageBox>

QString QtUiServices::prompt(const QString& text) {
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(title());
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setLabelText(text);
    dialog.setTextValue(QString());
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.textValue();
}

void QtUiServices::message(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, title(), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

QString QtUiServices::timeText() {
    return clockTimeText(QLocale::system(), QTime::currentTime());
}

QString QtUiServices::dateText() {
    return clockDateText(QLocale::system(), QDate::currentDate());
}

QString clockTimeText(const QLocale& locale, const QTime& time) {
    // The long format is the one that carries seconds; drop its time-zone fields, which a clock
    // label does not show, leaving quoted literal text alone.
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString kept;
    bool quoted = false;
    for (QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        if (!quoted && c == u't')
            continue;
        kept += c;
    }
    return locale.toString(time, kept.simplified());
}

QString clockDateText(const QLocale& locale, const QDate& date) {
    return locale.toString(date, QLocale::ShortFormat);
}

#include "QtUiServices.h"

#include "Beside.h"
#include "DialogSettings.h"

#include <QApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLocale>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QTranslator>

#include <algorithm>

namespace {

// A message box breaks its text between words only, and keeps to half the screen (up to 500
// pixels) where it can: a word wider than that, such as a deep archive's path, would run off its
// edge. Such a word gives up its middle, where a path says the least.
QString fittedToBox(const QString& text, const QFont& font, const QWidget* near) {
    const QScreen* screen = near ? near->screen() : QGuiApplication::primaryScreen();
    const int room = std::min(screen->availableGeometry().width() / 2, 500) - 40;
    const QFontMetrics metrics(font);
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        QStringList words = line.split(QLatin1Char(' '));
        for (QString& word : words)
            if (metrics.horizontalAdvance(word) > room)
                word = metrics.elidedText(word, Qt::ElideMiddle, room);
        line = words.join(QLatin1Char(' '));
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

QWidget* QtUiServices::anchor() const {
    QWidget* active = QApplication::activeWindow();
    if (active)
        return active;
    // Not before it is shown: the start-up prompt comes first, a window of its own.
    return owner_ && owner_->isVisible() ? owner_.data() : nullptr;
}

QString QtUiServices::prompt(const QString& text) {
    QWidget* owner = anchor();
    QInputDialog dialog(owner);
    dialog.setWindowTitle(title());
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setLabelText(text);
    dialog.setTextValue(QString());
    placeBeside(&dialog, owner);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.textValue();
}

void QtUiServices::message(const QString& text) {
    QWidget* owner = anchor();
    QMessageBox box(QMessageBox::NoIcon, title(), QString(), QMessageBox::Ok, owner);
    box.setText(fittedToBox(text, box.font(), owner));
    placeBeside(&box, owner);
    box.exec();
}

QString QtUiServices::saveFileName(const QString& caption, const QString& suggested,
                                   const QString& filter, QString* chosen) {
    const DialogSettingsGuard settings;
    return QFileDialog::getSaveFileName(anchor(), caption, suggested, filter, chosen);
}

QString QtUiServices::openFileName(const QString& caption, const QString& folder,
                                   const QString& filter) {
    const DialogSettingsGuard settings;
    return QFileDialog::getOpenFileName(anchor(), caption, folder, filter);
}

bool QtUiServices::confirm(const QString& text) {
    QWidget* owner = anchor();
    QMessageBox box(QMessageBox::Question, title(), QString(), QMessageBox::NoButton, owner);
    box.setText(fittedToBox(text, box.font(), owner));
    QPushButton* yes = box.addButton(QStringLiteral("S\u00ec"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("No"), QMessageBox::NoRole);
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    placeBeside(&box, owner);
    box.exec();
    return box.clickedButton() == yes;
}

void QtUiServices::progress(const QString& text, int percent) {
    if (percent >= 100) {
        delete progress_;
        return;
    }
    if (!progress_) {
        // Modal, so that its updates let the window repaint while the work runs in this thread.
        progress_ = new QProgressDialog(text, QString(), 0, 100, anchor());
        progress_->setWindowTitle(title());
        progress_->setWindowModality(Qt::WindowModal);
        progress_->setMinimumDuration(500);
        progress_->setAutoClose(false);
        progress_->setAutoReset(false);
    }
    progress_->setLabelText(text);
    progress_->setValue(percent);
}

QString QtUiServices::timeText() {
    return clockTimeText(QLocale::system(), QTime::currentTime());
}

QString QtUiServices::dateText() {
    return clockDateText(QLocale::system(), QDate::currentDate());
}

bool installItalian() {
    static QTranslator qt;
    if (!qt.load(QStringLiteral(":/translations/qtbase_it.qm")))
        return false;
    QCoreApplication::installTranslator(&qt);
    return true;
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

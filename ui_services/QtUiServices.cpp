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
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTranslator>

#include <algorithm>
#include <utility>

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

// A dialog that takes its place beside its owner as it is shown, by its frame at its final size:
// a message box sizes itself only then.
template <typename Dialog> class PlacedDialog final : public Dialog {
public:
    template <typename... Args>
    explicit PlacedDialog(QWidget* owner, Args&&... args)
        : Dialog(std::forward<Args>(args)...)
        , owner_(owner) {}

protected:
    void showEvent(QShowEvent* event) override {
        Dialog::showEvent(event);
        placeBeside(this, owner_);
    }

private:
    QPointer<QWidget> owner_;
};

// The keyboard back in the window a dialog came from: without a window manager nobody else gives
// it back, and the keys typed next would go nowhere.
void backTo(QWidget* owner) {
    if (owner && owner->isVisible())
        owner->activateWindow();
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
    QPointer<QWidget> owner = anchor();
    PlacedDialog<QInputDialog> dialog(owner, owner);
    dialog.setWindowTitle(title());
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setLabelText(text);
    dialog.setTextValue(QString());
    const bool accepted = dialog.exec() == QDialog::Accepted;
    backTo(owner);
    return accepted ? dialog.textValue() : QString();
}

void QtUiServices::message(const QString& text) {
    QPointer<QWidget> owner = anchor();
    PlacedDialog<QMessageBox> box(owner, QMessageBox::NoIcon, title(), QString(), QMessageBox::Ok,
                                  owner);
    box.setText(fittedToBox(text, box.font(), owner));
    box.exec();
    backTo(owner);
}

QString QtUiServices::saveFileName(const QString& caption, const QString& suggested,
                                   const QString& filter, QString* chosen) {
    QPointer<QWidget> owner = anchor();
    QString path;
    {
        const DialogSettingsGuard settings;
        path = QFileDialog::getSaveFileName(owner, caption, suggested, filter, chosen);
    }
    backTo(owner);
    return path;
}

QString QtUiServices::openFileName(const QString& caption, const QString& folder,
                                   const QString& filter) {
    QPointer<QWidget> owner = anchor();
    QString path;
    {
        const DialogSettingsGuard settings;
        path = QFileDialog::getOpenFileName(owner, caption, folder, filter);
    }
    backTo(owner);
    return path;
}

bool QtUiServices::print(const QString& caption, int pages,
                         const std::function<void(QPagedPaintDevice&)>& paint) {
    QPointer<QWidget> owner = anchor();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(caption);
    printer.setPageSize(QPageSize(QPageSize::A4));
    bool printed = false;
    {
        const DialogSettingsGuard settings;
        QPrintDialog dialog(&printer, owner);
        dialog.setWindowTitle(caption);
        dialog.setMinMax(1, std::max(1, pages));
        dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
        if (dialog.exec() == QDialog::Accepted) {
            paint(printer);
            printed = true;
        }
    }
    backTo(owner);
    return printed;
}

bool QtUiServices::confirm(const QString& text) {
    QPointer<QWidget> owner = anchor();
    PlacedDialog<QMessageBox> box(owner, QMessageBox::Question, title(), QString(),
                                  QMessageBox::NoButton, owner);
    box.setText(fittedToBox(text, box.font(), owner));
    QPushButton* yes = box.addButton(QStringLiteral("S\u00ec"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("No"), QMessageBox::NoRole);
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    backTo(owner);
    return box.clickedButton() == yes;
}

void QtUiServices::progress(const QString& text, int percent) {
    if (percent >= 100) {
        delete progress_;
        return;
    }
    if (!progress_) {
        // Modal, so that its updates let the window repaint while the work runs in this thread.
        // Beside the window too, should the work take long enough for it to show.
        progress_ = new PlacedDialog<QProgressDialog>(anchor(), text, QString(), 0, 100, anchor());
        progress_->setWindowTitle(title());
        progress_->setWindowModality(Qt::WindowModal);
        // At its start, so that the shorter wait takes the place of Qt's four seconds.
        progress_->setValue(0);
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

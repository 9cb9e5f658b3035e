#include "ArchiveWindow.h"

#include "CsvForm.h"
#include "DayText.h"
#include "DrawSelection.h"
#include "Draws.h"
#include "FileOps.h"
#include "FullPath.h"
#include "Look.h"
#include "PathLabel.h"
#include "StatisticsModel.h"
#include "UiServices.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QScrollArea>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// A screen reader meets these as windows, not as the filler a plain widget would be.
QAccessibleInterface* windowFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("ArchiveWindow") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

void plainHeader(QTableView* table) {
    QHeaderView* header = table->horizontalHeader();
    QPalette plain = header->palette();
    plain.setColor(QPalette::Window, QApplication::palette().color(QPalette::Window));
    header->setPalette(plain);
}

ArchiveWindow::ArchiveWindow(UiServices& ui, const QString& title, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , ui_(ui)
    , scroll_(new QScrollArea(this))
    , content_(new QWidget)
    , archive_(new PathLabel(content_)) {
    archive_->setObjectName(QStringLiteral("Archivio"));
    // Not a stop of its own for Tab: the first control inside it is.
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setWidget(content_);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(QMargins());
    outer->addWidget(scroll_);
    static const bool installed = (QAccessible::installFactory(windowFactory), true);
    (void)installed;
    setWindowTitle(title);
    setWindowIcon(QIcon(QStringLiteral(":/drumo.ico")));
    setAttribute(Qt::WA_DeleteOnClose);
    QPalette orange = palette();
    orange.setColor(QPalette::Window, look::kOrange);
    setPalette(orange);
    setAutoFillBackground(true);
}

// The views ask their models for cells while they are hidden on the way out, and the models
// read the draws and dates kept here: the children go first, while those are still whole.
ArchiveWindow::~ArchiveWindow() {
    while (!children().isEmpty())
        delete children().constFirst();
}

QSize ArchiveWindow::sizeHint() const {
    // The scroll area's own hint is bounded to a few dozen lines of text.
    return content_->sizeHint();
}

QSize ArchiveWindow::wholeSize() const {
    return content_->minimumSizeHint();
}

QString ArchiveWindow::notNumbersText(std::uint64_t values,
                                      const std::optional<stats::Place>& first, const QString& one,
                                      const QString& many) {
    if (values == 0 || !first)
        return QString();
    const QString where = QStringLiteral("nell'estrazione %1\u00aa, ruota %2")
                              .arg(first->draw)
                              .arg(StatisticsModel::wheelName(first->wheel));
    if (values == 1)
        return QStringLiteral("1 valore non \u00e8 un numero da 1 a 90 e %1: \u00e8 %2.")
            .arg(one, where);
    return QStringLiteral("%1 valori non sono numeri da 1 a 90 e %2: il primo \u00e8 %3.")
        .arg(values)
        .arg(many, where);
}

void ArchiveWindow::refresh(const QString& name, const std::string& path) {
    stats::DrawLog draws;
    dates::DrawDates dates(archive::FileOps::native().resolve(path));
    try {
        draws = stats::readDrawLog(path, dates, firstFigures());
    } catch (const archive::Failure& e) {
        draws.failure = e.what();
    }
    setDraws(name, std::move(draws), std::move(dates));
}

void ArchiveWindow::setDraws(const QString& name, stats::DrawLog draws, dates::DrawDates dates) {
    // By its whole path: a name typed without a folder says which folder it is in.
    name_ = QString::fromStdString(archive::fullPath(name.toUtf8().toStdString()));
    draws_ = std::move(draws);
    dates_ = std::move(dates);
    drawsChanged();
}

void ArchiveWindow::addRecords(const std::vector<archive::Record>& records) {
    for (const archive::Record& record : records) {
        draws_.add(record);
        dates_.add(record);
    }
    drawsChanged();
}

QString ArchiveWindow::ofDay(std::uint64_t draw) const {
    const std::optional<dates::Day> day = dates_.day(draw);
    return day ? QStringLiteral(" del %1").arg(dayText(*day)) : QString();
}

void ArchiveWindow::keyPressEvent(QKeyEvent* event) {
    // Esc closes, as in the other windows.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ArchiveWindow::saveCsv(const QString& caption, const QString& suggested, const QString& text) {
    const QString comma = QStringLiteral("CSV separato da virgole (*.csv)");
    const QString semicolon =
        QStringLiteral("CSV per fogli di calcolo italiani, separato da punto e virgola (*.csv)");
    QString chosen;
    const QString path =
        ui_.saveFileName(caption, suggested, comma + QStringLiteral(";;") + semicolon, &chosen);
    if (path.isEmpty())
        return;
    QFile file(path);
    const QByteArray bytes =
        chosen == semicolon
            ? QByteArray::fromStdString(archive::semicolonCsv(text.toUtf8().toStdString()))
            : text.toUtf8();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size() || !file.flush())
        ui_.message(QStringLiteral("Impossibile salvare il file"));
}

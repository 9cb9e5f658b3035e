#include "ListColumn.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

ListColumn::ListColumn(QWidget* parent)
    : QAbstractScrollArea(parent) {
    installAccessibility();
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    verticalScrollBar()->setSingleStep(kRowsPerDraw);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &ListColumn::keepToWholeDraws);
    // A column is only 20 pixels wide: a scroll bar of the usual width would hide its numbers.
    verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { width: 4px; background: #303030; margin: 0; }"
        "QScrollBar::handle:vertical { background: #b0b0b0; min-height: 12px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
    viewport()->setAutoFillBackground(true);
    rowsChanged();
}

void ListColumn::append(const QString& text) {
    rows_.append(text.toStdString());
    rowsChanged();
}

void ListColumn::appendRows(ColumnRows&& rows) {
    if (rows_.empty()) {
        rows_.swap(rows);
    } else {
        for (std::size_t r = 0; r < rows.size(); ++r)
            rows_.append(rows.at(r));
    }
    // Room for the draws typed after a load, so that the first of them does not pay for copying
    // the whole column to grow it.
    rows_.shrinkToFit(kHeadroomRows, kHeadroomRows);
    rowsChanged();
}

void ListColumn::clear() {
    rows_.clear();
    current_ = -1;
    rowsChanged();
}

QString ListColumn::row(qsizetype index) const {
    const std::string_view text = rows_.at(static_cast<std::size_t>(index));
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString ListColumn::shownText(qsizetype index) const {
    // A column is a few characters wide: however long a value, only its start can show.
    constexpr std::size_t kShown = 64;
    std::string_view text = rows_.at(static_cast<std::size_t>(index));
    if (text.size() > kShown) {
        std::size_t cut = kShown;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut; // not inside a UTF-8 sequence
        text = text.substr(0, cut);
    }
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

int ListColumn::visibleRows() const {
    return std::max(1, contentsRect().height() / kRowHeight);
}

qsizetype ListColumn::topRow() const {
    return verticalScrollBar()->value();
}

void ListColumn::rowsChanged() {
    QScrollBar* bar = verticalScrollBar();
    const qsizetype hidden = std::max<qsizetype>(0, count() - visibleRows());
    bar->setPageStep(visibleRows());
    bar->setRange(0, static_cast<int>(std::min<qsizetype>(hidden, INT_MAX)));
    viewport()->update();
}

void ListColumn::keepToWholeDraws(int value) {
    QScrollBar* bar = verticalScrollBar();
    // The last rows may not fill a whole draw: the end stays reachable.
    if (value % kRowsPerDraw != 0 && value != bar->maximum()) {
        const int down = (value / kRowsPerDraw + 1) * kRowsPerDraw;
        const int up = value / kRowsPerDraw * kRowsPerDraw;
        bar->setValue(value > lastTop_ ? std::min(down, bar->maximum()) : up);
        return;
    }
    lastTop_ = value;
}

void ListColumn::wheelEvent(QWheelEvent* event) {
    // One draw a notch, however many lines the desktop scrolls by.
    wheelTurn_ += event->angleDelta().y();
    const int notches = wheelTurn_ / QWheelEvent::DefaultDeltasPerStep;
    wheelTurn_ -= notches * QWheelEvent::DefaultDeltasPerStep;
    if (notches != 0)
        verticalScrollBar()->setValue(verticalScrollBar()->value() - notches * kRowsPerDraw);
    event->accept();
}

void ListColumn::scrollToRow(qsizetype row) {
    QScrollBar* bar = verticalScrollBar();
    if (row < bar->value())
        bar->setValue(static_cast<int>(row));
    else if (row >= bar->value() + visibleRows())
        bar->setValue(static_cast<int>(row - visibleRows() + 1));
}

void ListColumn::showLastDraw() {
    if (count() == 0)
        return;
    const qsizetype lastDraw = (count() - 1) / kRowsPerDraw * kRowsPerDraw;
    verticalScrollBar()->setValue(static_cast<int>(std::min<qsizetype>(lastDraw, INT_MAX)));
}

void ListColumn::setCurrentRow(qsizetype row) {
    if (count() == 0)
        return;
    const qsizetype before = current_;
    current_ = std::clamp<qsizetype>(row, 0, count() - 1);
    scrollToRow(current_);
    viewport()->update();
    // A screen reader says the row reached: it is selected, and has the focus.
    if (current_ != before && current_ <= INT_MAX && QAccessible::isActive()) {
        for (const QAccessible::Event kind : {QAccessible::Selection, QAccessible::Focus}) {
            QAccessibleEvent event(this, kind);
            event.setChild(static_cast<int>(current_));
            QAccessible::updateAccessibility(&event);
        }
    }
}

const QStaticText* ListColumn::digitsText(std::string_view text) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t index;
    if (text.size() == 1 && digit(text[0]))
        index = static_cast<std::size_t>(text[0] - '0');
    else if (text.size() == 2 && digit(text[0]) && digit(text[1]))
        index = 10 + static_cast<std::size_t>((text[0] - '0') * 10 + (text[1] - '0'));
    else
        return nullptr;
    QStaticText& laid = digitsTexts_[index];
    if (laid.text().isEmpty()) {
        laid.setText(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
        laid.setTextFormat(Qt::PlainText);
        laid.prepare(QTransform(), font());
    }
    return &laid;
}

void ListColumn::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange)
        digitsTexts_ = {}; // laid out again in the new font
    QAbstractScrollArea::changeEvent(event);
}

void ListColumn::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const QPalette& pal = palette();
    const int width = viewport()->width();
    const qsizetype first = topRow();
    const qsizetype last = std::min<qsizetype>(count(), first + visibleRows() + 1);
    // Where drawText would put a line centred in a row: the same place for laid-out digits.
    const QFontMetricsF metrics(font());
    const qreal lineTop =
        (kRowHeight - (metrics.leading() + metrics.height())) / 2 + metrics.leading();
    for (qsizetype r = first; r < last; ++r) {
        const QRect box(0, static_cast<int>(r - first) * kRowHeight, width, kRowHeight);
        const bool selected = r == current_;
        if (selected)
            painter.fillRect(box, pal.color(QPalette::Highlight));
        // Every other row is blank: only the rows with text pay for laying it out.
        const std::string_view text = rows_.at(static_cast<std::size_t>(r));
        if (!text.empty()) {
            painter.setPen(pal.color(selected ? QPalette::HighlightedText : QPalette::Text));
            if (const QStaticText* digits = digitsText(text)) {
                painter.drawStaticText(QPointF(box.left() + 1, box.top() + lineTop), *digits);
            } else {
                // One line whatever the value holds: a CR or LF in it shows as a blank.
                painter.drawText(box.adjusted(1, 0, 0, 0),
                                 Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                                 shownText(r));
            }
        }
        if (selected && hasFocus()) {
            painter.setPen(QPen(pal.color(QPalette::HighlightedText), 1, Qt::DotLine));
            painter.drawRect(box.adjusted(0, 0, -1, -1));
        }
    }
    // With no row selected, the focus still shows, where the first row is.
    if (hasFocus() && current_ < 0) {
        painter.setPen(QPen(pal.color(QPalette::Text), 1, Qt::DotLine));
        painter.drawRect(QRect(0, 0, width, kRowHeight).adjusted(0, 0, -1, -1));
    }
}

void ListColumn::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    rowsChanged();
}

void ListColumn::keyPressEvent(QKeyEvent* event) {
    const qsizetype page = visibleRows();
    switch (event->key()) {
    case Qt::Key_Down:
        setCurrentRow(current_ + 1);
        break;
    case Qt::Key_Up:
        setCurrentRow(current_ < 0 ? 0 : current_ - 1);
        break;
    case Qt::Key_PageDown:
        setCurrentRow(current_ < 0 ? page - 1 : current_ + page);
        break;
    case Qt::Key_PageUp:
        setCurrentRow(current_ - page);
        break;
    case Qt::Key_Home:
        setCurrentRow(0);
        break;
    case Qt::Key_End:
        setCurrentRow(count() - 1);
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

void ListColumn::mousePressEvent(QMouseEvent* event) {
    const qsizetype row = topRow() + event->position().toPoint().y() / kRowHeight;
    if (row < count())
        setCurrentRow(row);
}

void ListColumn::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void ListColumn::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void ListColumn::scrollContentsBy(int, int) {
    viewport()->update();
}

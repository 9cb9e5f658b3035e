#pragma once

#include "ColumnRows.h"

#include <QAbstractScrollArea>
#include <QStaticText>

#include <array>

// A list control of one column of text rows, fixed row height, rows kept in the order added.
// It draws only the rows in sight, so appending, clearing and scrolling cost the same at ten rows
// or ten million.
class ListColumn : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 13;
    // A draw's rows in a column: a value row and an empty row for each of the ten wheels. The
    // column scrolls by whole draws, so that its values stay level with their wheel names.
    static constexpr int kRowsPerDraw = 20;
    // Rows kept free after a bulk fill: the five columns of a thousand draws.
    static constexpr std::size_t kHeadroomRows = 20000;

    explicit ListColumn(QWidget* parent = nullptr);

    void append(const QString& text);
    // Adds a whole batch of rows at once, with one repaint.
    void appendRows(ColumnRows&& rows);
    void clear();

    qsizetype count() const { return static_cast<qsizetype>(rows_.size()); }
    QString row(qsizetype index) const;
    // What the row shows: its start, as much as a column can hold.
    QString shownText(qsizetype index) const;
    const ColumnRows& rows() const { return rows_; }

    // The selected row, -1 for none, as in a list box.
    qsizetype currentRow() const { return current_; }
    void setCurrentRow(qsizetype row);
    qsizetype topRow() const;
    void scrollToRow(qsizetype row);
    // Scrolls the last draw's rows to the top, level with the wheel names (as near as the end
    // allows, for a draw cut short).
    void showLastDraw();
    int visibleRows() const;

protected:
    // Makes the columns readable to assistive technology; done once, by the first column.
    static void installAccessibility();

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;

    void changeEvent(QEvent* event) override;

private:
    void rowsChanged();
    // Moves a scroll that stopped between two draws on to the next draw the way it went.
    void keepToWholeDraws(int value);
    // A row of one or two digits, as most are, laid out once for all rows: null for others.
    const QStaticText* digitsText(std::string_view text);

    ColumnRows rows_;
    // "0" to "9", then "00" to "99", each laid out when first drawn in the column's font.
    std::array<QStaticText, 110> digitsTexts_;
    qsizetype current_ = -1;
    int lastTop_ = 0;   // the top row where the last scroll stopped
    int wheelTurn_ = 0; // a turn of the wheel short of a notch
};

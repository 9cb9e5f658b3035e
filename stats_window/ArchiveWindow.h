#pragma once

#include "Dates.h"
#include "Draws.h"
#include "Record.h"

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QLabel;
class QScrollArea;
class QTableView;
class UiServices;

// A table of these windows: its header, wider than its columns, goes on past the last one in
// the system's colour, not in the window's orange.
void plainHeader(QTableView* table);

// A window that follows the current archive beside the main window: not modal, in the
// program's orange, closed by Esc. It keeps the archive's draws as numbers, read by itself or
// handed over by the main window (a load's draws, an entry's records), and shows them again
// at each change. Its controls stand in a scroll area: on a screen too small for them all, the
// window stays on the screen and they scroll, and whatever a text grows to, the window keeps
// its size.
class ArchiveWindow : public QWidget {
    Q_OBJECT
public:
    ArchiveWindow(UiServices& ui, const QString& title, QWidget* parent);
    ~ArchiveWindow() override;

    // Reads the archive named `name` (at `path`) again; the window names it by its whole path.
    void refresh(const QString& name, const std::string& path);
    // The draws already read, as a load read them for the columns, and their dates.
    void setDraws(const QString& name, stats::DrawLog draws, dates::DrawDates dates);
    // The records an entry appended to the archive: typed draws, without a date.
    void addRecords(const std::vector<archive::Record>& records);

    // The controls' own size, and the least that shows them all without scrolling.
    QSize sizeHint() const override;
    QSize wholeSize() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Shows the draws as they now are.
    virtual void drawsChanged() = 0;
    // The figures over every draw the window shows first, if any: counted as its draws are read.
    virtual std::optional<stats::Options> firstFigures() const { return std::nullopt; }
    // Writes the CSV `text` as UTF-8 to a file the user names, in the form the user chooses:
    // comma-separated, or as Italian spreadsheets read it; says so when it cannot.
    void saveCsv(const QString& caption, const QString& suggested, const QString& text);

    const stats::DrawLog& draws() const { return draws_; }
    const dates::DrawDates& dates() const { return dates_; }
    // " del 23/12/2026", as the user's locale writes the date of whole draw `draw`; empty when
    // the archive's companion gives none.
    QString ofDay(std::uint64_t draw) const;
    // The line naming the archive shown, at the top of each window.
    QLabel* archiveLabel() const { return archive_; }
    // What the controls are laid out in, and the area that scrolls it.
    QWidget* content() const { return content_; }
    QScrollArea* scrollArea() const { return scroll_; }
    // How many values are not lotto numbers, what that does (`one` said of one value, `many`
    // of more) and where the first is, so that a typing error can be found; empty for none.
    static QString notNumbersText(std::uint64_t values, const std::optional<stats::Place>& first,
                                  const QString& one, const QString& many);
    // The archive's whole path.
    const QString& archiveName() const { return name_; }
    UiServices& ui_;

private:
    QScrollArea* scroll_;
    QWidget* content_;
    QLabel* archive_;
    stats::DrawLog draws_;
    dates::DrawDates dates_;
    QString name_;
};

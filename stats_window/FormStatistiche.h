#pragma once

#include <QWidget>

#include <string>

class DelayGrid;
class QComboBox;
class QLabel;
class QSortFilterProxyModel;
class QTableView;
class StatisticsModel;
class UiServices;

// Frequencies and delays of the current archive: a wheel selector, the grid of the numbers
// coloured by delay, and the sortable table. Not modal: the main window stays usable, and tells
// it to read the archive again after each entry or load.
class FormStatistiche : public QWidget {
    Q_OBJECT
public:
    explicit FormStatistiche(UiServices& ui, QWidget* parent = nullptr);

    // Reads the archive named `name` (at `path`) again and shows its figures.
    void refresh(const QString& name, const std::string& path);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private slots:
    void Ruota_Change(int index);
    void SalvaCsv_Click();
    void SalvaPng_Click();
    void SalvaSvg_Click();

private:
    void showCounts();

    UiServices& ui_;
    StatisticsModel* model_;
    QSortFilterProxyModel* sorted_;
    DelayGrid* grid_;
    QComboBox* wheels_;
    QLabel* archive_;
    QLabel* counted_;
    QLabel* problem_;
    QTableView* table_;
};

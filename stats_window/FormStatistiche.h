#pragma once

#include "ArchiveWindow.h"
#include "National.h"
#include "PrintedPage.h"
#include "StatisticsModel.h"

#include <memory>
#include <optional>
#include <utility>

class DelayGrid;
class FiguresView;
class GroupsModel;
class NumberHistory;
class QImage;
class PairsFilter;
class PairsModel;
class QComboBox;
class QLabel;
class QPainter;
class QSpinBox;
class QTabWidget;
class QTableView;
class SortedRows;

// Frequencies and delays of the current archive: a wheel and a range of draws, the numbers
// (the grid coloured by delay, and a sortable table) and the pairs (a sortable table, most
// delayed first). Not modal: the main window stays usable, and hands it each load's draws and
// each entry's records, so that it seldom reads the archive itself.
class FormStatistiche : public ArchiveWindow {
    Q_OBJECT
public:
    explicit FormStatistiche(UiServices& ui, QWidget* parent = nullptr);

    // The sizes it opens at, the one preferred first: the grid beside the table, or above it.
    QList<QSize> arrangements() const;

protected:
    void drawsChanged() override;
    std::optional<stats::Options> firstFigures() const override;

private slots:
    void Ruota_Change(int index);
    void Intervallo_Change(int index);
    void UltimeN_Change(int draws);
    void ConNumero_Change(int number);
    void SalvaCsv_Click();
    void SalvaPng_Click();
    void SalvaSvg_Click();
    void Stampa_Click();
    void SalvaStoria_Click();
    void SalvaPdf_Click();
    // The player's own group as typed: taken, or said to be wrong beside the field.
    void Gruppo_Change(const QString& text);
    void Viste_Change(int index);

private:
    // The figures over every draw first shown: the numbers' on the ten wheels and all wheels.
    static constexpr stats::Options kEveryDraw{true, false, 0};
    QWidget* createNumbersView();
    QWidget* createPairsView();
    QWidget* createHistoryView();
    QWidget* createGroupsView();
    QImage historyPicture() const;
    void recompute();
    // The national wheel's numbers and the pairs' figures over the last `last` draws (0 for
    // all), the model's draws taken.
    stats::NationalStatistics nationalOver(std::uint64_t last);
    std::shared_ptr<const StatisticsModel::PairFigures> pairsOver(std::uint64_t last);
    void showCounts();
    std::uint64_t lastDraws() const;
    QString pictureCaption() const;
    PrintedPage page() const;
    void renderPicture(QPainter& painter) const;

    StatisticsModel* model_;
    SortedRows* sorted_;
    PairsModel* pairs_;
    PairsFilter* pairsShown_;
    DelayGrid* grid_ = nullptr;
    FiguresView* figures_ = nullptr;
    QComboBox* wheels_;
    QComboBox* range_;
    QSpinBox* lastN_;
    QSpinBox* withNumber_ = nullptr;
    QTabWidget* views_;
    QLabel* counted_;
    QLabel* rangeError_;
    QLabel* notNumbers_;
    QLabel* problem_;
    QList<QWidget*> figuresShown_; // the views and what saves them, off while the range is refused
    QTableView* table_ = nullptr;
    QTableView* pairsTable_ = nullptr;
    NumberHistory* history_ = nullptr;
    GroupsModel* groups_ = nullptr;
    SortedRows* groupsSorted_ = nullptr;
    QLabel* groupError_ = nullptr;
    QTableView* groupsTable_ = nullptr;
    QSpinBox* historyNumber_ = nullptr;
    QSpinBox* historySecond_ = nullptr;
    // Every draw's figures: the ten wheels' numbers, and once worked out the national wheel's
    // and the pairs'.
    std::optional<stats::Statistics> everyDraw_;
    std::optional<stats::NationalStatistics> everyDrawNational_;
    std::shared_ptr<const StatisticsModel::PairFigures> everyDrawPairs_;
};

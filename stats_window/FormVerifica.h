#pragma once

#include "ArchiveWindow.h"
#include "DrawSelection.h"
#include "PrintedPage.h"
#include "Ticket.h"

#include <array>
#include <optional>
#include <vector>

class QCheckBox;
class QDateEdit;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableView;
class WinsTable;

// "Verifica giocata": what a ticket (numbers, wheels, bets, a stake on each) would have won over a
// range of the current archive's draws: the last N, N from the K-th, or the dated ones between
// two days. Not modal; the main window hands it each load's draws
// and each entry's records, as it does the statistics window. Enter checks the ticket.
class FormVerifica : public ArchiveWindow {
    Q_OBJECT
public:
    explicit FormVerifica(UiServices& ui, QWidget* parent = nullptr);

    // Room for the form and a dozen rows of wins.
    QSize sizeHint() const override;

protected:
    void drawsChanged() override;
    void keyPressEvent(QKeyEvent* event) override;

private slots:
    void Verifica_Click();
    void RuotaTutte_Click(bool checked);
    void SalvaCsv_Click();
    void Stampa_Click();
    void SalvaPdf_Click();
    void Intervallo_Change();

private:
    // The form, part by part: each part's fields, and the layout that holds them.
    void createNumbers();
    QGridLayout* createWheels();
    QGridLayout* createBets();
    QGridLayout* createRange();
    QPushButton* createCheck();
    void createResult();
    QHBoxLayout* createButtons(QPushButton* check);
    void layOut(QGridLayout* wheels, QGridLayout* bets, QGridLayout* range, QHBoxLayout* buttons);
    // The ticket and range as the fields give them; each field at fault says all that is wrong
    // with it, and the first of them takes the keyboard.
    std::optional<ticket::Ticket> readTicket();
    std::optional<ticket::Range> readRange();
    ticket::Range chosenRange() const;
    // The dated draws between the two days chosen, when the range is by dates.
    stats::DatedDraws chosenDays() const;
    void showResult(const ticket::Result& result);
    // What is printed of the result shown; nothing, said to the user, before a check.
    std::optional<PrintedPage> page();
    QString drawText(std::uint64_t draw) const;

    QLineEdit* numbers_;
    std::array<QCheckBox*, archive::kWheels> wheels_{};
    QCheckBox* allWheels_;
    QCheckBox* national_;
    std::array<QCheckBox*, ticket::kBets> bets_{};
    std::array<QLineEdit*, ticket::kBets> stakes_{};
    QRadioButton* last_;
    QRadioButton* from_;
    QRadioButton* byDate_;
    QDateEdit* since_;
    QDateEdit* until_;
    QSpinBox* lastCount_;
    QSpinBox* first_;
    QSpinBox* count_;
    QLabel* rangeShown_;
    QLabel* numbersError_;
    QLabel* wheelsError_;
    QLabel* betsError_;
    QLabel* stakeError_;
    QLabel* rangeError_;
    WinsTable* result_;
    QTableView* table_;
    QLabel* totals_;
    QLabel* notNumbers_;
    std::optional<ticket::Result> shown_;
    std::uint64_t shownUndated_ = 0; // undated draws the range by dates left out
    ticket::Ticket shownTicket_;
};

#include "FormVerifica.h"

#include "DayText.h"
#include "EnterKey.h"
#include "Euros.h"
#include "FieldFault.h"
#include "History.h"
#include "Look.h"
#include "National.h"
#include "Number.h"
#include "PrintedPage.h"
#include "StatisticsModel.h"
#include "UiServices.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString betName(int bet) {
    const std::string_view name = ticket::kBetNames[static_cast<std::size_t>(bet - 1)];
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

// Euros as Italians write them: "1.234,50", and with the sign, "1.234,50 €".
QString euroAmount(std::int64_t cents) {
    return QLocale(QLocale::Italian).toString(static_cast<double>(cents) / 100.0, 'f', 2);
}
QString euroText(std::int64_t cents) {
    return euroAmount(cents) + QStringLiteral(" \u20ac");
}

// A value played that is not a lotto number, as the core's rule has it.
QString notANumber(const QString& typed) {
    return QStringLiteral("\"%1\" non \u00e8 un numero da 1 a %2").arg(typed).arg(stats::kNumbers);
}

// Why a stake as typed is not taken.
QString stakeFault(money::Fault fault, const QString& typed) {
    switch (fault) {
    case money::Fault::Empty:
        return QStringLiteral("Scrivi la posta in euro, per esempio 1 o 0,50");
    case money::Fault::NotAmount:
        return QStringLiteral("\"%1\" non \u00e8 una somma in euro: per esempio 2, 0,50 o 1.000")
            .arg(typed);
    case money::Fault::Decimals:
        return QStringLiteral("\"%1\" ha pi\u00f9 di due decimali").arg(typed);
    case money::Fault::Ambiguous:
        return QStringLiteral("\"%1\" si legge in due modi: scrivi le migliaia con il punto "
                              "(1.000) e i centesimi dopo la virgola (1,50)")
            .arg(typed);
    case money::Fault::Zero:
    case money::Fault::TooLarge:
        break;
    }
    return QStringLiteral("La posta va da %1 a %2")
        .arg(euroAmount(ticket::kMinStakeCents), euroText(ticket::kMaxStakeCents));
}

QString outText(const std::vector<int>& out) {
    return QString::fromStdString(ticket::numbersText(out));
}

} // namespace

// The wins shown, a row for each bet won in a wheel's draw, each cell written when it is shown:
// a ticket checked over a century can win hundreds of thousands of times.
class WinsTable : public QAbstractTableModel {
public:
    WinsTable(const dates::DrawDates& dates, QObject* parent)
        : QAbstractTableModel(parent)
        , dates_(dates) {}

    void show(const ticket::Result* result) {
        beginResetModel();
        result_ = result;
        rows_.clear();
        if (result)
            for (std::size_t w = 0; w < result->wins.size(); ++w)
                for (std::size_t b = 0; b < result->wins[w].bets.size(); ++b)
                    rows_.push_back({static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(b)});
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(std::size(kHeadings));
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, orientation, role);
        return QString::fromUtf8(kHeadings[static_cast<std::size_t>(section)]);
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || !result_)
            return {};
        const int c = index.column();
        if (role == Qt::TextAlignmentRole)
            return c == 0 || c >= 5 ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
        if (role != Qt::DisplayRole)
            return {};
        const auto [w, b] = rows_[static_cast<std::size_t>(index.row())];
        const ticket::WheelWin& win = result_->wins[w];
        const ticket::BetWin& bet = win.bets[b];
        switch (c) {
        case 0:
            return QString::number(win.draw);
        case 1: {
            const std::optional<dates::Day> day = dates_.day(win.draw);
            return day ? dayText(*day) : QString();
        }
        case 2:
            return StatisticsModel::wheelName(win.wheel);
        case 3:
            return outText(win.out);
        case 4:
            return bet.combinations > 1
                       ? QStringLiteral("%1 x%2").arg(betName(bet.bet)).arg(bet.combinations)
                       : betName(bet.bet);
        case 5:
            return euroText(bet.cents);
        case 6:
            return win.withholdingPerMille ? euroText(bet.withheld) : QString();
        default:
            return win.withholdingPerMille ? euroText(bet.cents - bet.withheld) : QString();
        }
    }

private:
    static constexpr const char* kHeadings[] = {"Estrazione", "Data",    "Ruota",    "Usciti",
                                                "Sorte",      "Vincita", "Ritenuta", "Netta"};
    const dates::DrawDates& dates_;
    const ticket::Result* result_ = nullptr;
    struct Row {
        std::uint32_t win, bet;
    };
    std::vector<Row> rows_;
};

FormVerifica::FormVerifica(UiServices& ui, QWidget* parent)
    : ArchiveWindow(ui, QStringLiteral("Verifica giocata"), parent)
    , result_(new WinsTable(dates(), this)) {
    setObjectName(QStringLiteral("FormVerifica"));
    setAccessibleName(QStringLiteral("Verifica giocata"));

    createNumbers();
    QGridLayout* wheels = createWheels();
    QGridLayout* bets = createBets();
    QGridLayout* range = createRange();
    // In this order for Tab too: the button that checks, the wins, what saves them.
    QPushButton* check = createCheck();
    createResult();
    layOut(wheels, bets, range, createButtons(check));
}

void FormVerifica::createNumbers() {
    numbers_ = new QLineEdit(this);
    numbers_->setObjectName(QStringLiteral("Numeri"));
    numbers_->setAccessibleName(QStringLiteral("Numeri giocati"));
    numbers_->setPlaceholderText(
        QStringLiteral("da 1 a %1 numeri, separati da spazi o virgole").arg(ticket::kMaxNumbers));
    numbersError_ = faultLabel(this, "ErroreNumeri");
}

QGridLayout* FormVerifica::createWheels() {
    auto* wheels = new QGridLayout;
    for (int w = 0; w < archive::kWheels; ++w) {
        const QString name = StatisticsModel::wheelName(w);
        wheels_[static_cast<std::size_t>(w)] = new QCheckBox(name, this);
        wheels_[static_cast<std::size_t>(w)]->setObjectName(QStringLiteral("Ruota") + name);
        // At their own width: a click beside a box's name does not tick it.
        wheels->addWidget(wheels_[static_cast<std::size_t>(w)], w / 4, w % 4, Qt::AlignLeft);
    }
    allWheels_ = new QCheckBox(QStringLiteral("Tutte"), this);
    allWheels_->setObjectName(QStringLiteral("RuotaTutte"));
    wheels->addWidget(allWheels_, 2, 2, Qt::AlignLeft);
    // A wheel of its own, which "Tutte" leaves out as the rules do.
    national_ =
        new QCheckBox(QString::fromLatin1(stats::kNationalName.data(),
                                          static_cast<qsizetype>(stats::kNationalName.size())),
                      this);
    national_->setObjectName(QStringLiteral("RuotaNazionale"));
    wheels->addWidget(national_, 2, 3, Qt::AlignLeft);
    connect(allWheels_, &QCheckBox::clicked, this, &FormVerifica::RuotaTutte_Click);
    wheelsError_ = faultLabel(this, "ErroreRuote");

    return wheels;
}

QGridLayout* FormVerifica::createBets() {
    // Each bet above its own stake, as a slip takes them; a stake is read while its bet is ticked.
    auto* bets = new QGridLayout;
    for (int b = 1; b <= ticket::kBets; ++b) {
        QString name = betName(b);
        name[0] = name[0].toUpper();
        auto* box = new QCheckBox(name, this);
        box->setObjectName(QStringLiteral("Sorte") + name);
        bets_[static_cast<std::size_t>(b - 1)] = box;
        // Typed as people type money: the core reads it, or says why not.
        auto* stake = new QLineEdit(QStringLiteral("1,00"), this);
        stake->setObjectName(QStringLiteral("Posta") + name);
        stake->setAccessibleName(QStringLiteral("Posta su %1, in euro").arg(betName(b)));
        stake->setMaximumWidth(stake->fontMetrics().horizontalAdvance(QStringLiteral("00.000,00")) *
                               3 / 2);
        stake->setEnabled(false);
        connect(box, &QCheckBox::toggled, stake, &QLineEdit::setEnabled);
        stakes_[static_cast<std::size_t>(b - 1)] = stake;
        bets->addWidget(box, 0, b - 1, Qt::AlignLeft);
        bets->addWidget(stake, 1, b - 1, Qt::AlignLeft);
    }
    bets->addWidget(new QLabel(QStringLiteral("\u20ac"), this), 1, ticket::kBets);
    bets->setColumnStretch(ticket::kBets + 1, 1);
    betsError_ = faultLabel(this, "ErroreSorti");
    stakeError_ = faultLabel(this, "ErrorePosta");

    return bets;
}

// The last N draws, N from the K-th, or the dated ones between two days.
QGridLayout* FormVerifica::createRange() {
    last_ = new QRadioButton(QStringLiteral("Ultime"), this);
    last_->setObjectName(QStringLiteral("Ultime"));
    last_->setChecked(true);
    lastCount_ = new QSpinBox(this);
    lastCount_->setObjectName(QStringLiteral("UltimeN"));
    lastCount_->setAccessibleName(QStringLiteral("Ultime estrazioni"));
    lastCount_->setRange(1, 99999999);
    lastCount_->setValue(10);
    from_ = new QRadioButton(QStringLiteral("Dalla"), this);
    from_->setObjectName(QStringLiteral("Dalla"));
    first_ = new QSpinBox(this);
    first_->setObjectName(QStringLiteral("DallaK"));
    first_->setAccessibleName(QStringLiteral("Dalla estrazione"));
    first_->setRange(1, 99999999);
    count_ = new QSpinBox(this);
    count_->setObjectName(QStringLiteral("PerN"));
    count_->setAccessibleName(QStringLiteral("Per estrazioni"));
    count_->setRange(1, 99999999);
    count_->setValue(10);
    // Or between two days, as a player remembers a ticket: the dated draws only.
    byDate_ = new QRadioButton(QStringLiteral("Dal"), this);
    byDate_->setObjectName(QStringLiteral("DalGiorno"));
    const auto dayField = [this](const char* name, const QString& spoken) {
        auto* field = new QDateEdit(this);
        field->setObjectName(QString::fromLatin1(name));
        field->setAccessibleName(spoken);
        field->setCalendarPopup(true);
        field->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
        connect(field, &QDateEdit::dateChanged, this, &FormVerifica::Intervallo_Change);
        return field;
    };
    since_ = dayField("DalGiornoData", QStringLiteral("Dal giorno"));
    until_ = dayField("AlGiornoData", QStringLiteral("Al giorno"));
    rangeShown_ = new QLabel(this);
    rangeShown_->setObjectName(QStringLiteral("Estremi"));
    rangeShown_->setWordWrap(true);
    rangeError_ = faultLabel(this, "ErroreIntervallo");
    for (QSpinBox* box : {lastCount_, first_, count_})
        connect(box, &QSpinBox::valueChanged, this, &FormVerifica::Intervallo_Change);
    for (QRadioButton* button : {last_, from_, byDate_})
        connect(button, &QRadioButton::toggled, this, &FormVerifica::Intervallo_Change);
    // Aligned, so that the buttons' and labels' own height does not squeeze the spin boxes.
    auto* range = new QGridLayout;
    const auto text = [this](const QString& t) { return new QLabel(t, this); };
    range->addWidget(last_, 0, 0, Qt::AlignVCenter);
    range->addWidget(lastCount_, 0, 1);
    range->addWidget(text(QStringLiteral("estrazioni")), 0, 2, Qt::AlignVCenter);
    range->addWidget(from_, 1, 0, Qt::AlignVCenter);
    range->addWidget(first_, 1, 1);
    range->addWidget(text(QStringLiteral("\u00aa per")), 1, 2, Qt::AlignVCenter);
    range->addWidget(count_, 1, 3);
    range->addWidget(text(QStringLiteral("estrazioni")), 1, 4, Qt::AlignVCenter);
    range->addWidget(byDate_, 2, 0, Qt::AlignVCenter);
    range->addWidget(since_, 2, 1);
    range->addWidget(text(QStringLiteral("al")), 2, 2, Qt::AlignVCenter);
    range->addWidget(until_, 2, 3);
    range->setColumnStretch(5, 1);

    return range;
}

QPushButton* FormVerifica::createCheck() {
    // Enter anywhere in the form presses it, as its look says.
    auto* check = new QPushButton(QStringLiteral("Verifica"), this);
    check->setObjectName(QStringLiteral("Verifica"));
    check->setDefault(true);
    pressOnEnter(check);
    connect(check, &QPushButton::clicked, this, &FormVerifica::Verifica_Click);

    return check;
}

// The wins, a row each, and what they come to.
void FormVerifica::createResult() {
    table_ = new QTableView(this);
    // Tab leaves the table; the arrows move within it.
    table_->setTabKeyNavigation(false);
    table_->setObjectName(QStringLiteral("Risultato"));
    table_->setAccessibleName(QStringLiteral("Vincite"));
    table_->setModel(result_);
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One line a win, each cell whole: the columns are fitted to every result anew.
    table_->setWordWrap(false);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    plainHeader(table_);
    totals_ = new QLabel(this);
    totals_->setObjectName(QStringLiteral("Totali"));
    totals_->setWordWrap(true);
    notNumbers_ = new QLabel(this);
    notNumbers_->setObjectName(QStringLiteral("NonNumeri"));
    notNumbers_->setWordWrap(true);
    notNumbers_->hide();
    QPalette dark = notNumbers_->palette();
    dark.setColor(QPalette::WindowText, look::kDarkRed);
    notNumbers_->setPalette(dark);
}

QHBoxLayout* FormVerifica::createButtons(QPushButton* check) {
    auto* save = new QPushButton(QStringLiteral("Salva risultato CSV..."), this);
    save->setObjectName(QStringLiteral("SalvaCsv"));
    pressOnEnter(save);
    connect(save, &QPushButton::clicked, this, &FormVerifica::SalvaCsv_Click);
    auto* print = new QPushButton(QStringLiteral("Stampa..."), this);
    print->setObjectName(QStringLiteral("Stampa"));
    pressOnEnter(print);
    connect(print, &QPushButton::clicked, this, &FormVerifica::Stampa_Click);
    auto* pdf = new QPushButton(QStringLiteral("Salva PDF..."), this);
    pdf->setObjectName(QStringLiteral("SalvaPdf"));
    pressOnEnter(pdf);
    connect(pdf, &QPushButton::clicked, this, &FormVerifica::SalvaPdf_Click);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(check);
    buttons->addWidget(save);
    buttons->addWidget(print);
    buttons->addWidget(pdf);
    buttons->addStretch(1);
    return buttons;
}

void FormVerifica::layOut(QGridLayout* wheels, QGridLayout* bets, QGridLayout* range,
                          QHBoxLayout* buttons) {
    auto* form = new QFormLayout;
    // Each field under its label, so that the window fits beside the main window on a small
    // screen.
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    form->addRow(QStringLiteral("Numeri:"), numbers_);
    form->addRow(QString(), numbersError_);
    form->addRow(QStringLiteral("Ruote:"), wheels);
    form->addRow(QString(), wheelsError_);
    form->addRow(QStringLiteral("Sorti e poste:"), bets);
    form->addRow(QString(), betsError_);
    form->addRow(QString(), stakeError_);
    form->addRow(QStringLiteral("Estrazioni:"), range);
    form->addRow(QString(), rangeShown_);
    form->addRow(QString(), rangeError_);
    auto* layout = new QVBoxLayout(content());
    layout->addWidget(archiveLabel());
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addWidget(table_, 1);
    layout->addWidget(totals_);
    layout->addWidget(notNumbers_);
    // No shorter than the numbers, the wheels and the bets where the screen allows: a slit of a
    // form is of no use.
    scrollArea()->setMinimumHeight(
        std::min(content()->minimumSizeHint().height(), 16 * fontMetrics().height()));
    // The keyboard starts where the ticket does.
    numbers_->setFocus();
}

QSize FormVerifica::sizeHint() const {
    return content()->sizeHint().expandedTo(QSize(640, 560));
}

void FormVerifica::keyPressEvent(QKeyEvent* event) {
    // What the fields leave of Enter checks the ticket; the table keeps it for its rows.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !(event->modifiers() & ~Qt::KeypadModifier) && !table_->hasFocus()) {
        Verifica_Click();
        return;
    }
    ArchiveWindow::keyPressEvent(event);
}

void FormVerifica::drawsChanged() {
    archiveLabel()->setText(QStringLiteral("Archivio: %1 (%2 estrazioni)")
                                .arg(archiveName(), QString::number(draws().wholeDraws())));
    // The days run over the archive's dated draws; chosen by the user, they stay.
    std::optional<dates::Day> first, last;
    for (std::uint64_t d = 1; d <= dates().draws(); ++d)
        if (const std::optional<dates::Day> day = dates().day(d)) {
            first = first.value_or(*day);
            last = *day;
        }
    for (QDateEdit* field : {since_, until_}) {
        const QSignalBlocker quiet(field);
        if (first) {
            field->setDateRange(QDate(first->year(), first->month(), first->day()),
                                QDate(last->year(), last->month(), last->day()));
        }
        field->setEnabled(first.has_value());
    }
    if (!byDate_->isChecked() && first) {
        const QSignalBlocker quietSince(since_), quietUntil(until_);
        since_->setDate(QDate(first->year(), first->month(), first->day()));
        until_->setDate(QDate(last->year(), last->month(), last->day()));
    }
    byDate_->setEnabled(first.has_value());
    Intervallo_Change();
    // A result shown is checked again on the archive as it now is.
    if (shown_)
        Verifica_Click();
}

void FormVerifica::RuotaTutte_Click(bool checked) {
    for (QCheckBox* box : wheels_)
        box->setChecked(checked);
}

// A draw as the user can find it in the columns: its number, its date and Bari's numbers.
QString FormVerifica::drawText(std::uint64_t draw) const {
    const stats::DrawNumbers* numbers = draws().draw(draw);
    QString text = QStringLiteral("%1\u00aa%2").arg(draw).arg(ofDay(draw));
    if (numbers && (numbers->counted & 1u)) {
        QStringList bari;
        for (const std::uint8_t n : numbers->numbers[0])
            bari << (n == 0 ? QStringLiteral("-") : QString::number(n));
        text += QStringLiteral(" (Bari %1)").arg(bari.join(QLatin1Char(' ')));
    }
    return text;
}

ticket::Range FormVerifica::chosenRange() const {
    if (from_->isChecked())
        return {static_cast<std::uint64_t>(first_->value()),
                static_cast<std::uint64_t>(count_->value())};
    return {0, static_cast<std::uint64_t>(lastCount_->value())};
}

stats::DatedDraws FormVerifica::chosenDays() const {
    const auto day = [](const QDate& d) {
        return dates::Day{static_cast<std::uint32_t>(d.year() * 10000 + d.month() * 100 + d.day())};
    };
    return stats::drawsBetween(dates(), day(since_->date()), day(until_->date()));
}

void FormVerifica::Intervallo_Change() {
    if (byDate_->isChecked()) {
        const stats::DatedDraws chosen = chosenDays();
        if (chosen.draws.empty()) {
            rangeShown_->setText(QStringLiteral("Nessuna estrazione con la data in questo "
                                                "intervallo"));
            return;
        }
        rangeShown_->setText(
            QStringLiteral("%1 estrazioni, dalla %2 alla %3")
                .arg(chosen.draws.size())
                .arg(drawText(chosen.draws.front()), drawText(chosen.draws.back())) +
            (chosen.undatedLeftOut > 0
                 ? QStringLiteral("; %1 estrazioni senza data, che potrebbero esservi, sono "
                                  "escluse")
                       .arg(chosen.undatedLeftOut)
                 : QString()));
        return;
    }
    const ticket::Range range = chosenRange();
    if (ticket::problem(range, draws().wholeDraws())) {
        rangeShown_->clear();
        return;
    }
    const auto [first, last] = ticket::drawsOf(range, draws().wholeDraws());
    rangeShown_->setText(QStringLiteral("dalla %1 alla %2").arg(drawText(first), drawText(last)));
}

std::optional<ticket::Ticket> FormVerifica::readTicket() {
    using Kind = ticket::Fault::Kind;
    ticket::Ticket t;
    QStringList numbersWhy;
    // Each value as the archive's numbers are read; the ticket's own rules are the core's.
    for (const QString& item : numbers_->text().split(
             QRegularExpression(QStringLiteral("[\\s,;]+")), Qt::SkipEmptyParts)) {
        if (const std::optional<int> n = archive::lottoNumber(item.toStdString()))
            t.numbers.push_back(*n);
        else
            numbersWhy << notANumber(item);
    }
    const bool typedWrong = !numbersWhy.isEmpty();
    for (int w = 0; w < archive::kWheels; ++w)
        if (wheels_[static_cast<std::size_t>(w)]->isChecked())
            t.wheels.push_back(w);
    if (national_->isChecked())
        t.wheels.push_back(ticket::kNationalWheel);
    QStringList wheelsWhy, betsWhy, stakeWhy;
    QWidget* firstWrongStake = nullptr;
    for (int b = 1; b <= ticket::kBets; ++b) {
        if (!bets_[static_cast<std::size_t>(b - 1)]->isChecked())
            continue;
        t.bets.push_back(b);
        const QString typed = stakes_[static_cast<std::size_t>(b - 1)]->text();
        const money::Typed stake = money::typedEuros(typed.toStdString(), ticket::kMaxStakeCents);
        t.stakeCents[static_cast<std::size_t>(b - 1)] = stake.cents;
        if (stake.fault) {
            if (!firstWrongStake)
                firstWrongStake = stakes_[static_cast<std::size_t>(b - 1)];
            // "Ambo: la posta va da ...": which bet's stake, then why.
            QString why = stakeFault(*stake.fault, typed.trimmed());
            why[0] = why[0].toLower();
            stakeWhy << QStringLiteral("%1: %2").arg(bets_[static_cast<std::size_t>(b - 1)]->text(),
                                                     why);
        }
    }

    for (const ticket::Fault& f : ticket::faults(t)) {
        switch (f.kind) {
        case Kind::NoNumber:
            if (!typedWrong)
                numbersWhy << QStringLiteral("Gioca da 1 a %1 numeri").arg(ticket::kMaxNumbers);
            break;
        case Kind::TooManyNumbers:
            numbersWhy << QStringLiteral("Al massimo %1 numeri").arg(ticket::kMaxNumbers);
            break;
        case Kind::NotANumber:
            numbersWhy << notANumber(QString::number(f.value));
            break;
        case Kind::NumberTwice:
            numbersWhy << QStringLiteral("Il %1 \u00e8 giocato due volte").arg(f.value);
            break;
        case Kind::NoWheel:
        case Kind::WrongWheel:
            wheelsWhy << QStringLiteral("Scegli almeno una ruota");
            break;
        case Kind::NoBet:
        case Kind::WrongBet:
        case Kind::BetTwice: // neither comes from boxes, one a bet
            betsWhy << QStringLiteral("Scegli almeno una sorte");
            break;
        case Kind::BetNeedsNumbers:
            // Said of the numbers once they are right.
            if (numbersWhy.isEmpty() && !typedWrong)
                betsWhy << QStringLiteral("%1 chiede almeno %2 numeri")
                               .arg(bets_[static_cast<std::size_t>(f.value - 1)]->text())
                               .arg(f.value);
            break;
        case Kind::Stake:
            break; // said as the stake was read
        }
    }
    const QString separator = QStringLiteral("; ");
    sayFault(numbersError_, {numbers_}, numbersWhy.join(separator));
    QList<QWidget*> wheelBoxes{allWheels_};
    for (QCheckBox* box : wheels_)
        wheelBoxes << box;
    sayFault(wheelsError_, wheelBoxes, wheelsWhy.join(separator));
    QList<QWidget*> betBoxes;
    for (QCheckBox* box : bets_)
        betBoxes << box;
    sayFault(betsError_, betBoxes, betsWhy.join(separator));
    QList<QWidget*> stakeFields;
    for (QLineEdit* field : stakes_)
        stakeFields << field;
    sayFault(stakeError_, stakeFields, stakeWhy.join(separator));
    // The keyboard goes to the first field at fault, which a screen reader reads with its fault.
    const std::array<std::pair<QLabel*, QWidget*>, 4> fields{
        {{numbersError_, numbers_},
         {wheelsError_, wheels_[0]},
         {betsError_, bets_[0]},
         {stakeError_, firstWrongStake ? firstWrongStake : stakes_[0]}}};
    for (const auto& [label, field] : fields)
        if (!label->text().isEmpty()) {
            field->setFocus();
            return std::nullopt;
        }
    return t;
}

std::optional<ticket::Range> FormVerifica::readRange() {
    const ticket::Range range = chosenRange();
    const std::uint64_t whole = draws().wholeDraws();
    QString why;
    if (byDate_->isChecked()) {
        if (since_->date() > until_->date())
            why = QStringLiteral("Il primo giorno viene dopo il secondo");
        else if (chosenDays().draws.empty())
            why = QStringLiteral("Nessuna estrazione con la data fra questi due giorni");
    } else if (ticket::problem(range, whole))
        why = whole == 0 ? QStringLiteral("L'archivio non ha estrazioni complete")
                         : QStringLiteral("L'archivio ha %1 estrazioni complete").arg(whole);
    sayFault(rangeError_, {last_, lastCount_, from_, first_, count_, byDate_, since_, until_}, why);
    if (!why.isEmpty())
        return std::nullopt;
    return range;
}

void FormVerifica::Verifica_Click() {
    const std::optional<ticket::Ticket> t = readTicket();
    const std::optional<ticket::Range> range = readRange();
    if (!t || !range) {
        if (t && !range)
            (byDate_->isChecked() ? static_cast<QWidget*>(since_)
             : from_->isChecked() ? static_cast<QWidget*>(first_)
                                  : static_cast<QWidget*>(lastCount_))
                ->setFocus();
        result_->show(nullptr);
        shown_.reset();
        totals_->clear();
        notNumbers_->hide();
        return;
    }
    shownUndated_ = 0;
    result_->show(nullptr); // it shows the result about to be replaced
    if (byDate_->isChecked()) {
        const stats::DatedDraws chosen = chosenDays();
        shownUndated_ = chosen.undatedLeftOut;
        shown_ = ticket::check(*t, chosen.draws, draws(), dates());
    } else {
        shown_ = ticket::check(*t, *range, draws(), dates());
    }
    shownTicket_ = *t;
    showResult(*shown_);
}

void FormVerifica::showResult(const ticket::Result& r) {
    result_->show(&r);
    table_->resizeColumnsToContents();
    // The stakes as they were read and used, whatever form they were typed in.
    QStringList stakes;
    for (const int bet : shownTicket_.bets)
        stakes << QStringLiteral("%1 %2").arg(
            betName(bet), euroText(shownTicket_.stakeCents[static_cast<std::size_t>(bet - 1)]));
    QString text =
        QStringLiteral("Estrazioni dalla %1\u00aa%2 alla %3\u00aa%4%5, poste per estrazione: %6. "
                       "Giocati %7, vinti %8 lordi")
            .arg(r.firstDraw)
            .arg(ofDay(r.firstDraw))
            .arg(r.lastDraw)
            .arg(ofDay(r.lastDraw))
            .arg(shownUndated_ > 0 ? QStringLiteral(" (escluse %1 senza data)").arg(shownUndated_)
                                   : QString())
            .arg(stakes.join(QStringLiteral(", ")), euroText(r.spentCents), euroText(r.wonCents));
    if (r.cappedDraws > 0)
        text += QStringLiteral(", pagati %1 (in %2 estrazioni le vincite passano i %3 che una "
                               "giocata vince al massimo)")
                    .arg(euroText(r.paidCents))
                    .arg(r.cappedDraws)
                    .arg(euroText(ticket::kMaxWinCents));
    text += QStringLiteral("; ritenuta %1, netti %2.")
                .arg(euroText(r.withheldCents), euroText(r.netCents()));
    if (r.unknownRuleCents > 0)
        text += QStringLiteral(" Di questi, %1 sono vinti in estrazioni senza data o di prima del "
                               "2005, per cui la ritenuta non \u00e8 nota: sono contati al lordo.")
                    .arg(euroText(r.unknownRuleCents));
    totals_->setText(text);
    notNumbers_->setText(notNumbersText(r.notNumbers, r.firstNotNumber,
                                        QStringLiteral("non pu\u00f2 vincere"),
                                        QStringLiteral("non possono vincere")));
    notNumbers_->setVisible(!notNumbers_->text().isEmpty());
}

void FormVerifica::SalvaCsv_Click() {
    if (!shown_) {
        ui_.message(QStringLiteral("Verifica prima la giocata"));
        return;
    }
    std::string text(ticket::kCsvHeader);
    text += '\n';
    for (const ticket::WheelWin& win : shown_->wins) {
        const std::optional<dates::Day> day = dates().day(win.draw);
        for (const ticket::BetWin& bet : win.bets)
            ticket::appendCsvRow(text, win, bet, day ? day->text() : std::string());
    }
    saveCsv(QStringLiteral("Salva risultato"), QStringLiteral("verifica.csv"),
            QString::fromStdString(text));
}

// The ticket as played, the draws it was checked over, its wins and totals, and the day.
std::optional<PrintedPage> FormVerifica::page() {
    if (!shown_) {
        ui_.message(QStringLiteral("Verifica prima la giocata"));
        return std::nullopt;
    }
    PrintedPage page;
    page.title = QStringLiteral("Verifica giocata");
    QStringList wheels, bets;
    for (const int w : shownTicket_.wheels)
        wheels << StatisticsModel::wheelName(w);
    for (const int bet : shownTicket_.bets)
        bets << QStringLiteral("%1 (%2)").arg(
            bets_[static_cast<std::size_t>(bet - 1)]->text(),
            euroText(shownTicket_.stakeCents[static_cast<std::size_t>(bet - 1)]));
    page.lines << QStringLiteral("Archivio: %1").arg(archiveName())
               << QStringLiteral("Numeri giocati: %1").arg(numbers_->text())
               << QStringLiteral("Ruote: %1").arg(wheels.join(QStringLiteral(", ")))
               << QStringLiteral("Sorti: %1").arg(bets.join(QStringLiteral(", ")))
               << QStringLiteral("Estrazioni: %1").arg(rangeShown_->text())
               << QStringLiteral("Stampato il %1 alle %2").arg(ui_.dateText(), ui_.timeText());
    page.takeTable(*result_);
    page.after << totals_->text();
    if (!notNumbers_->text().isEmpty())
        page.after << notNumbers_->text();
    return page;
}

void FormVerifica::Stampa_Click() {
    if (const std::optional<PrintedPage> p = page())
        printPage(ui_, *p);
}

void FormVerifica::SalvaPdf_Click() {
    if (const std::optional<PrintedPage> p = page())
        savePdf(ui_, *p, QStringLiteral("verifica.pdf"));
}

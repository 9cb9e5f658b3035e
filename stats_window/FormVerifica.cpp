#include "FormVerifica.h"

#include "History.h"
#include "Look.h"
#include "StatisticsModel.h"
#include "UiServices.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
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
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString betName(int bet) {
    const std::string_view name = ticket::kBetNames[static_cast<std::size_t>(bet - 1)];
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

// Euros as Italians write them: "1.234,50 €".
QString euroText(std::int64_t cents) {
    return QLocale(QLocale::Italian).toString(static_cast<double>(cents) / 100.0, 'f', 2) +
           QStringLiteral(" \u20ac");
}

QString outText(const std::vector<int>& out) {
    QStringList numbers;
    for (const int n : out)
        numbers << QString::number(n);
    return numbers.join(QLatin1Char(' '));
}

} // namespace

FormVerifica::FormVerifica(UiServices& ui, QWidget* parent)
    : ArchiveWindow(ui, QStringLiteral("Verifica giocata"), parent)
    , result_(new QStandardItemModel(0, 5, this)) {
    setObjectName(QStringLiteral("FormVerifica"));
    setAccessibleName(QStringLiteral("Verifica giocata"));

    numbers_ = new QLineEdit(this);
    numbers_->setObjectName(QStringLiteral("Numeri"));
    numbers_->setAccessibleName(QStringLiteral("Numeri giocati"));
    numbers_->setPlaceholderText(QStringLiteral("da 1 a 10 numeri, separati da spazi o virgole"));
    numbersError_ = errorLabel("ErroreNumeri");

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
    connect(allWheels_, &QCheckBox::clicked, this, &FormVerifica::RuotaTutte_Click);
    wheelsError_ = errorLabel("ErroreRuote");

    auto* bets = new QHBoxLayout;
    for (int b = 1; b <= ticket::kBets; ++b) {
        QString name = betName(b);
        name[0] = name[0].toUpper();
        auto* box = new QCheckBox(name, this);
        box->setObjectName(QStringLiteral("Sorte") + name);
        bets_[static_cast<std::size_t>(b - 1)] = box;
        bets->addWidget(box);
    }
    bets->addStretch(1);
    betsError_ = errorLabel("ErroreSorti");

    stake_ = new QDoubleSpinBox(this);
    stake_->setObjectName(QStringLiteral("Posta"));
    stake_->setAccessibleName(QStringLiteral("Posta per sorte"));
    stake_->setLocale(QLocale(QLocale::Italian));
    stake_->setRange(0.01, static_cast<double>(ticket::kMaxStakeCents) / 100.0);
    stake_->setDecimals(2);
    stake_->setValue(1.0);
    stake_->setSuffix(QStringLiteral(" \u20ac"));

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
    rangeShown_ = new QLabel(this);
    rangeShown_->setObjectName(QStringLiteral("Estremi"));
    rangeError_ = errorLabel("ErroreIntervallo");
    for (QSpinBox* box : {lastCount_, first_, count_})
        connect(box, &QSpinBox::valueChanged, this, &FormVerifica::Intervallo_Change);
    for (QRadioButton* button : {last_, from_})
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
    range->setColumnStretch(5, 1);

    auto* check = new QPushButton(QStringLiteral("Verifica"), this);
    check->setObjectName(QStringLiteral("Verifica"));
    check->setDefault(true);
    connect(check, &QPushButton::clicked, this, &FormVerifica::Verifica_Click);

    result_->setHorizontalHeaderLabels({QStringLiteral("Estrazione"), QStringLiteral("Ruota"),
                                        QStringLiteral("Usciti"), QStringLiteral("Sorte"),
                                        QStringLiteral("Vincita")});
    table_ = new QTableView(this);
    // Tab leaves the table; the arrows move within it.
    table_->setTabKeyNavigation(false);
    table_->setObjectName(QStringLiteral("Risultato"));
    table_->setAccessibleName(QStringLiteral("Vincite"));
    table_->setModel(result_);
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    plainHeader(table_);
    totals_ = new QLabel(this);
    totals_->setObjectName(QStringLiteral("Totali"));
    totals_->setWordWrap(true);
    auto* save = new QPushButton(QStringLiteral("Salva risultato CSV..."), this);
    save->setObjectName(QStringLiteral("SalvaCsv"));
    connect(save, &QPushButton::clicked, this, &FormVerifica::SalvaCsv_Click);

    auto* form = new QFormLayout;
    // Each field under its label, so that the window fits beside the main window on a small
    // screen.
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    form->addRow(QStringLiteral("Numeri:"), numbers_);
    form->addRow(QString(), numbersError_);
    form->addRow(QStringLiteral("Ruote:"), wheels);
    form->addRow(QString(), wheelsError_);
    form->addRow(QStringLiteral("Sorti:"), bets);
    form->addRow(QString(), betsError_);
    form->addRow(QStringLiteral("Posta per sorte:"), stake_);
    form->addRow(QStringLiteral("Estrazioni:"), range);
    form->addRow(QString(), rangeShown_);
    form->addRow(QString(), rangeError_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(check);
    buttons->addWidget(save);
    buttons->addStretch(1);
    // In a scroll area, so that a screen too small for the whole form still reaches all of it.
    content_ = new QWidget;
    auto* layout = new QVBoxLayout(content_);
    layout->addWidget(archiveLabel());
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addWidget(table_, 1);
    layout->addWidget(totals_);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content_);
    scroll->setMinimumWidth(content_->minimumSizeHint().width() +
                            scroll->verticalScrollBar()->sizeHint().width());
    // No shorter than the numbers, the wheels and the bets: a slit of a form is of no use.
    scroll->setMinimumHeight(
        std::min(content_->minimumSizeHint().height(), 16 * fontMetrics().height()));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(QMargins());
    outer->addWidget(scroll);
}

QSize FormVerifica::sizeHint() const {
    return content_->sizeHint().expandedTo(QSize(640, 560));
}

QLabel* FormVerifica::errorLabel(const char* name) {
    auto* label = new QLabel(this);
    label->setObjectName(QString::fromLatin1(name));
    QPalette dark = label->palette();
    dark.setColor(QPalette::WindowText, look::kDarkRed);
    label->setPalette(dark);
    label->setWordWrap(true);
    label->hide();
    return label;
}

void FormVerifica::drawsChanged() {
    archiveLabel()->setText(QStringLiteral("Archivio: %1 (%2 estrazioni)")
                                .arg(archiveName(), QString::number(draws().wholeDraws())));
    Intervallo_Change();
    // A result shown is checked again on the archive as it now is.
    if (shown_)
        Verifica_Click();
}

void FormVerifica::RuotaTutte_Click(bool checked) {
    for (QCheckBox* box : wheels_)
        box->setChecked(checked);
}

// A draw as the user can find it in the columns: its number and Bari's numbers.
QString FormVerifica::drawText(std::uint64_t draw) const {
    const stats::DrawNumbers* numbers = draws().draw(draw);
    QString text = QStringLiteral("%1\u00aa").arg(draw);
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

void FormVerifica::Intervallo_Change() {
    const ticket::Range range = chosenRange();
    if (ticket::problem(range, draws().wholeDraws())) {
        rangeShown_->clear();
        return;
    }
    const auto [first, last] = ticket::drawsOf(range, draws().wholeDraws());
    rangeShown_->setText(QStringLiteral("dalla %1 alla %2").arg(drawText(first), drawText(last)));
}

std::optional<ticket::Ticket> FormVerifica::readTicket() {
    ticket::Ticket t;
    bool right = true;
    const auto say = [&](QLabel* label, const QString& why) {
        label->setText(why);
        label->setVisible(!why.isEmpty());
        right = right && why.isEmpty();
    };
    QString numbersWhy;
    for (const QString& item : numbers_->text().split(
             QRegularExpression(QStringLiteral("[\\s,;]+")), Qt::SkipEmptyParts)) {
        bool number = false;
        const int n = item.toInt(&number);
        if (!number || n < 1 || n > stats::kNumbers)
            numbersWhy = QStringLiteral("\"%1\" non \u00e8 un numero da 1 a 90").arg(item);
        else if (std::find(t.numbers.begin(), t.numbers.end(), n) != t.numbers.end())
            numbersWhy = QStringLiteral("Il %1 \u00e8 giocato due volte").arg(n);
        t.numbers.push_back(n);
    }
    if (numbersWhy.isEmpty() && t.numbers.empty())
        numbersWhy = QStringLiteral("Gioca da 1 a 10 numeri");
    if (numbersWhy.isEmpty() && t.numbers.size() > ticket::kMaxNumbers)
        numbersWhy = QStringLiteral("Al massimo 10 numeri");
    say(numbersError_, numbersWhy);
    for (int w = 0; w < archive::kWheels; ++w)
        if (wheels_[static_cast<std::size_t>(w)]->isChecked())
            t.wheels.push_back(w);
    say(wheelsError_, t.wheels.empty() ? QStringLiteral("Scegli almeno una ruota") : QString());
    QString betsWhy;
    for (int b = 1; b <= ticket::kBets; ++b)
        if (bets_[static_cast<std::size_t>(b - 1)]->isChecked()) {
            t.bets.push_back(b);
            if (numbersWhy.isEmpty() && static_cast<std::size_t>(b) > t.numbers.size())
                betsWhy = QStringLiteral("%1 chiede almeno %2 numeri")
                              .arg(bets_[static_cast<std::size_t>(b - 1)]->text())
                              .arg(b);
        }
    if (t.bets.empty())
        betsWhy = QStringLiteral("Scegli almeno una sorte");
    say(betsError_, betsWhy);
    t.stakeCents = static_cast<std::int64_t>(std::llround(stake_->value() * 100.0));
    if (!right || ticket::problem(t))
        return std::nullopt;
    return t;
}

std::optional<ticket::Range> FormVerifica::readRange() {
    const ticket::Range range = chosenRange();
    const std::uint64_t whole = draws().wholeDraws();
    QString why;
    if (ticket::problem(range, whole))
        why = whole == 0 ? QStringLiteral("L'archivio non ha estrazioni complete")
                         : QStringLiteral("L'archivio ha %1 estrazioni complete").arg(whole);
    rangeError_->setText(why);
    rangeError_->setVisible(!why.isEmpty());
    if (!why.isEmpty())
        return std::nullopt;
    return range;
}

void FormVerifica::Verifica_Click() {
    const std::optional<ticket::Ticket> t = readTicket();
    const std::optional<ticket::Range> range = readRange();
    if (!t || !range) {
        shown_.reset();
        result_->removeRows(0, result_->rowCount());
        totals_->clear();
        return;
    }
    shown_ = ticket::check(*t, *range, draws());
    showResult(*shown_);
}

void FormVerifica::showResult(const ticket::Result& r) {
    result_->removeRows(0, result_->rowCount());
    for (const ticket::WheelWin& win : r.wins)
        for (const ticket::BetWin& bet : win.bets) {
            QList<QStandardItem*> row;
            row << new QStandardItem(QString::number(win.draw))
                << new QStandardItem(StatisticsModel::wheelName(win.wheel))
                << new QStandardItem(outText(win.out))
                << new QStandardItem(
                       bet.combinations > 1
                           ? QStringLiteral("%1 x%2").arg(betName(bet.bet)).arg(bet.combinations)
                           : betName(bet.bet))
                << new QStandardItem(euroText(bet.cents));
            row[0]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            row[4]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            result_->appendRow(row);
        }
    totals_->setText(QStringLiteral("Estrazioni dalla %1\u00aa alla %2\u00aa. Giocati %3, vinti %4 "
                                    "(vincite lorde: la ritenuta fiscale non \u00e8 calcolata).")
                         .arg(r.firstDraw)
                         .arg(r.lastDraw)
                         .arg(euroText(r.spentCents), euroText(r.wonCents)));
}

void FormVerifica::SalvaCsv_Click() {
    if (!shown_) {
        ui_.message(QStringLiteral("Verifica prima la giocata"));
        return;
    }
    QString text = QString::fromLatin1(ticket::kCsvHeader.data(),
                                       static_cast<qsizetype>(ticket::kCsvHeader.size())) +
                   QLatin1Char('\n');
    for (const ticket::WheelWin& win : shown_->wins)
        for (const ticket::BetWin& bet : win.bets)
            text +=
                QStringLiteral("%1,%2,%3,%4,%5,%6\n")
                    .arg(win.draw)
                    .arg(StatisticsModel::wheelName(win.wheel), outText(win.out), betName(bet.bet))
                    .arg(bet.combinations)
                    .arg(QString::fromStdString(ticket::euros(bet.cents)));
    saveCsv(QStringLiteral("Salva risultato"), QStringLiteral("verifica.csv"), text);
}

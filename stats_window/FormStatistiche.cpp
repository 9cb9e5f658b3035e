#include "FormStatistiche.h"

#include "DelayGrid.h"
#include "EnterKey.h"
#include "FieldFault.h"
#include "FiguresView.h"
#include "GroupsModel.h"
#include "Look.h"
#include "NamedCombo.h"
#include "National.h"
#include "NumberHistory.h"
#include "PairsModel.h"
#include "PrintedPage.h"
#include "SortedRows.h"
#include "StatisticsModel.h"
#include "UiServices.h"
#include "WholeColumnsTable.h"

#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#ifdef DRUMO_HAVE_SVG
#include <QSvgGenerator>
#endif
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <future>

namespace {
const QString kCannotSave = QStringLiteral("Impossibile salvare il file");
// The saved grid's size, the same in either format.
constexpr QSize kPictureSize(600, 420);

// A table of figures, sortable by mouse and keyboard, named for a screen reader.
QTableView* figuresTable(QWidget* parent, const char* name, const QString& spoken,
                         QAbstractItemModel* model) {
    auto* table = new WholeColumnsTable(parent);
    // Tab leaves the table; the arrows move within it.
    table->setTabKeyNavigation(false);
    sortOnEnter(table);
    table->setObjectName(QString::fromLatin1(name));
    table->setAccessibleName(spoken);
    table->setModel(model);
    table->setSortingEnabled(true);
    table->verticalHeader()->hide();
    plainHeader(table);
    return table;
}

} // namespace

FormStatistiche::FormStatistiche(UiServices& ui, QWidget* parent)
    : ArchiveWindow(ui, QStringLiteral("Statistiche"), parent)
    , model_(new StatisticsModel(this))
    , sorted_(new SortedRows(this))
    , pairs_(new PairsModel(*model_, this))
    , pairsShown_(new PairsFilter(this)) {
    setObjectName(QStringLiteral("FormStatistiche"));
    setAccessibleName(QStringLiteral("Statistiche"));

    wheels_ = new QComboBox(this);
    wheels_->setObjectName(QStringLiteral("Ruota"));
    nameForAssistiveTechnology(wheels_, QStringLiteral("Ruota"));
    // The national wheel after "all wheels": it is not one of them.
    for (int w = 0; w <= stats::kNational; ++w)
        wheels_->addItem(StatisticsModel::wheelName(w));
    // The ranges every lotto source publishes, or any other.
    range_ = new QComboBox(this);
    range_->setObjectName(QStringLiteral("Intervallo"));
    nameForAssistiveTechnology(range_, QStringLiteral("Estrazioni"));
    range_->addItem(QStringLiteral("Tutte le estrazioni"), 0);
    for (int n : {18, 90, 504})
        range_->addItem(QStringLiteral("Ultime %1").arg(n), n);
    range_->addItem(QStringLiteral("Ultime..."), -1);
    lastN_ = new QSpinBox(this);
    lastN_->setObjectName(QStringLiteral("UltimeN"));
    lastN_->setAccessibleName(QStringLiteral("Ultime estrazioni"));
    lastN_->setRange(1, 99999999);
    lastN_->setValue(36);
    lastN_->setEnabled(false);
    // The texts that change wrap, so that the window keeps its width whatever they say.
    const auto note = [this](const char* name, bool fault) {
        auto* label = new QLabel(content());
        label->setObjectName(QString::fromLatin1(name));
        label->setWordWrap(true);
        if (fault) {
            QPalette dark = label->palette();
            dark.setColor(QPalette::WindowText, look::kDarkRed);
            label->setPalette(dark);
        }
        return label;
    };
    counted_ = note("Estrazioni", false);
    rangeError_ = faultLabel(content(), "ErroreIntervallo");
    notNumbers_ = note("NonNumeri", true);
    notNumbers_->hide();
    problem_ = note("Problema", true);

    views_ = new QTabWidget(this);
    views_->setObjectName(QStringLiteral("Viste"));
    views_->addTab(createNumbersView(), QStringLiteral("Numeri"));
    views_->addTab(createPairsView(), QStringLiteral("Ambi"));
    views_->addTab(createHistoryView(), QStringLiteral("Storia"));
    views_->addTab(createGroupsView(), QStringLiteral("Gruppi"));
    connect(views_, &QTabWidget::currentChanged, this, &FormStatistiche::Viste_Change);

    const auto button = [this](const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromLatin1(text), this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    QPushButton* csv = button("SalvaCsv", "Salva tabella CSV...");
    QPushButton* png = button("SalvaPng", "Salva griglia PNG...");
    QPushButton* svg = button("SalvaSvg", "Salva griglia SVG...");
    QPushButton* print = button("Stampa", "Stampa...");
    QPushButton* pdf = button("SalvaPdf", "Salva PDF...");
    connect(print, &QPushButton::clicked, this, &FormStatistiche::Stampa_Click);
    connect(pdf, &QPushButton::clicked, this, &FormStatistiche::SalvaPdf_Click);
    connect(csv, &QPushButton::clicked, this, &FormStatistiche::SalvaCsv_Click);
    connect(png, &QPushButton::clicked, this, &FormStatistiche::SalvaPng_Click);
    connect(svg, &QPushButton::clicked, this, &FormStatistiche::SalvaSvg_Click);
#ifndef DRUMO_HAVE_SVG
    svg->hide(); // a Qt without its SVG module
#endif
    connect(wheels_, &QComboBox::currentIndexChanged, this, &FormStatistiche::Ruota_Change);
    connect(range_, &QComboBox::currentIndexChanged, this, &FormStatistiche::Intervallo_Change);
    connect(lastN_, &QSpinBox::valueChanged, this, &FormStatistiche::UltimeN_Change);

    // Two rows, so that a narrow window still holds them; what they count below them.
    auto* top = new QGridLayout;
    auto* wheelLabel = new QLabel(QStringLiteral("Ruota:"), this);
    wheelLabel->setBuddy(wheels_);
    top->addWidget(wheelLabel, 0, 0);
    top->addWidget(wheels_, 0, 1);
    auto* rangeLabel = new QLabel(QStringLiteral("Estrazioni:"), this);
    rangeLabel->setBuddy(range_);
    top->addWidget(rangeLabel, 1, 0);
    top->addWidget(range_, 1, 1);
    top->addWidget(lastN_, 1, 2);
    top->addWidget(rangeError_, 2, 1, 1, 3);
    top->setColumnStretch(3, 1);
    // In two rows, so that they keep the window no wider than its figures.
    auto* buttons = new QGridLayout;
    buttons->addWidget(csv, 0, 0);
    buttons->addWidget(png, 0, 1);
    buttons->addWidget(svg, 0, 2);
    buttons->addWidget(print, 1, 0);
    buttons->addWidget(pdf, 1, 1);
    buttons->setColumnStretch(3, 1);
    figuresShown_ = {views_, csv, png, svg, print, pdf};
    auto* layout = new QVBoxLayout(content());
    layout->addWidget(archiveLabel());
    layout->addLayout(top);
    layout->addWidget(counted_);
    layout->addWidget(notNumbers_);
    layout->addWidget(problem_);
    layout->addWidget(views_, 1);
    layout->addLayout(buttons);
}

QWidget* FormStatistiche::createNumbersView() {
    grid_ = new DelayGrid(*model_, this);
    sorted_->setSourceModel(model_);
    sorted_->setSortRole(StatisticsModel::kSortRole);
    table_ =
        figuresTable(this, "Tabella", QStringLiteral("Frequenze e ritardi dei numeri"), sorted_);
    table_->sortByColumn(StatisticsModel::Number, Qt::AscendingOrder);
    figures_ = new FiguresView(grid_, table_, this);
    return figures_;
}

QList<QSize> FormStatistiche::arrangements() const {
    // The stacked arrangement differs from the wide one only in the figures' view.
    return {sizeHint(), sizeHint() - figures_->sizeHint() + figures_->stackedSizeHint()};
}

// A number's (or a pair's) history as a picture, and its saving.
QWidget* FormStatistiche::createHistoryView() {
    auto* view = new QWidget(this);
    history_ = new NumberHistory(*model_, view);
    historyNumber_ = new QSpinBox(view);
    historyNumber_->setObjectName(QStringLiteral("StoriaNumero"));
    historyNumber_->setAccessibleName(QStringLiteral("Storia del numero"));
    historyNumber_->setRange(1, stats::kNumbers);
    historySecond_ = new QSpinBox(view);
    historySecond_->setObjectName(QStringLiteral("StoriaCon"));
    historySecond_->setAccessibleName(QStringLiteral("In ambo con il numero"));
    historySecond_->setRange(0, stats::kNumbers);
    historySecond_->setSpecialValueText(QStringLiteral("nessuno"));
    const auto chosen = [this] {
        history_->show(historyNumber_->value(), historySecond_->value());
    };
    connect(historyNumber_, &QSpinBox::valueChanged, this, chosen);
    connect(historySecond_, &QSpinBox::valueChanged, this, chosen);
    auto* save = new QPushButton(QStringLiteral("Salva PNG..."), view);
    save->setObjectName(QStringLiteral("SalvaStoria"));
    connect(save, &QPushButton::clicked, this, &FormStatistiche::SalvaStoria_Click);
    auto* choose = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Numero:"), view);
    label->setBuddy(historyNumber_);
    auto* with = new QLabel(QStringLiteral("in ambo con:"), view);
    with->setBuddy(historySecond_);
    choose->addWidget(label);
    choose->addWidget(historyNumber_);
    choose->addWidget(with);
    choose->addWidget(historySecond_);
    choose->addStretch(1);
    choose->addWidget(save);
    auto* layout = new QVBoxLayout(view);
    layout->addLayout(choose);
    layout->addWidget(history_, 1);
    return view;
}

void FormStatistiche::SalvaStoria_Click() {
    const QString path =
        ui_.saveFileName(QStringLiteral("Salva storia"), QStringLiteral("storia.png"),
                         QStringLiteral("PNG (*.png)"), nullptr);
    if (path.isEmpty())
        return;
    if (!historyPicture().save(path, "PNG"))
        ui_.message(kCannotSave);
}

QImage FormStatistiche::historyPicture() const {
    QImage image(kPictureSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    history_->render(painter, kPictureSize);
    return image;
}

namespace {
constexpr int kPairsView = 1;  // the tab of the pairs
constexpr int kGroupsView = 3; // the tab of the groups
} // namespace

// The classic groups and the player's own, on the wheel chosen.
QWidget* FormStatistiche::createGroupsView() {
    auto* view = new QWidget(this);
    groups_ = new GroupsModel(*model_, this);
    groupsSorted_ = new SortedRows(this);
    groupsSorted_->setSourceModel(groups_);
    groupsSorted_->setSortRole(GroupsModel::kSortRole);
    auto* own = new QLineEdit(view);
    own->setObjectName(QStringLiteral("Gruppo"));
    own->setAccessibleName(QStringLiteral("I tuoi numeri"));
    own->setPlaceholderText(QStringLiteral("per esempio 1, 12, 45"));
    groupError_ = faultLabel(view, "ErroreGruppo");
    connect(own, &QLineEdit::textChanged, this, &FormStatistiche::Gruppo_Change);
    groupsTable_ = figuresTable(view, "TabellaGruppi",
                                QStringLiteral("Frequenze e ritardi dei gruppi"), groupsSorted_);
    groupsTable_->sortByColumn(GroupsModel::Group, Qt::AscendingOrder);
    auto* choose = new QGridLayout;
    auto* label = new QLabel(QStringLiteral("I tuoi numeri:"), view);
    label->setBuddy(own);
    choose->addWidget(label, 0, 0);
    choose->addWidget(own, 0, 1);
    choose->addWidget(groupError_, 1, 1);
    choose->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(view);
    layout->addLayout(choose);
    layout->addWidget(groupsTable_, 1);
    return view;
}

void FormStatistiche::Gruppo_Change(const QString& text) {
    const groups::Parsed typed = groups::parseSet(text.toStdString());
    QString why;
    if (typed.fault) {
        switch (typed.fault->kind) {
        case groups::Fault::Kind::Empty:
            break; // no group of one's own
        case groups::Fault::Kind::NotANumber:
            why = QStringLiteral("\"%1\" non \u00e8 un numero da 1 a 90")
                      .arg(QString::fromStdString(typed.fault->text).trimmed());
            break;
        case groups::Fault::Kind::NumberTwice:
            why = QStringLiteral("Il %1 \u00e8 scritto due volte").arg(typed.fault->value);
            break;
        }
    }
    sayFault(groupError_, {findChild<QLineEdit*>(QStringLiteral("Gruppo"))}, why);
    groups_->setOwn(typed.group);
    if (views_->currentIndex() == kGroupsView)
        groups_->refresh();
}

void FormStatistiche::Viste_Change(int index) {
    // The pairs' figures and the groups' are worked out once their tab is shown.
    pairs_->setShown(index == kPairsView);
    if (index == kGroupsView)
        groups_->refresh();
}

QWidget* FormStatistiche::createPairsView() {
    auto* view = new QWidget(this);
    withNumber_ = new QSpinBox(view);
    withNumber_->setObjectName(QStringLiteral("ConNumero"));
    withNumber_->setAccessibleName(QStringLiteral("Ambi con il numero"));
    withNumber_->setRange(0, stats::kNumbers);
    withNumber_->setSpecialValueText(QStringLiteral("tutti"));
    connect(withNumber_, &QSpinBox::valueChanged, this, &FormStatistiche::ConNumero_Change);
    pairsShown_->setSourceModel(pairs_);
    pairsShown_->setSortRole(PairsModel::kSortRole);
    pairsTable_ = figuresTable(view, "TabellaAmbi",
                               QStringLiteral("Frequenze e ritardi degli ambi"), pairsShown_);
    // The most delayed first: the list of "ambi ritardatari" as published.
    pairsTable_->sortByColumn(PairsModel::CurrentDelay, Qt::DescendingOrder);
    auto* filter = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Ambi con il numero:"), view);
    label->setBuddy(withNumber_);
    filter->addWidget(label);
    filter->addWidget(withNumber_);
    filter->addStretch(1);
    auto* layout = new QVBoxLayout(view);
    layout->addLayout(filter);
    layout->addWidget(pairsTable_, 1);
    return view;
}

std::optional<stats::Options> FormStatistiche::firstFigures() const {
    // With the pairs shown, they are counted beside the reading, on threads of their own, as the
    // tool counts them: they are then there with the numbers. Otherwise they wait until asked
    // for, and the reading costs only the numbers.
    if (views_->currentIndex() == kPairsView) {
        stats::Options withPairs = kEveryDraw;
        withPairs.pairs = true;
        return withPairs;
    }
    return kEveryDraw;
}

void FormStatistiche::drawsChanged() {
    archiveLabel()->setText(QStringLiteral("Archivio: %1").arg(archiveName()));
    everyDraw_.reset();
    everyDrawNational_.reset();
    everyDrawPairs_.reset();
    recompute();
}

std::uint64_t FormStatistiche::lastDraws() const {
    const int chosen = range_->currentData().toInt();
    return chosen < 0 ? static_cast<std::uint64_t>(lastN_->value())
                      : static_cast<std::uint64_t>(chosen);
}

void FormStatistiche::recompute() {
    // The last N draws only where the archive has them, as the ticket check takes them.
    const std::uint64_t last = lastDraws();
    const bool held = last == 0 || stats::holdsLast(last, draws().draws());
    const QString why = held ? QString()
                        : draws().draws() == 0
                            ? QStringLiteral("L'archivio non ha estrazioni")
                            : QStringLiteral("L'archivio ha %1 estrazioni").arg(draws().draws());
    sayFault(rangeError_, {range_, lastN_}, why);
    for (QWidget* shown : figuresShown_)
        shown->setEnabled(held);
    // The numbers now, the national wheel's when it is shown, and the pairs when something
    // asks for them (PairsModel, pairsCsv).
    stats::Statistics figures;
    StatisticsModel::NationalSource national;
    StatisticsModel::PairsSource pairs;
    if (held) {
        model_->setSource(&draws(), &dates(), last);
        if (last == 0) {
            // Every draw's figures cost the most and are the ones most looked at: kept until
            // the draws change.
            if (!everyDraw_)
                everyDraw_ = draws().statistics(kEveryDraw);
            figures = *everyDraw_;
        } else {
            figures = draws().statistics({true, false, last});
        }
        national = [this, last] { return nationalOver(last); };
        pairs = [this, last] { return pairsOver(last); };
    } else {
        figures.failure = draws().failure;
        figures.records = draws().records();
        national = [] { return stats::NationalStatistics{}; };
    }
    // In the program's words: the system's own, in English, would not sit in an Italian sentence.
    if (figures.failure && figures.records == 0)
        problem_->setText(QStringLiteral("L'archivio non si pu\u00f2 leggere: non c'\u00e8 nessuna "
                                         "cifra da mostrare."));
    else if (figures.failure)
        problem_->setText(QStringLiteral("L'archivio non si legge tutto: le cifre sono quelle dei "
                                         "%1 record letti prima.")
                              .arg(figures.records));
    else
        problem_->clear();
    problem_->setVisible(figures.failure.has_value());
    model_->setStatistics(std::move(figures), std::move(national), std::move(pairs));
    groups_->drawsChanged();
    if (views_->currentIndex() == kGroupsView)
        groups_->refresh();
    showCounts();
}

stats::NationalStatistics FormStatistiche::nationalOver(std::uint64_t last) {
    if (last == 0 && everyDrawNational_)
        return *everyDrawNational_;
    stats::NationalStatistics national = stats::nationalStatistics(dates(), model_->taken(), false);
    if (last == 0)
        everyDrawNational_ = national;
    return national;
}

std::shared_ptr<const StatisticsModel::PairFigures> FormStatistiche::pairsOver(std::uint64_t last) {
    if (last == 0 && everyDrawPairs_)
        return everyDrawPairs_;
    // The pairs alone: the numbers are the model's already. The national wheel's beside them,
    // on a thread of its own when there is one: both only read the draws and their dates (the
    // draws taken worked out here first, as the model keeps them).
    const std::vector<std::uint64_t>& taken = model_->taken();
    std::future<stats::NationalStatistics> national =
        std::async(std::launch::async | std::launch::deferred,
                   [this, &taken] { return stats::nationalStatistics(dates(), taken, true); });
    std::vector<stats::PairStats> wheels = draws().statistics({true, true, last, false}).pairs;
    auto pairs = std::make_shared<const StatisticsModel::PairFigures>(
        StatisticsModel::PairFigures{std::move(wheels), national.get().pairs});
    if (last == 0)
        everyDrawPairs_ = pairs;
    return pairs;
}

void FormStatistiche::showCounts() {
    QString text = QStringLiteral("Estrazioni contate: %1").arg(model_->shown().draws);
    const stats::Statistics& figures = model_->figures();
    if (lastDraws() > 0 && stats::holdsLast(lastDraws(), draws().draws()))
        text += QStringLiteral(" (dalla %1\u00aa%2 alla %3\u00aa%4)")
                    .arg(figures.firstDraw)
                    .arg(ofDay(figures.firstDraw))
                    .arg(draws().draws())
                    .arg(ofDay(draws().draws()));
    else if (lastDraws() == 0 && !ofDay(1).isEmpty() && !ofDay(draws().wholeDraws()).isEmpty())
        text += QStringLiteral(" (dalla prima%1 all'ultima%2)")
                    .arg(ofDay(1), ofDay(draws().wholeDraws()));
    counted_->setText(text);
    const stats::WheelStats& shown = model_->shown();
    notNumbers_->setText(notNumbersText(shown.notNumbers, shown.firstNotNumber,
                                        QStringLiteral("non \u00e8 contato"),
                                        QStringLiteral("non sono contati")));
    notNumbers_->setVisible(!notNumbers_->text().isEmpty());
}

void FormStatistiche::Ruota_Change(int index) {
    model_->setWheel(index);
    showCounts();
}

void FormStatistiche::Intervallo_Change(int) {
    lastN_->setEnabled(range_->currentData().toInt() < 0);
    recompute();
}

void FormStatistiche::UltimeN_Change(int) {
    if (lastN_->isEnabled())
        recompute();
}

void FormStatistiche::ConNumero_Change(int number) {
    pairsShown_->setNumber(number);
}

void FormStatistiche::SalvaCsv_Click() {
    // The table of the view shown, as it is filtered.
    if (views_->currentIndex() == kGroupsView) {
        groups_->refresh();
        saveCsv(QStringLiteral("Salva tabella"), QStringLiteral("gruppi.csv"), groups_->csv());
        return;
    }
    // The pairs' rows are worked out for it if they are not yet.
    const bool pairs = views_->currentIndex() == kPairsView;
    saveCsv(QStringLiteral("Salva tabella"),
            pairs ? QStringLiteral("ambi.csv") : QStringLiteral("statistiche.csv"),
            pairs ? model_->pairsCsv(withNumber_->value()) : model_->csv());
}

QString FormStatistiche::pictureCaption() const {
    const std::uint64_t last = lastDraws();
    const QString range = last > 0 ? QStringLiteral("ultime %1 estrazioni").arg(last)
                                   : QStringLiteral("tutte le estrazioni");
    return QStringLiteral("Ritardi su %1, %2, archivio %3")
        .arg(StatisticsModel::wheelName(model_->wheel()), range, archiveName());
}

// A saved picture says what it shows: the wheel, the draws and the archive, above the grid.
void FormStatistiche::renderPicture(QPainter& painter) const {
    constexpr int kCaptionHeight = 28;
    painter.setPen(Qt::black);
    painter.drawText(QRect(6, 0, kPictureSize.width() - 12, kCaptionHeight),
                     Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(pictureCaption(), Qt::ElideMiddle,
                                                      kPictureSize.width() - 12));
    painter.translate(0, kCaptionHeight);
    grid_->render(painter, QSize(kPictureSize.width(), kPictureSize.height() - kCaptionHeight));
}

// What the page says of the figures it shows: the archive, the wheel and the draws, the day.
PrintedPage FormStatistiche::page() const {
    PrintedPage page;
    const int view = views_->currentIndex();
    page.title =
        QStringLiteral("Statistiche: %1, %2")
            .arg(views_->tabText(view).toLower(), StatisticsModel::wheelName(model_->wheel()));
    page.lines << QStringLiteral("Archivio: %1").arg(archiveName()) << counted_->text()
               << QStringLiteral("Stampato il %1 alle %2").arg(ui_.dateText(), ui_.timeText());
    if (!notNumbers_->text().isEmpty())
        page.lines << notNumbers_->text();
    if (view == 0) {
        QImage image(kPictureSize, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            renderPicture(painter);
        }
        page.picture = image;
        page.takeTable(*sorted_);
    } else if (view == kPairsView) {
        // The table shown: its rows hold the pairs' figures (PairsModel::setShown).
        if (withNumber_->value() != 0)
            page.lines << QStringLiteral("Ambi con il numero %1").arg(withNumber_->value());
        page.takeTable(*pairsShown_);
    } else if (view == kGroupsView) {
        groups_->refresh();
        page.takeTable(*groupsSorted_);
    } else {
        page.picture = historyPicture();
    }
    return page;
}

void FormStatistiche::Stampa_Click() {
    printPage(ui_, page());
}

void FormStatistiche::SalvaPdf_Click() {
    const int view = views_->currentIndex();
    savePdf(ui_, page(),
            view == kPairsView    ? QStringLiteral("ambi.pdf")
            : view == kGroupsView ? QStringLiteral("gruppi.pdf")
                                  : QStringLiteral("statistiche.pdf"));
}

void FormStatistiche::SalvaPng_Click() {
    const QString path =
        ui_.saveFileName(QStringLiteral("Salva griglia"), QStringLiteral("griglia.png"),
                         QStringLiteral("PNG (*.png)"), nullptr);
    if (path.isEmpty())
        return;
    QImage image(kPictureSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        renderPicture(painter);
    }
    if (!image.save(path, "PNG"))
        ui_.message(kCannotSave);
}

void FormStatistiche::SalvaSvg_Click() {
    const QString path =
        ui_.saveFileName(QStringLiteral("Salva griglia"), QStringLiteral("griglia.svg"),
                         QStringLiteral("SVG (*.svg)"), nullptr);
    if (path.isEmpty())
        return;
#ifdef DRUMO_HAVE_SVG
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setSize(kPictureSize);
    svg.setViewBox(QRect(QPoint(0, 0), kPictureSize));
    svg.setTitle(pictureCaption());
    QPainter painter;
    if (!painter.begin(&svg)) {
        ui_.message(kCannotSave);
        return;
    }
    renderPicture(painter);
    painter.end();
    if (!QFile::exists(path))
        ui_.message(kCannotSave);
#else
    ui_.message(kCannotSave);
#endif
}

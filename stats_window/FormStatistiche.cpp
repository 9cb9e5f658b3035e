#include "FormStatistiche.h"

#include "DelayGrid.h"
#include "StatisticsModel.h"
#include "UiServices.h"

#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSortFilterProxyModel>
#ifdef DRUMO_HAVE_SVG
#include <QSvgGenerator>
#endif
#include <QTableView>
#include <QVBoxLayout>

namespace {
const QColor kOrange(255, 128, 0);
const QString kCannotSave = QStringLiteral("Impossibile salvare il file");
// The saved grid's size, the same in either format.
constexpr QSize kPictureSize(600, 420);
} // namespace

FormStatistiche::FormStatistiche(UiServices& ui, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , ui_(ui)
    , model_(new StatisticsModel(this))
    , sorted_(new QSortFilterProxyModel(this)) {
    setObjectName(QStringLiteral("FormStatistiche"));
    setWindowTitle(QStringLiteral("Statistiche"));
    setWindowIcon(QIcon(QStringLiteral(":/drumo.ico")));
    setAttribute(Qt::WA_DeleteOnClose);
    QPalette orange = palette();
    orange.setColor(QPalette::Window, kOrange);
    setPalette(orange);
    setAutoFillBackground(true);

    archive_ = new QLabel(this);
    archive_->setObjectName(QStringLiteral("Archivio"));
    wheels_ = new QComboBox(this);
    wheels_->setObjectName(QStringLiteral("Ruota"));
    wheels_->setAccessibleName(QStringLiteral("Ruota"));
    for (int w = 0; w <= stats::kAllWheels; ++w)
        wheels_->addItem(StatisticsModel::wheelName(w));
    counted_ = new QLabel(this);
    counted_->setObjectName(QStringLiteral("Estrazioni"));
    problem_ = new QLabel(this);
    problem_->setObjectName(QStringLiteral("Problema"));
    problem_->setWordWrap(true);
    QPalette dark = problem_->palette();
    dark.setColor(QPalette::WindowText, QColor(128, 0, 0));
    problem_->setPalette(dark);

    grid_ = new DelayGrid(*model_, this);
    sorted_->setSourceModel(model_);
    table_ = new QTableView(this);
    table_->setObjectName(QStringLiteral("Tabella"));
    table_->setModel(sorted_);
    table_->setSortingEnabled(true);
    table_->sortByColumn(StatisticsModel::Number, Qt::AscendingOrder);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    const auto button = [this](const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromLatin1(text), this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    QPushButton* csv = button("SalvaCsv", "Salva tabella CSV...");
    QPushButton* png = button("SalvaPng", "Salva griglia PNG...");
    QPushButton* svg = button("SalvaSvg", "Salva griglia SVG...");
    connect(csv, &QPushButton::clicked, this, &FormStatistiche::SalvaCsv_Click);
    connect(png, &QPushButton::clicked, this, &FormStatistiche::SalvaPng_Click);
    connect(svg, &QPushButton::clicked, this, &FormStatistiche::SalvaSvg_Click);
#ifndef DRUMO_HAVE_SVG
    svg->hide(); // a Qt without its SVG module
#endif
    connect(wheels_, &QComboBox::currentIndexChanged, this, &FormStatistiche::Ruota_Change);

    auto* top = new QHBoxLayout;
    auto* wheelLabel = new QLabel(QStringLiteral("Ruota:"), this);
    wheelLabel->setBuddy(wheels_);
    top->addWidget(wheelLabel);
    top->addWidget(wheels_);
    top->addWidget(counted_, 1);
    auto* views = new QHBoxLayout;
    views->addWidget(grid_, 3);
    views->addWidget(table_, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(csv);
    buttons->addWidget(png);
    buttons->addWidget(svg);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(archive_);
    layout->addLayout(top);
    layout->addWidget(problem_);
    layout->addLayout(views, 1);
    layout->addLayout(buttons);

    resize(820, 420);
}

void FormStatistiche::refresh(const QString& name, const std::string& path) {
    archive_->setText(QStringLiteral("Archivio: %1").arg(name));
    const stats::Statistics figures = stats::computeStatistics(path);
    if (figures.failure)
        problem_->setText(QStringLiteral("L'archivio non si legge tutto (%1): le cifre sono quelle "
                                         "dei %2 record letti prima.")
                              .arg(QString::fromLocal8Bit(figures.failure->c_str()))
                              .arg(figures.records));
    else
        problem_->clear();
    problem_->setVisible(figures.failure.has_value());
    model_->setStatistics(figures);
    showCounts();
}

void FormStatistiche::keyPressEvent(QKeyEvent* event) {
    // Esc closes, as in the other windows.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FormStatistiche::showCounts() {
    counted_->setText(QStringLiteral("Estrazioni contate: %1").arg(model_->shown().draws));
}

void FormStatistiche::Ruota_Change(int index) {
    model_->setWheel(index);
    showCounts();
}

void FormStatistiche::SalvaCsv_Click() {
    const QString path =
        ui_.saveFileName(QStringLiteral("Salva tabella"), QStringLiteral("statistiche.csv"),
                         QStringLiteral("CSV (*.csv)"));
    if (path.isEmpty())
        return;
    QFile file(path);
    const QByteArray bytes = model_->csv().toUtf8();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size() || !file.flush())
        ui_.message(kCannotSave);
}

void FormStatistiche::SalvaPng_Click() {
    const QString path =
        ui_.saveFileName(QStringLiteral("Salva griglia"), QStringLiteral("griglia.png"),
                         QStringLiteral("PNG (*.png)"));
    if (path.isEmpty())
        return;
    QImage image(kPictureSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        grid_->render(painter, kPictureSize);
    }
    if (!image.save(path, "PNG"))
        ui_.message(kCannotSave);
}

void FormStatistiche::SalvaSvg_Click() {
    const QString path =
        ui_.saveFileName(QStringLiteral("Salva griglia"), QStringLiteral("griglia.svg"),
                         QStringLiteral("SVG (*.svg)"));
    if (path.isEmpty())
        return;
#ifdef DRUMO_HAVE_SVG
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setSize(kPictureSize);
    svg.setViewBox(QRect(QPoint(0, 0), kPictureSize));
    svg.setTitle(QStringLiteral("Ritardi, %1").arg(StatisticsModel::wheelName(model_->wheel())));
    QPainter painter;
    if (!painter.begin(&svg)) {
        ui_.message(kCannotSave);
        return;
    }
    grid_->render(painter, kPictureSize);
    painter.end();
    if (!QFile::exists(path))
        ui_.message(kCannotSave);
#else
    ui_.message(kCannotSave);
#endif
}

#include "Form1.h"

#include "ArchiveText.h"
#include "Beside.h"
#include "EnterKey.h"
#include "Form7.h"
#include "FormStatistiche.h"
#include "FormVerifica.h"
#include "ListColumn.h"
#include "Look.h"
#include "Modulo1.h"
#include "Twips.h"
#include "UiServices.h"
#include "Wheels.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QTimer>

namespace {

struct ControlSpec {
    const char* name;
    const char* text;
    int left, top, width, height; // twips
};

// The wheel labels, top to bottom, in the order the draw entry asks for the wheels.
constexpr ControlSpec kWheelLabels[] = {
    {"Label1", archive::kWheelNames[0].data(), 120, 120, 855, 255},
    {"Label2", archive::kWheelNames[1].data(), 120, 520, 855, 255},
    {"Label3", archive::kWheelNames[2].data(), 120, 905, 855, 375},
    {"Label4", archive::kWheelNames[3].data(), 120, 1320, 855, 375},
    {"Label5", archive::kWheelNames[4].data(), 120, 1685, 855, 375},
    {"Label6", archive::kWheelNames[5].data(), 120, 2070, 855, 375},
    {"Label7", archive::kWheelNames[6].data(), 120, 2445, 855, 375},
    {"Label8", archive::kWheelNames[7].data(), 120, 2850, 855, 375},
    {"Label9", archive::kWheelNames[8].data(), 120, 3240, 855, 375},
    {"Label10", archive::kWheelNames[9].data(), 120, 3630, 855, 375},
};

constexpr ControlSpec kLists[] = {
    {"List1", "", 840, 120, 300, 3960},  {"List2", "", 1200, 120, 300, 3960},
    {"List3", "", 1560, 120, 300, 3960}, {"List4", "", 1920, 120, 300, 3960},
    {"List5", "", 2280, 120, 300, 3960},
};

constexpr ControlSpec kButtons[] = {
    {"Command1", "Immetti Dati", 2760, 120, 1935, 615},
    {"Command2", "Carica Archivio", 2760, 720, 1935, 615},
    {"Command4", "Reset", 2760, 1320, 1935, 615},
    {"Command5", "Elimina Archivio", 2760, 1920, 1935, 615},
    {"Command3", "Esci", 3000, 2640, 1455, 495},
};

constexpr ControlSpec kClockLabels[] = {
    {"Label11", "", 2760, 3360, 1935, 375},
    {"Label12", "", 2760, 3720, 1935, 375},
};

constexpr int kInnerWidth = 4830;  // twips
constexpr int kInnerHeight = 4155; // twips

template <typename W> W* placeControl(W* widget, const ControlSpec& spec) {
    return place(widget, spec.name, twips::rect(spec.left, spec.top, spec.width, spec.height));
}

} // namespace

Form1::Form1(UiServices& ui, Modulo1& modulo1, QWidget* parent)
    : QMainWindow(parent)
    , ui_(ui)
    , modulo1_(modulo1) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("DRUMO ZELMI"));
    setWindowIcon(QIcon(QStringLiteral(":/drumo.ico")));

    auto* area = new QWidget(this);
    area->setObjectName(QStringLiteral("Form1Area"));
    QPalette orange = area->palette();
    orange.setColor(QPalette::Window, look::kOrange);
    // Disabled while the about window is open, the window keeps its colours: grey names on
    // orange cannot be read.
    for (auto role : {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Text})
        orange.setColor(QPalette::Disabled, role, orange.color(QPalette::Active, role));
    area->setPalette(orange);
    area->setAutoFillBackground(true);
    setCentralWidget(area);

    createControls(area);
    createMenus();

    timer1_ = new QTimer(this);
    timer1_->setObjectName(QStringLiteral("Timer1"));
    timer1_->setInterval(1000);
    connect(timer1_, &QTimer::timeout, this, &Form1::Timer1_Timer);

    resizeToInnerArea();
}

Form1::~Form1() {
    delete about_;
    delete statistics_;
    delete ticket_;
}

void Form1::createControls(QWidget* area) {
    const QFont wheelFont = controlFont("Arial", 8.25, QFont::Bold);
    for (const ControlSpec& spec : kWheelLabels) {
        auto* label = placeControl(new QLabel(QString::fromLatin1(spec.text), area), spec);
        label->setFont(wheelFont);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // The wheel names and the columns beside them stay in view, whatever opens beside.
        keepInSight(label);
    }

    // Created after the wheel labels so that they are drawn over the labels' right ends.
    QPalette columnColours = area->palette();
    columnColours.setColor(QPalette::Base, Qt::black);
    columnColours.setColor(QPalette::Text, QApplication::palette().color(QPalette::Base));
    const QFont listFont = controlFont("MS Sans Serif", 8);
    for (int p = 0; p < 5; ++p) {
        ListColumn* list = placeControl(new ListColumn(area), kLists[p]);
        list->setPalette(columnColours);
        list->setFont(listFont);
        list->setAccessibleName(QStringLiteral("Numero %1").arg(p + 1));
        keepInSight(list);
        lists_[p] = list;
    }

    QPushButton* buttons[5];
    for (int i = 0; i < 5; ++i) {
        buttons[i] =
            placeControl(new QPushButton(QString::fromLatin1(kButtons[i].text), area), kButtons[i]);
        buttons[i]->setAutoDefault(false);
        buttons[i]->setDefault(false);
        pressOnEnter(buttons[i]);
    }
    connect(buttons[0], &QPushButton::clicked, this, &Form1::Command1_Click);
    connect(buttons[1], &QPushButton::clicked, this, &Form1::Command2_Click);
    connect(buttons[2], &QPushButton::clicked, this, &Form1::Command4_Click);
    connect(buttons[3], &QPushButton::clicked, this, &Form1::Command5_Click);
    connect(buttons[4], &QPushButton::clicked, this, &Form1::Command3_Click);

    const QFont clockFont = controlFont("Arial", 12, QFont::Bold);
    QPalette darkRed = area->palette();
    darkRed.setColor(QPalette::WindowText, look::kDarkRed);
    QLabel* clock[2];
    for (int i = 0; i < 2; ++i) {
        clock[i] = placeControl(new QLabel(area), kClockLabels[i]);
        clock[i]->setFont(clockFont);
        clock[i]->setPalette(darkRed);
        clock[i]->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    }
    label11_ = clock[0];
    label12_ = clock[1];

    // List1, Command1, List2 .. List5, Command2, Command3, Command4, Command5.
    QWidget* order[] = {lists_[0], buttons[0], lists_[1],  lists_[2],  lists_[3],
                        lists_[4], buttons[1], buttons[4], buttons[2], buttons[3]};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
    lists_[0]->setFocus();
}

void Form1::createMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
    file->setObjectName(QStringLiteral("File2"));
    const auto addEntry = [this](QMenu* menu, const char* name, const char* text,
                                 void (Form1::*handler)()) {
        QAction* action = menu->addAction(QString::fromLatin1(text));
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, handler);
    };
    addEntry(file, "Dati", "Immetti Dati", &Form1::Dati_Click);
    addEntry(file, "Archivio", "Carica Archivio", &Form1::Archivio_Click);
    addEntry(file, "Res", "Reset", &Form1::Res_Click);
    addEntry(file, "Exit", "Exit", &Form1::Exit_Click);

    QMenu* credits = menuBar()->addMenu(QStringLiteral("Crediti"));
    credits->setObjectName(QStringLiteral("Crediti"));
    addEntry(credits, "Inf", "Informazioni su...", &Form1::Inf_Click);

    QMenu* statistics = menuBar()->addMenu(QStringLiteral("Statistiche"));
    statistics->setObjectName(QStringLiteral("Statistiche"));
    addEntry(statistics, "Frequenze", "Frequenze e ritardi...", &Form1::Frequenze_Click);
    addEntry(statistics, "VerificaGiocata", "Verifica giocata...", &Form1::VerificaGiocata_Click);

    // Named apart from the File menu's entry `Archivio`, whose name the form gives.
    QMenu* archive = menuBar()->addMenu(QStringLiteral("Archivio"));
    archive->setObjectName(QStringLiteral("MenuArchivio"));
    addEntry(archive, "ImportaStorico", "Importa storico...", &Form1::ImportaStorico_Click);
    addEntry(archive, "RiparaArchivio", "Ripara archivio...", &Form1::RiparaArchivio_Click);
    addEntry(archive, "UltimaEstrazione", "Vai all'ultima estrazione",
             &Form1::UltimaEstrazione_Click);

    // F10 opens the menus from the keyboard, as on the desktops; Alt too where the style has it.
    auto* menus = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(menus, &QShortcut::activated, this,
            [this, file] { menuBar()->setActiveAction(file->menuAction()); });
}

void Form1::Form_Load() {
    Timer1_Timer();
    timer1_->start();
    modulo1_.NomeArchivio =
        ui_.prompt(QStringLiteral("Immetti il nome del file dove salvare i Dati"));
}

void Form1::Timer1_Timer() {
    label11_->setText(ui_.timeText());
    label12_->setText(ui_.dateText());
}

void Form1::UltimaEstrazione_Click() {
    for (ListColumn* list : lists_)
        list->showLastDraw();
}

void Form1::Command4_Click() {
    for (ListColumn* list : lists_)
        list->clear();
}

void Form1::resizeToInnerArea() {
    resize(twips::toPixels(kInnerWidth), twips::toPixels(kInnerHeight) + menuBar()->height());
}

void Form1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The menu bar's height is known only once it is laid out in the shown window (the native
    // Windows styles change it): the inner area below it is what the form gives.
    if (centralWidget()->height() != twips::toPixels(kInnerHeight) && !sizedOnShow_) {
        sizedOnShow_ = true;
        resizeToInnerArea();
    }
}

void Form1::Command3_Click() {
    close();
}

void Form1::closeEvent(QCloseEvent* event) {
    // The frame's close control stays live on a disabled window: while the about window is
    // open, it must not end the program behind it.
    if (!isEnabled()) {
        event->ignore();
        return;
    }
    // The windows beside it go with it, and the program ends.
    if (statistics_)
        statistics_->close();
    if (ticket_)
        ticket_->close();
    QMainWindow::closeEvent(event);
}

void Form1::Frequenze_Click() {
    if (!statistics_) {
        // Not a child of this window, which the about window disables: the Parts' chain of
        // windows does not reach the windows beside it.
        statistics_ = new FormStatistiche(ui_, nullptr);
        statistics_->refresh(modulo1_.NomeArchivio, archivePath(modulo1_.NomeArchivio));
        // Sized and placed once: where the user then moves it, it stays.
        openBeside(statistics_, this, statistics_->arrangements(), statistics_->wholeSize());
    } else {
        refreshStatistics();
    }
    statistics_->show();
    statistics_->raise();
}

void Form1::VerificaGiocata_Click() {
    if (!ticket_) {
        ticket_ = new FormVerifica(ui_, nullptr);
        ticket_->refresh(modulo1_.NomeArchivio, archivePath(modulo1_.NomeArchivio));
        openBeside(ticket_, this, {}, ticket_->wholeSize());
    }
    ticket_->show();
    ticket_->raise();
}

bool Form1::followsArchive() const {
    return statistics_ || ticket_;
}

void Form1::refreshStatistics() {
    if (statistics_)
        statistics_->refresh(modulo1_.NomeArchivio, archivePath(modulo1_.NomeArchivio));
    if (ticket_)
        ticket_->refresh(modulo1_.NomeArchivio, archivePath(modulo1_.NomeArchivio));
}

void Form1::Inf_Click() {
    about_ = new Form7(ui_, this);
    about_->show();
    setEnabled(false);
}

#include "Form7.h"

#include "EnterKey.h"
#include "Form3.h"
#include "InfoTexts.h"
#include "Look.h"
#include "Picture.h"
#include "SysInfoLauncher.h"
#include "Twips.h"
#include "UiServices.h"

#include <QCloseEvent>
#include <QCursor>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWindow>

namespace {

void setTextColour(QWidget* widget, const QColor& colour) {
    QPalette pal = widget->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::WindowText, colour);
        pal.setColor(group, QPalette::Text, colour);
    }
    widget->setPalette(pal);
}
} // namespace

Form7::Form7(UiServices& ui, QWidget* opener)
    : Form7(ui, opener, sysinfo::platformRegistry(), sysinfo::platformStarter()) {}

Form7::Form7(UiServices& ui, QWidget* opener, sysinfo::Registry& registry,
             sysinfo::ProgramStarter& starter)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint)
    , ui_(ui)
    , opener_(opener)
    , registry_(registry)
    , starter_(starter) {
    setObjectName(QStringLiteral("Form7"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(QIcon(QStringLiteral(":/drumo.ico")));
    QPalette orange = palette();
    orange.setColor(QPalette::Window, look::kOrange);
    setPalette(orange);
    setAutoFillBackground(true);
    const QRect inner = twips::rect(2340, 1935, 7215, 4605);
    setFixedSize(inner.size());
    setGeometry(inner);

    auto* image = place(new Picture(this), "Image1", twips::rect(120, 120, 2655, 2295));
    image->setPixmap(QPixmap(QStringLiteral(":/about.jpg")));
    image->setCursor(QCursor(QPixmap(QStringLiteral(":/hand.png")), 12, 1));
    image->setAccessibleName(QStringLiteral("Fotografia: clic per ulteriori informazioni"));
    connect(image, &Picture::clicked, this, &Form7::Image1_Click);

    auto* title = place(new QLabel(QStringLiteral("DRUMO ZELMI"), this), "lblTitle",
                        twips::rect(3000, 480, 3885, 360));
    title->setFont(controlFont("Bookman Old Style", 18, QFont::DemiBold));
    title->setAlignment(Qt::AlignCenter);
    setTextColour(title, look::kRed);

    auto* version = place(new QLabel(this), "lblVersion", twips::rect(2880, 1200, 4035, 345));
    version->setFont(controlFont("MS Sans Serif", 12, QFont::Bold));
    version->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    auto* model = place(new QLineEdit(this), "Text1", twips::rect(2880, 1800, 4095, 555));
    model->setText(QStringLiteral("<<<<<<< ") + QString::fromLatin1(infotexts::kModelName));
    model->setEnabled(false);
    model->setAlignment(Qt::AlignCenter);
    model->setFont(controlFont("Comic Sans MS", 18, QFont::Bold));
    setTextColour(model, QColor(0, 192, 192));

    // Two lines on one another make one etched separator: white below, grey drawn inside it.
    const QRect separator(twips::toPixels(120), twips::toPixels(2520),
                          twips::toPixels(7080) - twips::toPixels(120), 2);
    auto* white = place(new Line(Qt::white, this), "Line1", separator);
    white->setProperty("Index", 0);
    auto* grey =
        place(new Line(QColor(128, 128, 128), this), "Line1", separator.adjusted(0, 0, 0, -1));
    grey->setProperty("Index", 1);

    auto* credit = place(new QLabel(QString::fromLatin1(infotexts::kCredit), this), "Label1",
                         twips::rect(120, 2640, 5055, 2415));
    credit->setFont(controlFont("Curlz MT", 24, QFont::Bold));
    credit->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    credit->setWordWrap(true);
    setTextColour(credit, QColor(0, 0, 255));

    auto* ok = place(new QPushButton(QStringLiteral("&OK"), this), "cmdOK",
                     twips::rect(5400, 2640, 1740, 825));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &Form7::cmdOK_Click);
    auto* sysInfo = place(new QPushButton(QStringLiteral("&System Info..."), this), "cmdSysInfo",
                          twips::rect(5400, 3720, 1725, 825));
    sysInfo->setAutoDefault(false);
    // Enter on it starts the program; anywhere else Enter still presses OK.
    pressOnEnter(sysInfo);
    connect(sysInfo, &QPushButton::clicked, this, &Form7::cmdSysInfo_Click);
    setTabOrder(ok, sysInfo);
    ok->setFocus();

    // Owned by the opener's window, so it stays above it and keeps out of the task bar.
    if (opener_) {
        winId();
        if (QWindow* openerWindow = opener_->window()->windowHandle())
            windowHandle()->setTransientParent(openerWindow);
    }
    Form_Load();
}

Form7::~Form7() {
    delete moreInfo_;
}

void Form7::Form_Load() {
    setWindowTitle(QStringLiteral("Informazioni su ") + UiServices::title());
    const appinfo::Version v = appinfo::kVersion;
    findChild<QLabel*>(QStringLiteral("lblVersion"))
        ->setText(QStringLiteral("Versione %1.%2.%3").arg(v.major).arg(v.minor).arg(v.revision));
}

void Form7::cmdOK_Click() {
    close();
}

void Form7::closeEvent(QCloseEvent* event) {
    // Disabled under the further-information window, it stays, as a disabled window should.
    if (!isEnabled()) {
        event->ignore();
        return;
    }
    // However the window goes, its opener must not be left disabled with nothing open.
    event->accept();
    if (opener_)
        opener_->setEnabled(true);
}

void Form7::cmdSysInfo_Click() {
    sysinfo::StartSysInfo(registry_, starter_, [this](std::string_view text) {
        ui_.message(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    });
}

void Form7::Image1_Click() {
    moreInfo_ = new Form3(this);
    moreInfo_->show();
    setEnabled(false);
}

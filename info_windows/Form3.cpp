#include "Form3.h"

#include "EnterKey.h"
#include "InfoTexts.h"
#include "Look.h"
#include "Picture.h"
#include "Twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

Form3::Form3(QWidget* opener)
    : QWidget(nullptr, Qt::Window)
    , opener_(opener) {
    setObjectName(QStringLiteral("Form3"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Ulteriori Informazioni"));
    setWindowIcon(QIcon(QStringLiteral(":/drumo.ico")));
    QPalette orange = palette();
    orange.setColor(QPalette::Window, look::kOrange);
    setPalette(orange);
    setAutoFillBackground(true);
    setGeometry(twips::rect(1800, 345, 8730, 7260));

    // The picture first, so the name label stands on it.
    auto* image = place(new Picture(this), "Image1", twips::rect(0, 720, 8775, 6615));
    image->setAccessibleName(QStringLiteral("Fotografia"));
    image->setFrameStyle(QFrame::NoFrame);
    image->setPixmap(QPixmap(QStringLiteral(":/info.jpg")));
    image->setFocusPolicy(Qt::NoFocus);

    QPalette red = palette();
    red.setColor(QPalette::WindowText, look::kRed);

    auto* model = place(new QLabel(QString::fromLatin1(infotexts::kModelName), this), "Label1",
                        twips::rect(840, -120, 6975, 735));
    model->setFont(controlFont("Tempus Sans ITC", 36));
    model->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    model->setPalette(red);

    auto* person = place(new QLabel(QString::fromLatin1(infotexts::kPersonName), this), "Label2",
                         twips::rect(240, 2760, 1575, 255));
    person->setFont(controlFont("Arial", 9.75, QFont::Bold));
    person->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette opaque = red;
    opaque.setColor(QPalette::Window, QApplication::palette().color(QPalette::Window));
    person->setPalette(opaque);
    person->setAutoFillBackground(true);

    auto* ok = place(new QPushButton(QStringLiteral("&OK"), this), "Command1",
                     twips::rect(7440, 120, 975, 495));
    ok->setAutoDefault(false);
    pressOnEnter(ok);
    connect(ok, &QPushButton::clicked, this, &Form3::Command1_Click);
    ok->setFocus();
}

void Form3::Command1_Click() {
    close();
}

void Form3::closeEvent(QCloseEvent* event) {
    event->accept();
    if (opener_)
        opener_->setEnabled(true);
}

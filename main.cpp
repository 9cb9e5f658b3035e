#include "EarlierWindow.h"
#include "FileOps.h"
#include "Form1.h"
#include "FormFonts.h"
#include "Modulo1.h"
#include "QtUiServices.h"
#include "WorkFolder.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[]) {
    archive::ignoreFileSizeLimitSignal();
    chooseWorkFolder();
    QApplication app(argc, argv);
    QApplication::setApplicationName(UiServices::title());
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/drumo.ico")));
    installItalian();
    useCarriedFaceWhereMissing();

    QtUiServices ui;
    Modulo1 modulo1;
    Form1 form1(ui, modulo1);
    ui.setOwner(&form1);
    form1.Form_Load();
    openApartFromEarlier(&form1);
    form1.show();
    // The keyboard from the start-up prompt to the window: without a window manager nobody else
    // hands it over.
    form1.activateWindow();
    return app.exec();
}

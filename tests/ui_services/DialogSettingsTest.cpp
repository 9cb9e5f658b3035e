// Drumo keeps no settings, and neither do the real file dialogs it opens: answered or cancelled,
// they leave nothing in a fresh home and configuration folder, set before Qt starts.
#include "QtUiServices.h"
#include "WhenModalShows.h"

#include <QApplication>
#include <QDirIterator>
#include <QFileDialog>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Every file and folder under `folder`, but the caches, which are not settings.
QStringList entriesUnder(const QString& folder) {
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString entry = QDir(folder).relativeFilePath(it.next());
        if (!entry.startsWith(QLatin1String(".cache")))
            found << entry;
    }
    return found;
}

} // namespace

class DialogSettingsTest : public QObject {
    Q_OBJECT
public:
    explicit DialogSettingsTest(const QString& home)
        : home_(home) {}

private slots:
    // Where Qt would keep the settings every Qt program shares: in the fresh folder.
    void theFolderIsWhereQtKeepsItsSettings() {
        const QSettings shared(QSettings::UserScope, QStringLiteral("QtProject"));
        QCOMPARE(shared.fileName(), home_ + QStringLiteral("/config/QtProject.conf"));
    }

    void fileDialogsLeaveNoSettings() {
        QtUiServices ui;
        const QString chosen = home_ + QStringLiteral("/ambi.csv");
        whenModalShows([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            dialog->selectFile(chosen);
            static_cast<QDialog*>(dialog)->accept();
        });
        QString filter;
        QCOMPARE(ui.saveFileName(QStringLiteral("Salva tabella"), QStringLiteral("ambi.csv"),
                                 QStringLiteral("CSV (*.csv)"), &filter),
                 chosen);
        whenModalShows([](QWidget* modal) {
            QVERIFY(qobject_cast<QFileDialog*>(modal));
            static_cast<QDialog*>(modal)->reject();
        });
        QCOMPARE(ui.openFileName(QStringLiteral("Importa storico"), home_,
                                 QStringLiteral("Storico delle estrazioni (*.txt)")),
                 QString());
        QCOMPARE(entriesUnder(home_), QStringList());
    }

private:
    QString home_;
};

int main(int argc, char* argv[]) {
    // Before Qt reads them: Qt settles where settings go once, at the first use.
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    QApplication app(argc, argv);
    DialogSettingsTest test(home.path());
    return QTest::qExec(&test, argc, argv);
}

#include "DialogSettingsTest.moc"

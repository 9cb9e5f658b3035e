// "Verifica giocata" driven as a user would, offscreen: a ticket filled in, checked, its errors
// said beside the fields, the result following an entry, and saved as CSV.
#include "Form1Harness.h"
#include "TempDir.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTableView>
#include <QtTest>

namespace {

class TicketWindowTest : public QObject {
    Q_OBJECT

    TempDir dir;

    static QWidget* window() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("FormVerifica") && w->isVisible())
                return w;
        return nullptr;
    }
    template <typename T> static T* child(QWidget* w, const char* name) {
        T* found = w->findChild<T*>(QString::fromLatin1(name));
        if (!found)
            qFatal("no %s", name);
        // Scrolled to, as a user would on a screen too small for the whole form.
        if (auto* area = w->findChild<QScrollArea*>()) {
            QApplication::processEvents(); // the form laid out again after a field's message
            area->ensureWidgetVisible(found);
        }
        return found;
    }
    static QStringList rows(QWidget* w) {
        QStringList out;
        auto* model = child<QTableView>(w, "Risultato")->model();
        for (int r = 0; r < model->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < model->columnCount(); ++c)
                cells << model->index(r, c).data().toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    static QString shownError(QWidget* w, const char* name) {
        QLabel* label = child<QLabel>(w, name);
        return label->isVisible() ? label->text() : QString();
    }

private slots:
    void checksATicketAndFollowsTheArchive() {
        const std::string path = dir.file("giocate.txt");
        Form1Harness h(QString::fromStdString(path));
        h.form->show();
        h.ui.answer(drawAnswers(1)); // Bari 1..5, Venezia 46..50
        h.click("Command1");
        h.ui.answer(drawAnswers(2)); // Bari 2..6, Venezia 47..51
        h.click("Command1");
        h.trigger("VerificaGiocata");
        QWidget* w = window();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Verifica giocata"));
        QVERIFY(h.form->isEnabled());

        child<QLineEdit>(w, "Numeri")->setText(QStringLiteral("1, 2 46"));
        child<QCheckBox>(w, "RuotaBari")->setChecked(true);
        child<QCheckBox>(w, "RuotaVenezia")->setChecked(true);
        child<QCheckBox>(w, "SorteEstratto")->setChecked(true);
        child<QCheckBox>(w, "SorteAmbo")->setChecked(true);
        child<QDoubleSpinBox>(w, "Posta")->setValue(2.0);
        child<QSpinBox>(w, "UltimeN")->setValue(2);
        QCOMPARE(child<QLabel>(w, "Estremi")->text(),
                 QStringLiteral("dalla 1\u00aa (Bari 1 2 3 4 5) alla 2\u00aa (Bari 2 3 4 5 6)"));
        QTest::mouseClick(child<QPushButton>(w, "Verifica"), Qt::LeftButton);
        // Draw 1: 1 and 2 on Bari, 46 on Venezia; draw 2: 2 on Bari. Three numbers on two
        // wheels: an estratto pays 11.232 x 2 / 3 / 2 each, the ambo 250 x 2 / 3 / 2.
        QCOMPARE(rows(w), (QStringList{QStringLiteral("1|Bari|1 2|estratto x2|7,49 \u20ac"),
                                       QStringLiteral("1|Bari|1 2|ambo|83,33 \u20ac"),
                                       QStringLiteral("1|Venezia|46|estratto|3,74 \u20ac"),
                                       QStringLiteral("2|Bari|2|estratto|3,74 \u20ac")}));
        QCOMPARE(child<QLabel>(w, "Totali")->text(),
                 QStringLiteral("Estrazioni dalla 1\u00aa alla 2\u00aa. Giocati 8,00 \u20ac, "
                                "vinti 98,30 \u20ac (vincite lorde: la ritenuta fiscale non "
                                "\u00e8 calcolata)."));

        // An entry: the last two draws are now the second and the third.
        h.ui.answer(drawAnswers(1));
        h.click("Command1");
        QCOMPARE(rows(w).first(), QStringLiteral("2|Bari|2|estratto|3,74 \u20ac"));
        QCOMPARE(rows(w).last(), QStringLiteral("3|Venezia|46|estratto|3,74 \u20ac"));

        // From the first draw, for one: the first draw's wins only.
        child<QRadioButton>(w, "Dalla")->setChecked(true);
        child<QSpinBox>(w, "DallaK")->setValue(1);
        child<QSpinBox>(w, "PerN")->setValue(1);
        QTest::mouseClick(child<QPushButton>(w, "Verifica"), Qt::LeftButton);
        QCOMPARE(rows(w).size(), 3);

        const QString csv = QString::fromStdString(dir.file("verifica.csv"));
        h.ui.answer(csv);
        QTest::mouseClick(child<QPushButton>(w, "SalvaCsv"), Qt::LeftButton);
        QCOMPARE(QString::fromStdString(readBytes(csv.toStdString())),
                 QStringLiteral("estrazione,ruota,usciti,sorte,combinazioni,vincita\n"
                                "1,Bari,1 2,estratto,2,7.49\n"
                                "1,Bari,1 2,ambo,1,83.33\n"
                                "1,Venezia,46,estratto,1,3.74\n"));
        // The same for Italian spreadsheets.
        h.ui.filters << QStringLiteral(
            "CSV per fogli di calcolo italiani, separato da punto e virgola (*.csv)");
        h.ui.answer(csv);
        QTest::mouseClick(child<QPushButton>(w, "SalvaCsv"), Qt::LeftButton);
        QCOMPARE(QString::fromStdString(readBytes(csv.toStdString())),
                 QStringLiteral("estrazione;ruota;usciti;sorte;combinazioni;vincita\n"
                                "1;Bari;1 2;estratto;2;7,49\n"
                                "1;Bari;1 2;ambo;1;83,33\n"
                                "1;Venezia;46;estratto;1;3,74\n"));
        QVERIFY(h.ui.messages.isEmpty());
    }

    void saysWhatIsWrongBesideEachField() {
        const std::string path = dir.file("errori.txt");
        Form1Harness h(QString::fromStdString(path));
        h.form->show();
        h.ui.answer(drawAnswers(1));
        h.click("Command1");
        h.trigger("VerificaGiocata");
        QWidget* w = window();
        QVERIFY(w);
        struct Case {
            QString numbers;
            bool wheel;
            const char* bet;
            int last;
            QString numbersError, wheelsError, betsError, rangeError;
        };
        const std::vector<Case> cases = {
            {QString(), true, "SorteAmbo", 1, QStringLiteral("Gioca da 1 a 10 numeri"), {}, {}, {}},
            {QStringLiteral("1 91"),
             true,
             "SorteEstratto",
             1,
             QStringLiteral("\"91\" non \u00e8 un numero da 1 a 90"),
             {},
             {},
             {}},
            {QStringLiteral("7 7"),
             true,
             "SorteEstratto",
             1,
             QStringLiteral("Il 7 \u00e8 giocato due volte"),
             {},
             {},
             {}},
            {QStringLiteral("1 2 3 4 5 6 7 8 9 10 11"),
             true,
             "SorteEstratto",
             1,
             QStringLiteral("Al massimo 10 numeri"),
             {},
             {},
             {}},
            {QStringLiteral("1 2"),
             false,
             "SorteAmbo",
             1,
             {},
             QStringLiteral("Scegli almeno una ruota"),
             {},
             {}},
            {QStringLiteral("1 2"),
             true,
             "SorteTerno",
             1,
             {},
             {},
             QStringLiteral("Terno chiede almeno 3 numeri"),
             {}},
            {QStringLiteral("1 2"),
             true,
             "SorteAmbo",
             2,
             {},
             {},
             {},
             QStringLiteral("L'archivio ha 1 estrazioni complete")},
        };
        for (const Case& c : cases) {
            child<QLineEdit>(w, "Numeri")->setText(c.numbers);
            child<QCheckBox>(w, "RuotaTutte")->setChecked(false);
            for (const char* box : {"SorteEstratto", "SorteAmbo", "SorteTerno"})
                child<QCheckBox>(w, box)->setChecked(false);
            QTest::mouseClick(child<QCheckBox>(w, "RuotaTutte"), Qt::LeftButton);
            if (!c.wheel)
                QTest::mouseClick(child<QCheckBox>(w, "RuotaTutte"), Qt::LeftButton);
            child<QCheckBox>(w, c.bet)->setChecked(true);
            child<QSpinBox>(w, "UltimeN")->setValue(c.last);
            QTest::mouseClick(child<QPushButton>(w, "Verifica"), Qt::LeftButton);
            QCOMPARE(shownError(w, "ErroreNumeri"), c.numbersError);
            QCOMPARE(shownError(w, "ErroreRuote"), c.wheelsError);
            QCOMPARE(shownError(w, "ErroreSorti"), c.betsError);
            QCOMPARE(shownError(w, "ErroreIntervallo"), c.rangeError);
            QVERIFY(rows(w).isEmpty());
        }
        QVERIFY(h.ui.messages.isEmpty());
    }
};

} // namespace

QTEST_MAIN(TicketWindowTest)
#include "TicketWindowTest.moc"

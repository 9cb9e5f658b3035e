// "Verifica giocata" driven as a user would, offscreen: a ticket filled in, checked, its errors
// said beside the fields, the result following an entry, and saved as CSV.
#include "DayText.h"
#include "Form1Harness.h"
#include "HistoryImport.h"
#include "LetteredHistory.h"
#include "PdfText.h"
#include "TempDir.h"
#include "Wheels.h"

#include <QAccessible>
#include <QCheckBox>
#include <QDateEdit>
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
        child<QLineEdit>(w, "PostaEstratto")->setText(QStringLiteral("2"));
        child<QLineEdit>(w, "PostaAmbo")->setText(QStringLiteral("2"));
        child<QSpinBox>(w, "UltimeN")->setValue(2);
        QCOMPARE(child<QLabel>(w, "Estremi")->text(),
                 QStringLiteral("dalla 1\u00aa (Bari 1 2 3 4 5) alla 2\u00aa (Bari 2 3 4 5 6)"));
        QTest::mouseClick(child<QPushButton>(w, "Verifica"), Qt::LeftButton);
        // Draw 1: 1 and 2 on Bari, 46 on Venezia; draw 2: 2 on Bari. Three numbers on two
        // wheels: an estratto pays 11.232 x 2 / 3 / 2 each, the ambo 250 x 2 / 3 / 2.
        // Typed draws have no date: no rule of withholding applies, the wins are gross only.
        QCOMPARE(rows(w), (QStringList{QStringLiteral("1||Bari|1 2|estratto x2|7,49 \u20ac||"),
                                       QStringLiteral("1||Bari|1 2|ambo|83,33 \u20ac||"),
                                       QStringLiteral("1||Venezia|46|estratto|3,74 \u20ac||"),
                                       QStringLiteral("2||Bari|2|estratto|3,74 \u20ac||")}));
        QCOMPARE(
            child<QLabel>(w, "Totali")->text(),
            QStringLiteral("Estrazioni dalla 1\u00aa alla 2\u00aa, poste per estrazione: "
                           "estratto 2,00 \u20ac, ambo 2,00 \u20ac. Giocati 8,00 \u20ac, vinti "
                           "98,30 \u20ac lordi; ritenuta 0,00 \u20ac, netti 98,30 \u20ac. Di "
                           "questi, 98,30 \u20ac sono vinti in estrazioni senza data o di "
                           "prima del 2005, per cui la ritenuta non \u00e8 nota: sono contati "
                           "al lordo."));

        // An entry: the last two draws are now the second and the third.
        h.ui.answer(drawAnswers(1));
        h.click("Command1");
        QCOMPARE(rows(w).first(), QStringLiteral("2||Bari|2|estratto|3,74 \u20ac||"));
        QCOMPARE(rows(w).last(), QStringLiteral("3||Venezia|46|estratto|3,74 \u20ac||"));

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
                 QStringLiteral("estrazione,data,ruota,usciti,sorte,combinazioni,vincita,ritenuta,"
                                "netta\n"
                                "1,,Bari,1 2,estratto,2,7.49,,\n"
                                "1,,Bari,1 2,ambo,1,83.33,,\n"
                                "1,,Venezia,46,estratto,1,3.74,,\n"));
        // The same for Italian spreadsheets.
        h.ui.filters << QStringLiteral(
            "CSV per fogli di calcolo italiani, separato da punto e virgola (*.csv)");
        h.ui.answer(csv);
        QTest::mouseClick(child<QPushButton>(w, "SalvaCsv"), Qt::LeftButton);
        QCOMPARE(QString::fromStdString(readBytes(csv.toStdString())),
                 QStringLiteral("estrazione;data;ruota;usciti;sorte;combinazioni;vincita;ritenuta;"
                                "netta\n"
                                "1;;Bari;1 2;estratto;2;7,49;;\n"
                                "1;;Bari;1 2;ambo;1;83,33;;\n"
                                "1;;Venezia;46;estratto;1;3,74;;\n"));
        QVERIFY(h.ui.messages.isEmpty());
    }

    // Between two days: the dated draws only, each win with its date; a draw typed after the
    // history's last may fall there too, and is said to be left out.
    void checksBetweenTwoDays() {
        const std::string path = dir.file("datate.txt"), history = dir.file("storico.txt");
        writeBytes(history, letteredHistory("ABC"));
        QCOMPARE(
            archive::importHistory(archive::ImportRequest{history, path, "", false, {}}).outcome,
            archive::ImportResult::Outcome::Imported);
        Form1Harness h(QString::fromStdString(path));
        h.form->show();
        h.ui.answer(drawAnswers(1)); // typed: Bari 1..5, undated
        h.click("Command1");
        h.trigger("VerificaGiocata");
        QWidget* w = window();
        QVERIFY(w);
        // A, B and C drew 1, 2 and 3 on Bari, among others.
        child<QLineEdit>(w, "Numeri")->setText(QStringLiteral("1 2 3"));
        child<QCheckBox>(w, "RuotaBari")->setChecked(true);
        child<QCheckBox>(w, "SorteEstratto")->setChecked(true);
        child<QRadioButton>(w, "DalGiorno")->setChecked(true);
        const auto date = [](int day) { return QDate(2020, 1, day); };
        auto* since = child<QDateEdit>(w, "DalGiornoData");
        auto* until = child<QDateEdit>(w, "AlGiornoData");
        QCOMPARE(since->date(), date(2));
        QCOMPARE(until->date(), date(4));
        until->setDate(date(3));
        const auto day = [&](int d) {
            return dayText(dates::Day{static_cast<std::uint32_t>(20200100 + d)});
        };
        QCOMPARE(child<QLabel>(w, "Estremi")->text(),
                 QStringLiteral("2 estrazioni, dalla 1\u00aa del %1 (Bari 1 14 27 40 53) alla "
                                "2\u00aa del %2 (Bari 2 15 28 41 54)")
                     .arg(day(2), day(3)));
        QTest::mouseClick(child<QPushButton>(w, "Verifica"), Qt::LeftButton);
        // 2020: 8% withheld.
        QCOMPARE(
            rows(w),
            (QStringList{QStringLiteral("1|%1|Bari|1|estratto|3,74 \u20ac|0,30 \u20ac|3,44 \u20ac")
                             .arg(day(2)),
                         QStringLiteral("2|%1|Bari|2|estratto|3,74 \u20ac|0,30 \u20ac|3,44 \u20ac")
                             .arg(day(3))}));
        // To the last dated draw: the typed one after it may be in the range, and is left out.
        until->setDate(date(4));
        QTest::mouseClick(child<QPushButton>(w, "Verifica"), Qt::LeftButton);
        QCOMPARE(rows(w).size(), 3);
        QVERIFY2(
            child<QLabel>(w, "Totali")
                ->text()
                .startsWith(
                    QStringLiteral("Estrazioni dalla 1\u00aa del %1 alla 3\u00aa del %2 (escluse 1 "
                                   "senza data)")
                        .arg(day(2), day(4))),
            qPrintable(child<QLabel>(w, "Totali")->text()));
        const QString csv = QString::fromStdString(dir.file("datate.csv"));
        h.ui.answer(csv);
        QTest::mouseClick(child<QPushButton>(w, "SalvaCsv"), Qt::LeftButton);
        QVERIFY(QString::fromStdString(readBytes(csv.toStdString()))
                    .contains(QStringLiteral("\n3,2020/01/04,Bari,3,estratto,1,3.74,0.30,3.44\n")));
    }

    // A stake on each bet played, the national wheel beside the ten (never among "Tutte"), one
    // draw's wins cut to what a ticket wins at most, and the net by the rule of each draw's day.
    void playsAStakeOnEachBetTheNationalWheelAndTheCap() {
        const std::string path = dir.file("nazionale.txt"), history = dir.file("storico-rn.txt");
        std::string text;
        for (const char* wheel : {"BA", "CA", "FI", "GE", "MI", "NA", "PA", "RM", "TO", "VE"})
            text += std::string("2009/11/26\t") + wheel +
                    (std::string(wheel) == "BA" ? "\t1\t2\t3\t4\t5\n" : "\t80\t81\t82\t83\t84\n");
        text += "2009/11/26\tRN\t1\t2\t3\t70\t71\n";
        for (const char* wheel : {"BA", "CA", "FI", "GE", "MI", "NA", "PA", "RM", "TO", "VE"})
            text +=
                std::string("2020/01/02\t") + wheel +
                (std::string(wheel) == "BA" ? "\t1\t2\t80\t81\t82\n" : "\t80\t81\t82\t83\t84\n");
        text += "2020/01/02\tRN\t4\t5\t60\t61\t62\n";
        writeBytes(history, text);
        QCOMPARE(
            archive::importHistory(archive::ImportRequest{history, path, "", false, {}}).outcome,
            archive::ImportResult::Outcome::Imported);
        Form1Harness h(QString::fromStdString(path));
        h.form->show();
        h.trigger("VerificaGiocata");
        QWidget* w = window();
        QVERIFY(w);
        // "Tutte" is the ten.
        QTest::mouseClick(child<QCheckBox>(w, "RuotaTutte"), Qt::LeftButton);
        QVERIFY(!child<QCheckBox>(w, "RuotaNazionale")->isChecked());
        QTest::mouseClick(child<QCheckBox>(w, "RuotaTutte"), Qt::LeftButton);
        child<QLineEdit>(w, "Numeri")->setText(QStringLiteral("1 2 3 4 5"));
        child<QCheckBox>(w, "RuotaBari")->setChecked(true);
        child<QCheckBox>(w, "RuotaNazionale")->setChecked(true);
        child<QCheckBox>(w, "SorteAmbo")->setChecked(true);
        child<QCheckBox>(w, "SorteCinquina")->setChecked(true);
        child<QLineEdit>(w, "PostaAmbo")->setText(QStringLiteral("2"));
        child<QLineEdit>(w, "PostaCinquina")->setText(QStringLiteral("10"));
        // A bet not ticked: its stake is not read.
        QVERIFY(!child<QLineEdit>(w, "PostaTerno")->isEnabled());
        child<QLineEdit>(w, "PostaTerno")->setText(QStringLiteral("abc"));
        child<QSpinBox>(w, "UltimeN")->setValue(2);
        QTest::mouseClick(child<QPushButton>(w, "Verifica"), Qt::LeftButton);
        QCOMPARE(shownError(w, "ErrorePosta"), QString());
        const QString d1 = dayText(std::string("2009/11/26")),
                      d2 = dayText(std::string("2020/01/02"));
        // Two wheels share each stake: 2 x 250 x C(h, 2) / 10 / 2; the cinquina 10 x 6,000,000 / 2.
        QCOMPARE(
            rows(w),
            (QStringList{
                QStringLiteral("1|%1|Bari|1 2 3 4 5|ambo x10|250,00 \u20ac|15,00 \u20ac|235,00 "
                               "\u20ac")
                    .arg(d1),
                QStringLiteral("1|%1|Bari|1 2 3 4 5|cinquina|30.000.000,00 \u20ac|1.800.000,00 "
                               "\u20ac|28.200.000,00 \u20ac")
                    .arg(d1),
                QStringLiteral("1|%1|Nazionale|1 2 3|ambo x3|75,00 \u20ac|4,50 \u20ac|70,50 "
                               "\u20ac")
                    .arg(d1),
                QStringLiteral("2|%1|Bari|1 2|ambo|25,00 \u20ac|2,00 \u20ac|23,00 \u20ac").arg(d2),
                QStringLiteral("2|%1|Nazionale|4 5|ambo|25,00 \u20ac|2,00 \u20ac|23,00 \u20ac")
                    .arg(d2)}));
        // The first draw's 30,000,325 is paid 6,000,000, with 6% withheld; the second's 50 with 8%.
        QCOMPARE(
            child<QLabel>(w, "Totali")->text(),
            QStringLiteral("Estrazioni dalla 1\u00aa del %1 alla 2\u00aa del %2, poste per "
                           "estrazione: ambo 2,00 \u20ac, cinquina 10,00 \u20ac. Giocati 24,00 "
                           "\u20ac, vinti 30.000.375,00 \u20ac lordi, pagati 6.000.050,00 \u20ac "
                           "(in 1 estrazioni le vincite passano i 6.000.000,00 \u20ac che una "
                           "giocata vince al massimo); ritenuta 360.004,00 \u20ac, netti "
                           "5.640.046,00 \u20ac.")
                .arg(d1, d2));
        const QString csv = QString::fromStdString(dir.file("nazionale.csv"));
        h.ui.answer(csv);
        QTest::mouseClick(child<QPushButton>(w, "SalvaCsv"), Qt::LeftButton);
        QVERIFY(QString::fromStdString(readBytes(csv.toStdString()))
                    .contains(QStringLiteral(
                        "\n1,2009/11/26,Nazionale,1 2 3,ambo,3,75.00,4.50,70.50\n")));
        // A stake wrong on one bet is said of that bet, and the keyboard goes to its field.
        child<QLineEdit>(w, "PostaCinquina")->setText(QStringLiteral("0"));
        QTest::mouseClick(child<QPushButton>(w, "Verifica"), Qt::LeftButton);
        QCOMPARE(shownError(w, "ErrorePosta"),
                 QStringLiteral("Cinquina: la posta va da 0,01 a 10.000,00 \u20ac"));
        QVERIFY(rows(w).isEmpty());
        QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(w, "PostaCinquina"));
        QVERIFY(h.ui.messages.isEmpty());
    }

    // The result printed: the ticket as played, the draws, every win and the totals, the day.
    void printsTheResult() {
        const std::string path = dir.file("stampata.txt");
        Form1Harness h(QString::fromStdString(path));
        h.ui.setClock(QStringLiteral("08:00:00"), QStringLiteral("24/12/2026"));
        h.form->show();
        h.ui.answer(drawAnswers(1)); // Bari 1..5
        h.click("Command1");
        h.trigger("VerificaGiocata");
        QWidget* w = window();
        QVERIFY(w);
        // Nothing to print before a check.
        QTest::mouseClick(child<QPushButton>(w, "Stampa"), Qt::LeftButton);
        QCOMPARE(h.ui.messages, QStringList{QStringLiteral("Verifica prima la giocata")});
        h.ui.messages.clear();
        child<QLineEdit>(w, "Numeri")->setText(QStringLiteral("1 2"));
        child<QCheckBox>(w, "RuotaBari")->setChecked(true);
        child<QCheckBox>(w, "SorteAmbo")->setChecked(true);
        child<QSpinBox>(w, "UltimeN")->setValue(1);
        QTest::mouseClick(child<QPushButton>(w, "Verifica"), Qt::LeftButton);
        const std::string pdf = dir.file("verifica.pdf");
        h.ui.answer(QString::fromStdString(pdf));
        QTest::mouseClick(child<QPushButton>(w, "Stampa"), Qt::LeftButton);
        QVERIFY(h.ui.messages.isEmpty());
        QVERIFY(isPdf(readBytes(pdf)));
        const QString text = pdfText(pdf).simplified();
        if (text.isEmpty())
            return; // no pdftotext here
        for (const QString& said :
             {QStringLiteral("Verifica giocata"),
              QStringLiteral("Archivio: ") + QString::fromStdString(path),
              QStringLiteral("Numeri giocati: 1 2"), QStringLiteral("Ruote: Bari"),
              QStringLiteral("Sorti: Ambo (1,00 \u20ac)"),
              QStringLiteral("Stampato il 24/12/2026 alle 08:00:00"),
              QStringLiteral("250,00 \u20ac"),
              QStringLiteral("Giocati 1,00 \u20ac, vinti 250,00 \u20ac lordi")})
            QVERIFY2(text.contains(said),
                     qPrintable(said + QStringLiteral(" not in ") + text.left(600)));
    }

    // "Tutte" ticks every one of the ten wheels, and once more, none.
    void allTicksEveryWheel() {
        Form1Harness h(QString::fromStdString(dir.file("tutte.txt")));
        h.form->show();
        h.trigger("VerificaGiocata");
        QWidget* w = window();
        QVERIFY(w);
        const auto ticked = [&] {
            int count = 0;
            for (const std::string_view name : archive::kWheelNames)
                count += child<QCheckBox>(w, ("Ruota" + std::string(name)).c_str())->isChecked();
            return count;
        };
        QCOMPARE(ticked(), 0);
        QTest::mouseClick(child<QCheckBox>(w, "RuotaTutte"), Qt::LeftButton);
        QCOMPARE(ticked(), archive::kWheels);
        QTest::mouseClick(child<QCheckBox>(w, "RuotaTutte"), Qt::LeftButton);
        QCOMPARE(ticked(), 0);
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

    // A ticket of one number on Bari, estratto, over the last draw, at the stake typed.
    static void fillOneNumber(QWidget* w) {
        child<QLineEdit>(w, "Numeri")->setText(QStringLiteral("1"));
        child<QCheckBox>(w, "RuotaBari")->setChecked(true);
        child<QCheckBox>(w, "SorteEstratto")->setChecked(true);
        child<QSpinBox>(w, "UltimeN")->setValue(1);
    }

    // The stake as people type money: used as typed, the stake used shown, or refused beside
    // the field with why, the text left as it was typed.
    void takesTheStakeAsTypedOrSaysWhy() {
        Form1Harness h(QString::fromStdString(dir.file("posta.txt")));
        h.form->show();
        h.ui.answer(drawAnswers(1)); // Bari 1..5
        h.click("Command1");
        h.trigger("VerificaGiocata");
        QWidget* w = window();
        fillOneNumber(w);
        auto* stake = child<QLineEdit>(w, "PostaEstratto");
        const std::vector<std::pair<QString, QString>> taken = {
            {QStringLiteral("0,5"), QStringLiteral("0,50 \u20ac|5,62 \u20ac")},
            {QStringLiteral("0.5"), QStringLiteral("0,50 \u20ac|5,62 \u20ac")},
            {QStringLiteral("1.5"), QStringLiteral("1,50 \u20ac|16,85 \u20ac")},
            {QStringLiteral("1.000"), QStringLiteral("1.000,00 \u20ac|11.232,00 \u20ac")},
            {QStringLiteral("2 \u20ac"), QStringLiteral("2,00 \u20ac|22,46 \u20ac")},
        };
        for (const auto& [typed, used] : taken) {
            stake->setText(typed);
            QTest::mouseClick(child<QPushButton>(w, "Verifica"), Qt::LeftButton);
            QCOMPARE(shownError(w, "ErrorePosta"), QString());
            const QString totals = child<QLabel>(w, "Totali")->text();
            const QStringList parts = used.split(u'|');
            QVERIFY2(
                totals.contains(
                    QStringLiteral("poste per estrazione: estratto %1. Giocati %1,").arg(parts[0])),
                qPrintable(typed + ": " + totals));
            QCOMPARE(rows(w), QStringList{QStringLiteral("1||Bari|1|estratto|") + parts[1] +
                                          QStringLiteral("||")});
            QCOMPARE(stake->text(), typed);
        }
        const std::vector<std::pair<QString, QString>> refused = {
            {QStringLiteral("0"),
             QStringLiteral("Estratto: la posta va da 0,01 a 10.000,00 \u20ac")},
            {QStringLiteral("10000,01"),
             QStringLiteral("Estratto: la posta va da 0,01 a 10.000,00 \u20ac")},
            {QStringLiteral("1,000"),
             QStringLiteral("Estratto: \"1,000\" si legge in due modi: scrivi le migliaia con il "
                            "punto (1.000) e i centesimi dopo la virgola (1,50)")},
            {QStringLiteral("0,505"),
             QStringLiteral("Estratto: \"0,505\" ha pi\u00f9 di due decimali")},
            {QStringLiteral("abc"), QStringLiteral("Estratto: \"abc\" non \u00e8 una somma in "
                                                   "euro: per esempio 2, 0,50 o 1.000")},
            {QString(), QStringLiteral("Estratto: scrivi la posta in euro, per esempio 1 o 0,50")},
        };
        for (const auto& [typed, why] : refused) {
            stake->setText(typed);
            QTest::mouseClick(child<QPushButton>(w, "Verifica"), Qt::LeftButton);
            QCOMPARE(shownError(w, "ErrorePosta"), why);
            QVERIFY(rows(w).isEmpty());
            QVERIFY(child<QLabel>(w, "Totali")->text().isEmpty());
            QCOMPARE(stake->text(), typed);
        }
        QVERIFY(h.ui.messages.isEmpty());
    }

    // Every problem of a field at once, tied to the field and announced; the keyboard starts at
    // the numbers, goes to the first field at fault, and Enter anywhere in the form checks it.
    void theKeyboardAndTheScreenReader() {
        static QList<std::pair<QObject*, QAccessible::Event>> heard;
        heard.clear();
        QAccessible::installUpdateHandler([](QAccessibleEvent* event) {
            heard.append({event->object(), event->type()});
        });
        // Events flow only where the platform carries assistive technology: the Windows
        // build's does, offscreen has none.
        QAccessible::setActive(true);
        Form1Harness h(QString::fromStdString(dir.file("tastiera.txt")));
        h.form->show();
        h.ui.answer(drawAnswers(1));
        h.click("Command1");
        h.trigger("VerificaGiocata");
        QWidget* w = window();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        auto* numbers = child<QLineEdit>(w, "Numeri");
        QCOMPARE(QApplication::focusWidget(), numbers);

        child<QSpinBox>(w, "UltimeN")->setValue(1);
        QTest::keyClicks(numbers, QStringLiteral("12 12 95 abc 12"));
        child<QCheckBox>(w, "SorteAmbo")->setChecked(true);
        QTest::keyClick(numbers, Qt::Key_Return);
        const QString why = QStringLiteral("\"95\" non \u00e8 un numero da 1 a 90; \"abc\" non "
                                           "\u00e8 un numero da 1 a 90; Il 12 \u00e8 giocato due "
                                           "volte");
        QCOMPARE(shownError(w, "ErroreNumeri"), why);
        QCOMPARE(shownError(w, "ErroreRuote"), QStringLiteral("Scegli almeno una ruota"));
        QCOMPARE(QAccessible::queryAccessibleInterface(numbers)->text(QAccessible::Description),
                 why);
        auto* errors = child<QLabel>(w, "ErroreNumeri");
        QVERIFY(!QAccessible::isActive() || heard.contains({errors, QAccessible::Alert}));
        QCOMPARE(QAccessible::queryAccessibleInterface(errors)->role(), QAccessible::AlertMessage);
        QCOMPARE(QApplication::focusWidget(), numbers);

        // Right numbers: the wheels are the first at fault now.
        numbers->setText(QStringLiteral("1 2"));
        QTest::keyClick(numbers, Qt::Key_Enter);
        QCOMPARE(shownError(w, "ErroreNumeri"), QString());
        // Its description is its hint again.
        QCOMPARE(QAccessible::queryAccessibleInterface(numbers)->text(QAccessible::Description),
                 numbers->placeholderText());
        QCOMPARE(QApplication::focusWidget(), child<QCheckBox>(w, "RuotaBari"));
        // Enter from a box ticked by the keyboard checks the ticket.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(shownError(w, "ErroreRuote"), QString());
        QCOMPARE(rows(w), QStringList{QStringLiteral("1||Bari|1 2|ambo|250,00 \u20ac||")});
        // Enter on the save button saves.
        const QString csv = QString::fromStdString(dir.file("tastiera.csv"));
        h.ui.answer(csv);
        auto* save = child<QPushButton>(w, "SalvaCsv");
        save->setFocus();
        QTest::keyClick(save, Qt::Key_Return);
        QVERIFY(QFile::exists(csv));
        QAccessible::installUpdateHandler(nullptr);
    }

    // Each result's table fitted to it: no cell cut short or wrapped, whichever came before.
    void theTableFitsEveryResult() {
        Form1Harness h(QString::fromStdString(dir.file("tabella.txt")));
        h.form->show();
        h.ui.answer(drawAnswers(41)); // Bari 41..45, ..., Palermo 71..75, Venezia 86..90
        h.click("Command1");
        h.trigger("VerificaGiocata");
        QWidget* w = window();
        auto* table = child<QTableView>(w, "Risultato");
        // What a column needs, as the view measures it (public on the base).
        const QAbstractItemView* view = table;
        child<QSpinBox>(w, "UltimeN")->setValue(1);
        struct Ticket {
            QString numbers, stake;
            QStringList wheels, bets;
            int wins;
        };
        for (const Ticket& t :
             {Ticket{QStringLiteral("41"),
                     QStringLiteral("1"),
                     {QStringLiteral("RuotaBari")},
                     {QStringLiteral("SorteEstratto")},
                     1},
              Ticket{QStringLiteral("71 72 73 74 75"),
                     QStringLiteral("10.000"),
                     {QStringLiteral("RuotaPalermo"), QStringLiteral("RuotaBari")},
                     {QStringLiteral("SorteQuaterna"), QStringLiteral("SorteCinquina")},
                     2}}) {
            child<QLineEdit>(w, "Numeri")->setText(t.numbers);
            for (const char* stake :
                 {"PostaEstratto", "PostaAmbo", "PostaTerno", "PostaQuaterna", "PostaCinquina"})
                child<QLineEdit>(w, stake)->setText(t.stake);
            for (QCheckBox* box : w->findChildren<QCheckBox*>())
                box->setChecked(t.wheels.contains(box->objectName()) ||
                                t.bets.contains(box->objectName()));
            QTest::mouseClick(child<QPushButton>(w, "Verifica"), Qt::LeftButton);
            QCOMPARE(rows(w).size(), t.wins);
            QApplication::processEvents();
            for (int c = 0; c < table->model()->columnCount(); ++c)
                QVERIFY2(table->columnWidth(c) >= view->sizeHintForColumn(c),
                         qPrintable(QStringLiteral("%1: column %2 of %3 px, %4 wanted")
                                        .arg(t.numbers)
                                        .arg(c)
                                        .arg(table->columnWidth(c))
                                        .arg(view->sizeHintForColumn(c))));
            QVERIFY(!table->wordWrap());
        }
        QVERIFY(rows(w).last().endsWith(QStringLiteral("|cinquina|30.000.000.000,00 \u20ac||")));
    }

    // A value typed wrong in the archive cannot win: the result says how many of them the
    // wheels played hold over the draws checked, and where the first is.
    void saysWhichValuesAreNotNumbers() {
        const std::string path = dir.file("valori.txt");
        std::string bytes;
        for (int d = 0; d < 2; ++d)
            for (int wheel = 0; wheel < 10; ++wheel)
                bytes += d == 1 && wheel == 9 ? "\"1\",\"abc\",\"91\",\"4\",\"5\"\r\n"
                                              : "\"1\",\"2\",\"3\",\"4\",\"5\"\r\n";
        writeBytes(path, bytes);
        Form1Harness h(QString::fromStdString(path));
        h.form->show();
        h.trigger("VerificaGiocata");
        QWidget* w = window();
        fillOneNumber(w);
        child<QCheckBox>(w, "RuotaVenezia")->setChecked(true);
        child<QSpinBox>(w, "UltimeN")->setValue(2);
        QTest::mouseClick(child<QPushButton>(w, "Verifica"), Qt::LeftButton);
        QCOMPARE(child<QLabel>(w, "NonNumeri")->text(),
                 QStringLiteral("2 valori non sono numeri da 1 a 90 e non possono vincere: il "
                                "primo \u00e8 nell'estrazione 2\u00aa, ruota Venezia."));
        QVERIFY(child<QLabel>(w, "NonNumeri")->isVisible());
        child<QCheckBox>(w, "RuotaVenezia")->setChecked(false);
        QTest::mouseClick(child<QPushButton>(w, "Verifica"), Qt::LeftButton);
        QVERIFY(!child<QLabel>(w, "NonNumeri")->isVisible());
    }
};

} // namespace

QTEST_MAIN(TicketWindowTest)
#include "TicketWindowTest.moc"

// Prints where each text of the main window and the about window stands and on how many lines,
// with the faces the program really gets, one line per text, so that the Linux and the Windows
// builds can be compared: the same lines, the same places, without comparing pixels.
#include "Form1Harness.h"
#include "FormFonts.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

void dump(QWidget* window) {
    QStringList lines;
    const auto add = [&](QWidget* w, const QString& text, const QRect& room, int flags) {
        const QFontMetrics fm(w->font());
        const QRect used = fm.boundingRect(room, flags, text);
        const int count = std::max(1, (used.height() + fm.leading()) / fm.lineSpacing());
        // In the control's own parent, the form's inner area: the menu bar's height differs.
        const QPoint centre = w->geometry().topLeft() + used.center();
        lines << QStringLiteral("%1/%2 %3 lines, centre %4,%5, in %6 (%7 of %8 px)")
                     .arg(window->objectName(), w->objectName())
                     .arg(count)
                     .arg(centre.x())
                     .arg(centre.y())
                     .arg(QFontInfo(w->font()).family())
                     .arg(fm.horizontalAdvance(text))
                     .arg(room.width());
    };
    for (QLabel* label : window->findChildren<QLabel*>())
        // Not the clock, whose texts change with the time.
        if (!label->text().isEmpty() && !label->objectName().isEmpty() && label->isVisible() &&
            label->objectName() != QLatin1String("Label11") &&
            label->objectName() != QLatin1String("Label12"))
            add(label, label->text(), label->contentsRect(),
                int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0));
    for (QPushButton* button : window->findChildren<QPushButton*>())
        if (button->isVisible())
            add(button, button->text(), button->rect(), Qt::AlignCenter);
    lines.sort();
    for (const QString& line : lines)
        std::printf("%s\n", line.toUtf8().constData());
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    useCarriedFaceWhereMissing();
    Form1Harness h(QStringLiteral("look.txt"));
    h.form->show();
    h.trigger("Inf");
    QTimer::singleShot(300, [&] {
        dump(h.form.get());
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("Form7") && w->isVisible())
                dump(w);
        std::fflush(stdout);
        QApplication::exit(0);
    });
    return QApplication::exec();
}

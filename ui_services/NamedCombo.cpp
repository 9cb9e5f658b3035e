#include "NamedCombo.h"

#include <QAccessibleWidget>
#include <QComboBox>

namespace {

constexpr const char* kNamed = "drumoNamedCombo";

class NamedComboAccessible final : public QAccessibleWidget {
public:
    explicit NamedComboAccessible(QComboBox* combo)
        : QAccessibleWidget(combo, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override {
        const auto* combo = static_cast<const QComboBox*>(object());
        if (t == QAccessible::Name)
            return combo->accessibleName();
        if (t == QAccessible::Value)
            return combo->currentText();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* namedComboFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("QComboBox") && object && object->property(kNamed).toBool())
        return new NamedComboAccessible(static_cast<QComboBox*>(object));
    return nullptr;
}

} // namespace

void nameForAssistiveTechnology(QComboBox* combo, const QString& name) {
    static const bool installed = (QAccessible::installFactory(namedComboFactory), true);
    (void)installed;
    combo->setProperty(kNamed, true);
    combo->setAccessibleName(name);
}

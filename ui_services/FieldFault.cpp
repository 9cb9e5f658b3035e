#include "FieldFault.h"

#include "Look.h"

#include <QAccessibleWidget>
#include <QLabel>

namespace {

constexpr const char* kFault = "drumoFault";

class FaultAccessible final : public QAccessibleWidget {
public:
    explicit FaultAccessible(QLabel* label)
        : QAccessibleWidget(label, QAccessible::AlertMessage) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return static_cast<const QLabel*>(object())->text();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* faultFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("QLabel") && object && object->property(kFault).toBool())
        return new FaultAccessible(static_cast<QLabel*>(object));
    return nullptr;
}

} // namespace

QLabel* faultLabel(QWidget* parent, const char* name) {
    static const bool installed = (QAccessible::installFactory(faultFactory), true);
    (void)installed;
    auto* label = new QLabel(parent);
    label->setProperty(kFault, true);
    label->setObjectName(QString::fromLatin1(name));
    QPalette dark = label->palette();
    dark.setColor(QPalette::WindowText, look::kDarkRed);
    label->setPalette(dark);
    label->setWordWrap(true);
    label->hide();
    return label;
}

void sayFault(QLabel* label, const QList<QWidget*>& fields, const QString& why) {
    const bool news = !why.isEmpty() && (why != label->text() || label->isHidden());
    label->setText(why);
    label->setVisible(!why.isEmpty());
    for (QWidget* field : fields)
        field->setAccessibleDescription(why);
    if (news) {
        QAccessibleEvent said(label, QAccessible::Alert);
        QAccessible::updateAccessibility(&said);
    }
}

#include "DialogSettings.h"

#include <QSettings>

// Nothing to put back: Qt's own settings files are looked for under /dev/null, where no folder
// can be made, so the dialog reads no other program's settings and writes none of its own.
struct DialogSettingsGuard::Before {};

DialogSettingsGuard::DialogSettingsGuard() {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("/dev/null"));
}

DialogSettingsGuard::~DialogSettingsGuard() = default;

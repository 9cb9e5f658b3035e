#include "FailureText.h"

QString causeText(archive::Failure::Cause cause, const QString& name) {
    using Cause = archive::Failure::Cause;
    QString text;
    switch (cause) {
    case Cause::InUse:
        text = QStringLiteral("L'archivio %1 \u00e8 aperto in un altro programma, che non ne "
                              "permette la scrittura: chiudilo e riprova.");
        break;
    case Cause::DiskFull:
        text = QStringLiteral("Il disco dell'archivio %1 \u00e8 pieno.");
        break;
    case Cause::Denied:
        text = QStringLiteral("Non hai il permesso di scrivere l'archivio %1 o la sua cartella.");
        break;
    case Cause::Missing:
        text = QStringLiteral("La cartella dell'archivio %1 non esiste.");
        break;
    case Cause::NameTooLong:
        text = QStringLiteral("Il nome dell'archivio %1 \u00e8 troppo lungo per il sistema: "
                              "scegline uno pi\u00f9 corto.");
        break;
    case Cause::NotAFile:
        text = QStringLiteral("%1 non \u00e8 un file di dati (\u00e8 una cartella o un "
                              "dispositivo).");
        break;
    case Cause::Unknown:
        return QString();
    }
    return text.arg(name);
}

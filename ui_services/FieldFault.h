#pragma once

#include <QList>

class QLabel;
class QString;
class QWidget;

// A label beside a field that says what is wrong with what was typed there: dark red, wrapping,
// hidden while there is nothing to say, met by a screen reader as an alert.
QLabel* faultLabel(QWidget* parent, const char* name);

// Says `why` beside the fields (empty: nothing is wrong): the label shows it, each field carries
// it as its description, which a screen reader reads with the field, and a new fault is announced
// at once.
void sayFault(QLabel* label, const QList<QWidget*>& fields, const QString& why);

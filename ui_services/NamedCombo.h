#pragma once

class QComboBox;
class QString;

// A combo box that a screen reader names by what it chooses ("Ruota"), its choice read as its
// value and its choices as its list: Qt's own names a combo box by its current text, which says
// nothing of what it is for.
// Called before anything asks the combo box for its accessible interface, which Qt then keeps.
void nameForAssistiveTechnology(QComboBox* combo, const QString& name);

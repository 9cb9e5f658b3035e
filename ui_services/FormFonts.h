#pragma once

#include <QFont>

// The font of a control as the forms name it ("Arial", 8.25 points, bold). Where the named face is
// not installed, as on most systems but Windows, the control gets an installed face with the same
// metrics, so that every text keeps the room the forms were designed for.
QFont controlFont(const char* family, double points, int weight = QFont::Normal);

// Makes the faces the program carries (its Windows build) known to the toolkit; once.
void loadCarriedFonts();

// Whether a bold made by the system from a regular face is wider than the face, glyph by glyph.
bool syntheticBoldWidens();

// Where the system lacks the face its dialogs name for menus, buttons and prompts (under Wine,
// "MS Shell Dlg" falls back to a serif), the program's texts take a carried face of its metrics.
void useCarriedFaceWhereMissing();

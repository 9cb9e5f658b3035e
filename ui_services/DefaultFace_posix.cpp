#include "FormFonts.h"

// Fontconfig always answers the toolkit's default face with an installed sans face.
void useCarriedFaceWhereMissing() {}

// FreeType emboldens in place: the advances stay the face's own.
bool syntheticBoldWidens() {
    return false;
}

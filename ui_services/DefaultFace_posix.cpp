#include "FormFonts.h"

// Fontconfig always answers the toolkit's default face with an installed sans face.
void useCarriedFaceWhereMissing() {}

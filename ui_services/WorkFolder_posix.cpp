#include "WorkFolder.h"

// Programs here are installed where users do not start them from; a user's folder is their own.
void chooseWorkFolder() {}

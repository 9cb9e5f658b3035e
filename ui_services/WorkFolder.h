#pragma once

// Where the program reads and writes the archives named without a folder. A program started in
// its own install folder, or the one that holds its bin folder (a shortcut's default, Program
// Files on Windows, where a user may not write and an uninstall would take the archives), works
// in the user's documents folder instead; started anywhere else, it stays where it was started,
// as the user asked.
void chooseWorkFolder();

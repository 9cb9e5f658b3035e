#pragma once

class QTableView;

// Enter on a table sorts it by the column of the current cell, the other way round when it is
// already sorted by that column: the sort, which the headers give a mouse, for the keyboard.
void sortOnEnter(QTableView* table);

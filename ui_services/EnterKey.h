#pragma once

class QPushButton;
class QTableView;

// Enter (or Return) on a focused button presses that button, as on the desktop the forms were
// designed on, without making it a default button: the Parts give the forms' buttons no default
// but the about window's OK, which Enter still presses when no other button has the focus.
void pressOnEnter(QPushButton* button);

// Enter on a table sorts it by the column of the current cell, the other way round when it is
// already sorted by that column: the sort, which the headers give a mouse, for the keyboard. The
// table then shows the new order's top, its first cell in that column current.
void sortOnEnter(QTableView* table);

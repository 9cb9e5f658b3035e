#pragma once

class QPushButton;

// Enter (or Return) on a focused button presses that button, as on the desktop the forms were
// designed on, without making it a default button: the Parts give the forms' buttons no default
// but the about window's OK, which Enter still presses when no other button has the focus.
void pressOnEnter(QPushButton* button);

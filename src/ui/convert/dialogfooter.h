#pragma once
// The footer both conversion dialogs end with: help, all rows, the selected
// rows, cancel.
class QPushButton;
class TFormMain;

// Makes `all` the default button when the window's table has one row selected
// (every row is then the likely target) and `selected` when it has more;
// returns the one made default.
QPushButton* ChooseDefaultButton(TFormMain& form, QPushButton* all, QPushButton* selected);

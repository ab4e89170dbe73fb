#pragma once
// The second row a tool bar opens from its » button when the window is too
// narrow for all of its items. Left to itself it closes as soon as the pointer
// leaves the tool bar, which makes the search boxes that wait there nearly
// unusable: the pointer goes to the table while the user types. Kept open
// here until the user closes it as an overflow closes: Esc inside it, or a
// click anywhere outside it.
class QToolBar;

// Keeps `bar`'s overflow row open until Esc or a click elsewhere; the helper
// lives as long as the tool bar.
void KeepToolBarOverflowOpen(QToolBar& bar);

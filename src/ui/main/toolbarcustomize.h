#pragma once
// The tool-bar customisation dialog: every command of the action table on the
// left, the chosen tool bar's buttons on the right; buttons are added,
// removed, moved and separated, and each change shows on the tool bar at once.
// Modeless; the layout is stored when the window closes.
#include <QDialog>
#include <QList>

class QComboBox;
class QListWidget;
class QPushButton;
class QToolBar;
class TMainActions;

class TToolBarCustomizeDlg : public QDialog {
public:
    TToolBarCustomizeDlg(QWidget* owner, const QList<QToolBar*>& bars, const TMainActions& actions);

    QComboBox* ComboBoxBars;
    QListWidget* ListAvailable;
    QListWidget* ListItems;
    QPushButton* ButtonClose;

    void AddSelected();
    void AddSeparator();
    void RemoveSelected();
    void MoveSelected(int delta);
    // Shows the chosen tool bar's buttons again.
    void fillItems();

private:
    QList<QToolBar*> FBars;
    const TMainActions& FActions;
    QToolBar* currentBar() const;
    void applyItems();
};

// Shows the one customisation dialog of `owner` (creating it on first use).
TToolBarCustomizeDlg* ShowToolBarCustomizeDialog(QWidget* owner, const QList<QToolBar*>& bars,
                                                 const TMainActions& actions);

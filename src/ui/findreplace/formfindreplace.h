#pragma once
// TFormFindReplace: the modeless find and replace dialog over the cells of the
// tag table. One instance per main window, made when the window binds its
// themes, hidden and shown again, never remade.
//
// The dialog keeps the search range (the cells a find or replace visits), the
// mode (find or replace) and where the next find step starts (TFindReplace,
// model/findreplace). Showing it takes the table's selection as the range, or
// the whole table when a single cell is selected; returning to it from the
// table takes a new selection of three or more cells. The find step walks the
// range from the table's current cell and makes the next matching cell
// current; Replace replaces in the current cell and finds on; Replace All
// replaces in every editable cell of the range as one undo group.
//
// Its options, its width and the two text histories are kept in the settings
// file (sections "FindReplace", "FindStrings", "ReplaceStrings"), written into
// the settings object as they change so that they are there whenever the
// window writes the file. Main thread only.
#include "model/findreplace/findreplace.h"

#include <QDialog>
#include <QPointer>

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TCellEditing;
class TFormMain;
class TTagTable;

class TFormFindReplace : public QDialog {
public:
    TFormFindReplace(TFormMain& form, TTagTable& table, TCellEditing& editing);
    ~TFormFindReplace() override;

    // The dialog of a window (null before BindFindReplaceTheme made it).
    static TFormFindReplace* Of(const TFormMain& form);

    // ---- controls ------------------------------------------------------------
    QWidget* PanelFind1 = nullptr;       // find text
    QWidget* PanelReplace1 = nullptr;    // replace text (replace mode)
    QWidget* PanelOption1 = nullptr;     // option boxes and direction
    QWidget* PanelReplace2 = nullptr;    // replace buttons (replace mode)
    QComboBox* ComboBoxFindStr = nullptr;
    QComboBox* ComboBoxReplaceStr = nullptr;
    QCheckBox* CheckBoxMatchCase = nullptr;
    QCheckBox* CheckBoxWholeWord = nullptr;
    QCheckBox* CheckBoxRegular = nullptr;
    QCheckBox* CheckBoxIgnoreKana = nullptr;
    QCheckBox* CheckBoxIgnoreZen = nullptr;
    QButtonGroup* RadioGroupUpDown = nullptr;   // id 0 up, 1 down
    QPushButton* ButtonFind = nullptr;
    QPushButton* ButtonReplace = nullptr;
    QPushButton* ButtonReplaceAll = nullptr;
    QPushButton* ButtonCancel = nullptr;
    QAction* ActionCopy = nullptr;
    QAction* ActionPaste = nullptr;
    QAction* ActionCut = nullptr;

    // The mode, the search range and where the next find starts.
    TFindReplace& State() { return FState; }
    const TFindReplace& State() const { return FState; }

    // ---- what the window calls -------------------------------------------------
    // Opens the dialog in find mode (0) or replace mode (1), or switches the
    // shown dialog to that mode.
    void ShowFindReplace(int mode);
    // Whether a table cell lies in the search range (the table's painting asks).
    bool IsCellInSearchRange(int col, int row) const;
    // The regular-expression engine's name and version (the About box).
    QString RegexLibraryVersion() const;
    // The dialog's option byte from its check boxes.
    RegFindRepFlags Flags() const;

    // ---- what the dialog does (formfindreplace.cpp) --------------------------
    // The range rules of the dialog becoming active: a selection of three or
    // more cells becomes the range; a range of at most one cell becomes the
    // whole table, and the next find starts at the table's remembered cell.
    void FormActivate();
    // A focus left a text box: its text goes to the top of its history.
    void ComboBoxStrExit(QComboBox* box);
    // A check box of the options changed: the boxes that count are enabled.
    void CheckBoxRegularClick();
    // The table's selection grew by a rectangle (AddSelectionRect): a new
    // multi-cell selection drops the range while the dialog is shown.
    void SelectionRectAdded();

    // ---- the steps (findsteps.cpp) -------------------------------------------------
    // The find step; `tag` +1 / -1 overrides the direction (find next and
    // previous of the window), 0 takes the dialog's direction.
    void ButtonFindClick(int tag = 0);
    void ButtonReplaceClick(int tag = 0);
    void ButtonReplaceAllClick();
    void ComboBoxFindStrChange();
    void ActionCopyExecute();
    void ActionPasteExecute();
    void ActionCutExecute();

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    // Every way of closing (the close button, Esc, the close box) ends here.
    void done(int result) override;

private:
    void buildControls();
    void FormCreate();
    void FormShow();
    void FormClose();
    void WriteSettings() const;
    // The table's selected cells, a copy.
    QList<int> selectedCells() const;
    // Fills the range with every data cell of the table.
    void fillWholeTable();
    // Find next and previous of the window act only while the dialog is shown.
    void updateWindowActions() const;
    // The combo box whose text has the focus, or null.
    QComboBox* focusedBox() const;
    int designed(int pixels) const;

    TFormMain& FForm;
    TTagTable& FTable;
    TCellEditing& FEditing;
    QPointer<TTagTable> FTableAlive;
    TFindReplace FState;
    bool FCreated = false;
};

// Made once per process: the dialog is placed beside the main window at its
// first showing only.
extern bool DialogPlaced;

// Creates the dialog of the window and binds the find, replace, find next
// and find previous commands (BindThemes, after the tag table and editing).
void BindFindReplaceTheme(TFormMain& form);

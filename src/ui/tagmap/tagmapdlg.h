#pragma once
// TTagMapDlg: the tag-mapping dialog ("表示フレーム設定ダイアログ"). Its grid
// shows the frame table: one row per frame with its check box (a column of
// the tag table), identifier, name, type, description and its names in
// Vorbis comments, cue sheets and MP4 files. The MP4 column has a box
// chooser and a freeform-name editor of its own.
//
// The dialog edits a copy of the frame table in effect. OK applies the grid
// to the copy and swaps it in as the new table (the tag table's columns and
// the filter keys follow it), and writes it into the settings, which reach
// the disk when the program ends; Cancel and the close box drop the copy, so
// nothing typed in the dialog reaches the table in effect.
//
// Grid editing lives in tagmapgrid.cpp, the form and its close decision here.
#include "model/frames/frametable.h"

#include <QDialog>
#include <memory>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStatusBar;
class QTabWidget;
class QLabel;
class TVkStrGrid;

class TTagMapDlg : public QDialog {
public:
    explicit TTagMapDlg(QWidget* owner = nullptr);
    ~TTagMapDlg() override;

    // Shows the dialog modally over a copy of the table in effect; true when
    // the user confirmed (the edited table is then in effect).
    bool Execute();

    // ---- the form's controls ---------------------------------------------
    QTabWidget* PageControl1 = nullptr;
    TVkStrGrid* StrGridFrames = nullptr;
    QComboBox* JvComboBoxAtom = nullptr;
    QLineEdit* EditAtom = nullptr;
    QSpinBox* JvSpinEditTXXXCount = nullptr;
    QSpinBox* JvSpinEditWXXXCount = nullptr;
    QPushButton* JvFooterBtnHelp = nullptr;
    QPushButton* JvFooterBtnOK = nullptr;
    QPushButton* JvFooterBtnCancel = nullptr;
    QStatusBar* StatusBar1 = nullptr;

    // The copy being edited (null while the dialog is not shown).
    const TFrameTable* EditedTable() const { return FEdit.get(); }
    // The text of the status bar's panel.
    QString StatusLine() const;

    // ---- handlers ------------------------------------------------------------
    // A showing: the grid from a fresh copy of the table in effect.
    void FormShow();
    // The close decision; `confirmed` tells OK from Cancel. False keeps the dialog open.
    bool FormCloseQuery(bool confirmed);
    void StrGridFramesFixedCellClick(int col, int row);
    void StrGridFramesKeyDown(int& key);
    void StrGridFramesSelectCell(int col, int row, bool& canSelect);
    void StrGridFramesSetEditText(int col, int row, const QString& text);
    void StrGridFramesMouseUp(int X, int Y);
    void StrGridFramesMouseMove(int X, int Y);
    void StrGridFramesTopLeftChanged();
    // Opens the box chooser or the freeform editor on an MP4 cell; false when
    // the cell holds a fixed mapping.
    bool BeginAtomEdit(int col, int row);
    void JvComboBoxAtomExit();
    void EditAtomExit();
    void FillEmptyDescription(int row, const QString& name);
    // Whether a cell can be typed into: descriptions, and the format names of
    // frame rows that are not fixed mappings.
    bool CanEditCell(int col, int row) const;
    // A fixed mapping or a pseudo row's name cell (painted as a button face).
    bool IsFixedCell(int col, int row) const;
    // The status line (string 205) and the line of the chooser's highlighted box.
    static const QString StatusText;

protected:
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void FormCreate();
    void buildForm();
    void bindGrid();
    void setupAtomEditors();
    void fillGrid();
    void fitFixedColumns();
    void growToColumns();
    void saveDialogState();
    std::vector<TFrameRowEdit> rowEdits() const;
    void setStatus(const QString& text);
    void drawCell(int col, int row, const QRect& rect, unsigned state);
    void toggleRow(int row);
    int firstFrameRow() const;
    void atomKey(QWidget* editor, int key);
    void endAtomEdit(QWidget* editor);

    std::shared_ptr<TFrameTable> FEdit;
    QLabel* FStatusText = nullptr;
    bool FBoundsLoaded = false;
    // The design's widths are in use (none stored): the fixed text columns
    // grow to their contents once, so frame names and kinds are not cut off.
    bool FFitFixedColumns = false;
    // The columns grew: the window widens for them when it is laid out.
    bool FGrowToColumns = false;
    bool FInAtomExit = false;
};

// The dialog of a window (created when first asked for).
TTagMapDlg& TagMapDlgOf(QWidget& window);

class TFormMain;
// Binds the display-options command to the dialog (a theme of the window).
void BindTagMapTheme(TFormMain& form);

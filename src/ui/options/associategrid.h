#pragma once
// The association table of the options dialog: which program plays a file
// when the play command runs with a modifier key held. Rows are reordered by
// dragging their handle cell; the cells are edited by three editors of the
// grid's own, opened by a second click on the same cell: a text edit for the
// extensions and the arguments, a list of the modifier keys, and a file-name
// edit with a browse button for the program.
#include "controls/vkstrgrid.h"

#include <QPointer>
#include <functional>

class QComboBox;
class QLineEdit;
class QToolButton;

// A text edit for a file name with a button that browses for one.
class TFilenameEdit : public QWidget {
    Q_OBJECT
public:
    explicit TFilenameEdit(QWidget* parent = nullptr);
    QLineEdit* Edit() const { return FEdit; }
    QToolButton* Button() const { return FButton; }
    QString Text() const;
    void SetText(const QString& text);
    // Asks for a file (a file dialog unless replaced); empty when cancelled.
    std::function<QString(QWidget* parent, const QString& current)> BrowseFile;

private:
    QLineEdit* FEdit;
    QToolButton* FButton;
};

class TAssociateGrid : public TVkStrGrid {
    Q_OBJECT
public:
    explicit TAssociateGrid(QWidget* parent = nullptr);
    ~TAssociateGrid() override;

    QLineEdit* Edit1 = nullptr;            // extensions, arguments
    QComboBox* ComboBox1 = nullptr;        // modifier keys
    TFilenameEdit* JvFilenameEdit1 = nullptr;   // program

    // Opens the editor of a cell and returns it; null for a fixed cell.
    QWidget* ShowAssociateEditor(int col, int row);
    // The editor that is open, or null.
    QWidget* OpenEditor() const { return FOpen; }
    // Leaves the open editor: its text goes into its cell unless it was
    // cancelled with Escape (Edit1Exit).
    void CloseEditor();
    // The cell of the last mouse release, kept for the whole run (-999: none).
    static TGridCoord LastReleaseCell();
    static void ResetLastReleaseCell();

    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(int& Key, TShiftState Shift) override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QPointer<QWidget> FOpen;
    void watch(QWidget* w);
    void focusChanged(QWidget* old, QWidget* now);
    bool editKeyDown(int key);
};

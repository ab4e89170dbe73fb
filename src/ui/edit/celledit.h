#pragma once
// TCellEditing: what the window does when a value of the tag table changes
// and when the user takes changes back. It owns the window's undo store and
// binds the commands that write cells over many rows (fill down, Delete) and
// the Undo and Redo commands, and it handles the table's keys.
//
// Every value the table writes goes through SetCellValue (or, for a file not
// addressed by a cell, StoreTagValueWithUndo): the value is checked and stored
// with its undo item (model/undo), the cell and the cells of related frames
// are shown anew, the file is marked modified and a filter-list rebuild is
// scheduled when the column is a filter key. Values the field cannot hold are
// refused; the first refusal of a user action is shown in one message.
//
// Main thread only.
#include "controls/gridtypes.h"
#include "model/tree/foldertree.h"
#include "model/undo/modifiedfiles.h"
#include "model/undo/undoredo.h"
#include "model/undo/undostep.h"

#include <QList>
#include <QObject>
#include <QString>

class TFormMain;
class TTagFrame;
class TTagList;
class TTagTable;

class TCellEditing : public QObject, public TFolderTreeObserver {
public:
    TCellEditing(TFormMain& form, TTagTable& table);
    ~TCellEditing() override;

    // The editing part of a window (null before BindEditTheme).
    static TCellEditing* Of(const TFormMain& form);

    TUndoRedo& UndoRedo() { return FUndoRedo; }
    TTagTable& Table() { return FTable; }

    // ---- storing values -----------------------------------------------------
    bool SetCellValue(int col, int row, const QString& value);
    bool StoreTagValueWithUndo(TTagList* model, const TTagFrame* frame, const QString& value);
    // Rows first..last of a column; repaints the rest of the album runs when
    // shared values are hidden. True when any row took the value.
    bool SetColumnRange(int col, int first, int last, const QString& value);
    // Empties every selected cell that may be edited, as one undo group.
    void ClearSelectedCells();
    void MarkNodeModified(TTreeNode* node);
    void ShowModifiedCount();
    bool PlaceRowUnderline();
    void ActionEditModifiedExecute(QObject* sender);
    // Shows the first refusal collected since the last report (also done
    // once the event loop runs again).
    void ReportRefusals();

    // ---- undo -------------------------------------------------------------------------
    void PushColumnLayoutUndo(int fromIndex, int toIndex);
    void ActionUndoExecute(QObject* sender);
    void ActionRedoExecute(QObject* sender);
    // A file was saved: its changes can no longer be taken back.
    void FileSaved(TTreeNode* node);
    void UpdateUndoActions();
    // Applying the filter-header state of an undo item (set by the filter lists).
    std::function<void(const QList<int>& state)> ApplyHeaderState;

    // ---- keys of the table (tablekeys.cpp) ------------------------------------------
    void StrGridMP3KeyDown(int& key, TShiftState shift);
    void StrGridMP3KeyUp(int key, TShiftState shift);
    // True when the character was used.
    bool StrGridMP3KeyPress(QChar c);

    // ---- fill down (filldowncmd.cpp) ---------------------------------------------------
    void ActionFillExecute(QObject* sender);
    void StrGridMP3Fill(TShiftState shift, const TGridRect& baseRange, const TGridRect& range);

    // ---- tree observer: files that leave the tree take their undo items along ----
    void NodeAboutToBeRemoved(TTreeNode* node, bool keepRows) override;
    void RemovalDone() override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void bindUndoHooks();
    void watchTreeSelection();
    void refreshCell(int col, int row);
    void noteRefusal(const QString& message);
    TTreeNode* findNode(TNodeHandle handle) const;
    void applyColumnLayout(const QString& header, const QList<int>& widths);
    void applyTab(int index);
    bool applyTreeSelection(const QList<TTreeNode*>& nodes);
    void nodesUnmodified(const QList<TTreeNode*>& nodes);
    void runStep(bool undo);

    TFormMain& FForm;
    TTagTable& FTable;
    TUndoRedo FUndoRedo;
    TUndoStepHooks FHooks;
    TModifiedIndex FModified;
    QString FRefusal;
    bool FReportPending = false;
    QList<TNodeHandle> FLastTopSelection;
    QSet<TNodeHandle> FRemoved;
    TFolderTree* FTree = nullptr;
};

// Creates the editing part of the window and binds its commands (BindThemes,
// after the tag table).
void BindEditTheme(TFormMain& form);

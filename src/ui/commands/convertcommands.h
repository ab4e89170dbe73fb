#pragma once
// TConvertCommands: the commands of the convert menu that rewrite cells of the
// tag table or the tags of the selected files: track numbers, file times,
// genres, character conversions and user replacements, date texts, script
// replacements, and the ID3 version and text encoding of MP3 files.
//
// Each command works on the table's selection (or the rows a dialog chose),
// skips cells whose frame cannot be edited for their file, stores only values
// that changed, through the same undo-aware setters as in-place editing, and
// closes one undo group, so that one Undo takes the whole run back. The ID3
// conversion is the exception: it writes the files at once and keeps no undo.
//
// The ID3 conversion asks its choices of the ID3 conversion dialog; tests
// answer in its place through SetID3ConvertDialog.
//
// Main thread only.
#include "model/commands/id3conversion.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class TFormMain;
class TTagTable;
class TCellEditing;

// Modal results of the dialogs that act on rows of the table.
inline constexpr int mrConvertAll = 12;        // "すべて(&A)": every row
inline constexpr int mrConvertSelected = 1;    // "選択範囲(&S)": the selected rows
inline constexpr int mrConvertCancel = 2;

// What the ID3 conversion needs of the ID3 conversion dialog: shows it modally
// (it picks its default button from the selection), fills the choices and
// returns the modal result.
using TID3ConvertDialogSeam = std::function<int(TID3ConvertChoices& choices)>;

class TConvertCommands : public QObject {
    friend void BindConvertCommands(TFormMain& form);

public:
    explicit TConvertCommands(TFormMain& form);

    // The commands of a window (null before BindConvertCommands).
    static TConvertCommands* Of(const TFormMain& form);

    // ---- column commands (columncommands.cpp) ----------------------------------
    void ActionTRCKConvExecute(QObject* sender);
    void ActionCMTimeExecute(QObject* sender);
    void ActionGenreConvExecute(QObject* sender);

    // ---- cell conversions (cellcommands.cpp) ---------------------------------------
    void ActionCharConvExecute(QObject* sender);
    void ActionDayStrExecute(QObject* sender);
    void ActionScriptReplaceExecute(QObject* sender);

    // ---- ID3 version and encoding (id3convertcommand.cpp) -------------------------------
    void ActionID3v2ConvExecute(QObject* sender);
    void SetID3ConvertDialog(const TID3ConvertDialogSeam& seam);

private:
    TTagTable& table() const;
    TCellEditing& editing() const;
    void bindID3Conversion();
    // The selection as it is now (the table's cached lists can be older than
    // the selection): cell keys, and rows (every data row when at most one is
    // selected and `allWhenSingle`).
    QList<int> selectedCells() const;
    QList<int> selectedRows(bool allWhenSingle) const;
    // The rows a dialog result names: every data row, or the selected rows.
    QList<int> targetRows(int modalResult) const;
    // Closes the undo group of the run and brings the undo commands up to date.
    void endRun();
    QString actionName(QObject* sender) const;

    TFormMain& FForm;
    TID3ConvertDialogSeam FID3Dialog;
};

// Creates the convert commands of the window and binds them (BindThemes,
// after the editing part).
void BindConvertCommands(TFormMain& form);

#pragma once
// TTableClipboard: the main window's selection and clipboard commands.
//
//  - Select all and select album (selectcommands.cpp);
//  - copy, copy with the column titles, and cut (clipboardcopy.cpp);
//  - paste (clipboardpaste.cpp): a table from the clipboard written into the
//    tag table from the selected cell as one undo group, a single value into
//    every selected cell; a picture alone on the clipboard goes to the
//    picture commands;
//  - the fill handle of the tag table: double-click fills to the end of the
//    album, and the hint shown while dragging it (fillhandle.cpp).
//
// The commands act on the window's focused control: the tag table, a sub-grid
// of the cell editor, an edit control or an editable combo box.
// Main thread only.
#include "controls/gridtypes.h"

#include <QObject>
#include <QString>
#include <functional>

class QWidget;
class TFormMain;
class TTagTable;
class TVkStrGrid;

class TTableClipboard : public QObject {
public:
    TTableClipboard(TFormMain& form, TTagTable& table);

    // The clipboard commands of a window (null before BindClipboardTheme).
    static TTableClipboard* Of(const TFormMain& form);

    void ActionSelectAllExecute(QObject* sender);
    void ActionSelectAlbumExecute(QObject* sender);
    // `withTitles`: a first line with the column titles.
    void ActionCopyExecute(bool withTitles);
    void ActionCutExecute(QObject* sender);
    void ActionPasteExecute(QObject* sender);

    void StrGridMP3FillDblClick(TGridRect baseRange);
    void StrGridMP3FillHint(TShiftState shift, const TGridRect& baseRange, const TGridRect& range, int col, int row,
                            QString& hint);

    // The tag table's selection as clipboard text (CR LF after every line).
    QString TableSelectionText(bool withTitles);

    // Takes a picture that is on the clipboard without text. Unset, the
    // picture command is run when it is bound, else the user is told.
    std::function<void()> PastePicture;

private:
    QWidget* activeControl() const;
    bool isTagTable(const QWidget* w) const;
    void pasteIntoTable(const QString& formatNames);
    void pasteIntoSubGrid(TVkStrGrid& grid, const QString& formatNames);
    void pastePicture();
    bool readTable(class TStringList& rows, const QString& formatNames);

    TFormMain& FForm;
    TTagTable& FTable;
};

// Creates the clipboard commands of the window and binds them (BindThemes,
// after the tag table and the editing part).
void BindClipboardTheme(TFormMain& form);

// Which frames the tag table shows as columns and how wide they are: fitting
// widths to the contents, hiding the selected columns, showing only columns
// with data, the display-options dialog, and the header pop-up menu with one
// item per frame of the frame table (built once, when the window is shown).
#include "controls/vkstrgrid.h"
#include "model/frames/editability.h"
#include "model/frames/frametable.h"
#include "model/taglist.h"
#include "model/views/columnlayout.h"
#include "settings/optionstore.h"
#include "ui/main/formmain.h"
#include "ui/table/tagtable.h"

#include <QAction>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMenu>
#include <QSet>

namespace {
// Object names of the three format submenus in the order FLAC, CUE, MP4. Index i here matches
// FAllItems[i] and the formats array in buildFrameMenu, and PopupMenuColPopup and MAllOnOffClick
// find a submenu again by passing this name to FForm.Menu.
const char* const kFormatMenus[3] = {"MFLAC", "MCUE", "MMP4"};

// Doubles every '&' so a key shows it as text instead of Qt taking it as the mark of a shortcut
// letter: "A&B" becomes "A&&B".
QString escapeAmpersand(QString s) { return s.replace(QLatin1Char('&'), QStringLiteral("&&")); }

// Compares characters 1 to 3 of the id, so "TXXX" and "WXXX" both count as user frames. An id
// shorter than four characters yields a shorter string and never matches.
bool isUserFrameId(const QString& id) { return id.mid(1, 3) == QLatin1String("XXX"); }

// The key a frame-table row shows in the menu: the column key for a user
// frame, else the id with "; " and the description when it has one.
QString rowKey(const TFrameRow& r)
{
    // The id is the key's part before its first ';', or the whole key when it has none.
    const QString id = r.Key.section(QLatin1Char(';'), 0, 0);
    // A user frame keeps its whole key, e.g. "TXXX;name". Otherwise "TIT2" with the description
    // "Title" gives "TIT2; Title", while an empty description, or one equal to the id, gives
    // "TIT2" alone.
    if (isUserFrameId(id)) return r.Key;
    if (!r.Description.isEmpty() && r.Description != id) return id + QStringLiteral("; ") + r.Description;
    return id;
}

// The frame-table row that makeItem stored in the action's data; an action without data gives 0.
int frameRowOf(const QAction* item) { return item->data().toInt(); }
} // namespace

// ------------------------------------------------------------------ the header menu

void TTagTable::buildFrameMenu()
{
    // The menu is built only once: while any frame item exists, later calls return here and the
    // items keep the frame table as it stood at the first build. When no item was made, the next
    // call builds again.
    if (!FFrameItems.isEmpty()) return;
    // FFrames must be current before it is read; with no frame table or no MColOnOff menu, nothing
    // is built.
    syncFrameTable();
    QMenu* colOnOff = FForm.Menu(QStringLiteral("MColOnOff"));
    if (!FFrames || !colOnOff) return;
    const TFrameTable& table = *FFrames;

    // Registers each submenu in the form's menu map under its object name, which is how FForm.Menu
    // finds the format submenus later.
    const auto submenu = [this](QMenu* parent, const char* name, const QString& caption) {
        QMenu* m = parent->addMenu(caption);
        m->setObjectName(QLatin1String(name));
        FForm.Menus.Menus.insert(QLatin1String(name), m);
        return m;
    };
    // clear() removes the actions only; the submenus made by an earlier build are child objects of
    // colOnOff and are deleted next.
    colOnOff->clear();
    // Submenus of an earlier table go with their items.
    qDeleteAll(colOnOff->findChildren<QMenu*>(Qt::FindDirectChildrenOnly));
    QMenu* fileInfo = submenu(colOnOff, "MFileInfo", QStringLiteral("ファイル情報(&F)"));
    colOnOff->addSeparator();
    QMenu* id3v2 = submenu(colOnOff, "MID3v2", QStringLiteral("&ID3v2定義フレーム"));
    QMenu* userDefine = submenu(id3v2, "MUserDefine", QStringLiteral("ユーザー定義フレーム(&U)"));
    QMenu* versioned = submenu(id3v2, "MID3v2Version", QStringLiteral("ID3v2バージョン依存フレーム(&V)"));
    id3v2->addSeparator();
    QMenu* formats[3];
    const char* const allNames[3] = {"MAllFLAC", "MAllCUE", "MAllMP4"};
    const QString formatCaptions[3] = {QStringLiteral("&FLAC定義フレーム"), QStringLiteral("&CueSheet定義フレーム"),
                                       QStringLiteral("&MP4定義フレーム")};
    // Refilled in the order FLAC, CUE, MP4 so that FAllItems[i] belongs to kFormatMenus[i].
    FAllItems.clear();
    for (int i = 0; i < 3; ++i) {
        formats[i] = submenu(colOnOff, kFormatMenus[i], formatCaptions[i]);
        QAction* all = formats[i]->addAction(QStringLiteral("すべて(&A)"));
        all->setObjectName(QLatin1String(allNames[i]));
        all->setCheckable(true);
        // The action is captured so that MAllOnOffClick can tell which of the three All items was
        // clicked.
        connect(all, &QAction::triggered, this, [this, all] { MAllOnOffClick(all); });
        FAllItems.append(all);
        formats[i]->addSeparator();
    }

    // Each item keeps its frame-table row in its data. One row can get up to four items (its own
    // place plus FLAC, CUE and MP4 copies), all of them in FFrameItems and all sharing that row.
    const auto makeItem = [this](QMenu* menu, const QString& caption, const QString& hint, int row) {
        QAction* a = menu->addAction(caption);
        a->setStatusTip(hint);
        a->setToolTip(hint);
        a->setData(row);
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, a] { MFrameOnOffClick(a); });
        FFrameItems.append(a);
        return a;
    };
    QStringList entered;   // the keys the filter boxes list, as they were built
    // Frame-table rows are numbered from 1 through RowCount() inclusive.
    for (int row = 1; row <= table.RowCount(); ++row) {
        const TFrameRow& r = table.Row(row);
        const QString id = r.Key.section(QLatin1Char(';'), 0, 0);
        const QString key = rowKey(r);
        // Keys are compared without case: a row whose key matches one already entered gets no item
        // at all.
        if (entered.contains(key, Qt::CaseInsensitive)) continue;
        const QString caption = escapeAmpersand(key);
        const QString hint = caption + QStringLiteral(" - ") + r.DisplayName;
        QMenu* place;
        // Placement is decided in this order. The first PseudoFrameCount rows go to file
        // information. "chpl" and "shwm" go only to MP4. User frames go to the user submenu. A
        // display name with "v2." and without "iTunes" goes to the version-dependent submenu,
        // except TDRC and TYER. Everything else goes directly into the ID3v2 menu.
        if (row <= table.PseudoFrameCount) place = fileInfo;
        else if (id == QLatin1String("chpl") || id == QLatin1String("shwm")) place = formats[2];
        else if (isUserFrameId(id)) place = userDefine;
        else if (id != QLatin1String("TDRC") && id != QLatin1String("TYER") &&
                 r.DisplayName.contains(QLatin1String("v2.")) && !r.DisplayName.contains(QLatin1String("iTunes")))
            place = versioned;
        else place = id3v2;
        makeItem(place, caption, hint, row);
        bool mp4Copy = false;
        // Only rows placed under ID3v2 get copies, one in each format submenu whose column cell of
        // that row is non-empty.
        if (place == userDefine || place == versioned || place == id3v2) {
            if (!r.Cell(mcFlac).isEmpty()) makeItem(formats[0], caption, hint, row);
            if (!r.Cell(mcCue).isEmpty()) makeItem(formats[1], caption, hint, row);
            if (!r.Cell(mcMp4).isEmpty()) {
                makeItem(formats[2], caption, hint, row);
                mp4Copy = true;
            }
        }
        // Keys of WXXX rows, and of MP4 copies mapped to the iTunMOVI atom, are not recorded, so
        // later rows with the same key still get their own items.
        if (id.left(4) == QLatin1String("WXXX")) continue;
        if (mp4Copy && r.Cell(mcMp4).contains(QLatin1String("com.apple.iTunes:iTunMOVI"))) continue;
        entered.append(key);
    }
}

// Runs each time the header menu is about to show (popupMenuAt, ActionTagSelectExecute). It builds
// the menu when needed, then sets each tick and each frame's ColumnFlag from the grid's current
// columns.
void TTagTable::PopupMenuColPopup()
{
    buildFrameMenu();
    syncFrameTable();
    if (!FFrames) return;
    // Every ColumnFlag is cleared first and then set below only for frames that have a data
    // column; the display-options dialog starts from these flags.
    for (int row = 1; row <= FFrames->RowCount(); ++row)
        if (TTagFrame* f = FFrames->TagFrameAtRow(row)) f->ColumnFlag = false;
    // Each All item starts ticked and is unticked below by any unshown item inside its submenu.
    for (QAction* all : std::as_const(FAllItems)) all->setChecked(true);
    for (QAction* item : std::as_const(FFrameItems)) {
        TTagFrame* f = FFrames->TagFrameAtRow(frameRowOf(item));
        // A frame counts as shown only with a column at or past the fixed columns, so a missing
        // column (a negative index) or a fixed one leaves its item unticked.
        const bool shown = f && ColumnOfFrame(f) >= FGrid->FixedCols();
        item->setChecked(shown);
        if (f) f->ColumnFlag = f->ColumnFlag || shown;
        if (shown) continue;
        // An "All" item is ticked while every frame of its format is shown.
        for (int i = 0; i < 3; ++i)
            if (item->associatedObjects().contains(FForm.Menu(QLatin1String(kFormatMenus[i])))) FAllItems[i]->setChecked(false);
    }
    // With false, CountSupportedSelectedCells stops at the first editable selected cell, which is
    // enough to enable the convert menu.
    if (QMenu* convert = FForm.Menu(QStringLiteral("MConvert2"))) convert->setEnabled(CountSupportedSelectedCells(false) > 0);
}

// The column's width is stored on its frame before the column goes. FCommonValues is cleared
// because the column indexes after this one shift left.
void TTagTable::deleteColumnKeepingWidth(int col)
{
    TVkStrGrid& g = *FGrid;
    if (TTagFrame* f = GetColumnFrame(col)) f->ColumnWidth = g.ColWidths(col);
    g.DeleteColumn(col);
    FCommonValues.clear();
}

// The new column is always added at the right end, with the frame's header.
void TTagTable::appendFrameColumn(TTagFrame* frame)
{
    TVkStrGrid& g = *FGrid;
    g.SetColCount(g.ColCount() + 1);
    SetColumnHeader(g.ColCount() - 1, frame, true);
}

void TTagTable::MFrameOnOffClick(QAction* item)
{
    syncFrameTable();
    TVkStrGrid& g = *FGrid;
    // The lock holds grid updates back until the method returns.
    TGridUpdateLock lock(g);
    const int col = g.Col();
    TTreeNode* current = CurrentFileNode();
    // (-1, -1) is not a move; OnColumnMoved passes the real from and to indexes instead.
    if (PushColumnLayoutUndo) PushColumnLayoutUndo(-1, -1);
    // The item toggled its check mark itself (a checkable action).
    TTagFrame* frame = FFrames ? FFrames->TagFrameAtRow(frameRowOf(item)) : nullptr;
    // A ticked item inserts the column at the current column, or at the first data column when the
    // cursor is in a fixed column. The columns from there on shift right.
    if (frame && item->isChecked()) {
        g.InsertColumn(std::max(col, g.FixedCols()));
        SetColumnHeader(std::max(col, g.FixedCols()), frame, true);
        ClearSelectionLists();
    } else if (frame) {
        const int c = ColumnOfFrame(frame);
        // c > 0 keeps column 0 and a missing column (negative) out of the delete.
        if (c > 0) deleteColumnKeepingWidth(c);
    }
    // The cursor goes back to its old index while that index still exists; after an insert, that
    // is the new column.
    if (col < g.ColCount()) g.SetCol(col);
    FForm.UpdateColumnActions();
    MakeNodeCurrent(current);
}

void TTagTable::MAllOnOffClick(QAction* allItem)
{
    syncFrameTable();
    if (!FFrames) return;
    QMenu* format = nullptr;
    // The clicked All item is identified by its index in FAllItems, which is also the index of its
    // submenu's name.
    for (int i = 0; i < 3; ++i)
        if (FAllItems.value(i) == allItem) format = FForm.Menu(QLatin1String(kFormatMenus[i]));
    if (!format) return;
    // The item's tick as the menu showed it (the click toggled it).
    const bool wasTicked = !allItem->isChecked();
    TVkStrGrid& g = *FGrid;
    TGridUpdateLock lock(g);
    // OnColumnMoved is detached until the end so that moves reported while columns are added or
    // deleted push no undo steps of their own; the single step pushed below covers the whole
    // change.
    const auto moved = g.OnColumnMoved;
    g.OnColumnMoved = nullptr;
    TTreeNode* current = CurrentFileNode();
    if (PushColumnLayoutUndo) PushColumnLayoutUndo(-1, -1);
    // The submenu also holds its All item and separators; the FFrameItems check skips them.
    for (QAction* item : format->actions()) {
        if (!FFrameItems.contains(item)) continue;
        TTagFrame* frame = FFrames->TagFrameAtRow(frameRowOf(item));
        if (!frame) continue;
        const int c = ColumnOfFrame(frame);
        // An All item that was unticked appends every listed frame that has no column. One that
        // was ticked deletes every listed frame that has a data column.
        if (!wasTicked && c < 0) appendFrameColumn(frame);
        else if (wasTicked && c >= g.FixedCols()) deleteColumnKeepingWidth(c);
    }
    // The tick is put back as it was; PopupMenuColPopup recomputes it from the columns.
    allItem->setChecked(wasTicked);   // recomputed when the menu opens next
    FForm.UpdateColumnActions();
    MakeNodeCurrent(current);
    g.OnColumnMoved = moved;
}

// ------------------------------------------------------------------ column commands

void TTagTable::ActionAutoColSizeExecute(QObject* sender)
{
    TVkStrGrid& g = *FGrid;
    if (PushColumnLayoutUndo) PushColumnLayoutUndo(-1, -1);
    const auto* action = qobject_cast<const QAction*>(sender);
    QList<int>& cols = FForm.Selection.SelCols;
    // An action with tag 1 fits every data column; any other sender fits the selected columns.
    if (action && TMainActions::Tag(action) == 1) {
        cols.clear();
        for (int c = g.FixedCols(); c < g.ColCount(); ++c) cols.append(c);
    } else {
        GetSelectedCols(false);
    }
    const auto opt = CurrentOptions();
    // Fallbacks apply when the options are out of range: WidthMin 0 and WidthMax 10 give a range
    // of 16 to 240.
    const int minimum = opt->WidthMin < 1 ? 16 : opt->WidthMin;
    const int maximum = opt->WidthMax < minimum ? 240 : opt->WidthMax;
    const QFontMetrics fm(g.Font);
    const QList<int> targets = cols;
    // Each column starts at the minimum width and grows to its widest line.
    for (qsizetype i = targets.size() - 1; i >= 0; --i) {
        const int c = targets[i];
        const QString key = ColumnKey(c);
        int width = minimum;
        QSet<QString> measured;   // each distinct line is measured once
        // Stops reading rows once a column has reached the maximum.
        for (int r = g.FixedRows(); r < g.RowCount() && width < maximum; ++r) {
            // Cached cells give their text; other rows are read without filling
            // the cache, so fitting a column of 100,000 files keeps no copies.
            QString text;
            if (g.Objects(c, r)) text = g.Cells(c, r);
            else if (const TTagList* m = GetRowTagList(r)) text = key.isEmpty() ? QString() : m->Values(key);
            if (text.isEmpty()) continue;
            // A multi-line value is measured line by line, with a trailing '\r' dropped, so CRLF
            // and LF text give the same widths.
            for (QString line : text.split(QLatin1Char('\n'))) {
                if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
                if (measured.contains(line)) continue;
                measured.insert(line);
                // The appended '_' adds one character of margin: "abc" is measured as "abc_".
                const int w = fm.horizontalAdvance(line + QLatin1Char('_'));
                // A line wider than the maximum ends this cell's lines, and the row loop's
                // condition then ends the column.
                if (w > maximum) {
                    width = maximum;
                    break;
                }
                width = std::max(width, w);
            }
        }
        g.SetColWidths(c, width);
    }
}

void TTagTable::ActionDeleteColExecute(QObject*)
{
    TVkStrGrid& g = *FGrid;
    TTreeNode* current = CurrentFileNode();
    if (PushColumnLayoutUndo) PushColumnLayoutUndo(-1, -1);
    const QList<int> cols = GetSelectedCols(false);
    // Runs from last to first: deleting a column shifts the ones to its right, so with ascending
    // indexes the columns still to delete keep their positions. Indexes outside the data columns
    // are skipped.
    for (qsizetype i = cols.size() - 1; i >= 0; --i)
        if (cols[i] >= g.FixedCols() && cols[i] < g.ColCount()) deleteColumnKeepingWidth(cols[i]);
    ClearSelectionLists();
    FForm.Selection.SelCols.clear();
    FForm.UpdateColumnActions();
    MakeNodeCurrent(current);
}

void TTagTable::ActionAutoExistColsExecute(QObject*)
{
    syncFrameTable();
    if (!FFrames) return;
    // With Shift held, editability is ignored; data alone decides.
    const bool shiftHeld = QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
    TVkStrGrid& g = *FGrid;
    TGridUpdateLock lock(g);
    if (PushColumnLayoutUndo) PushColumnLayoutUndo(-1, -1);
    // Frames without a column are collected before any deletion, so a frame whose column is
    // deleted below is not appended again.
    QList<TTagFrame*> candidates;
    for (int row = 1; row <= FFrames->RowCount(); ++row)
        if (TTagFrame* f = FFrames->TagFrameAtRow(row); f && ColumnOfFrame(f) < 0) candidates.append(f);
    const QList<int> rows = GetSelectedRows(true);

    // Runs from right to left so that deletions do not shift columns not yet visited.
    for (int c = g.ColCount() - 1; c >= g.FixedCols(); --c) {
        TTagFrame* frame = GetColumnFrame(c);
        // A column stays only when some selected row has text in it and some selected row, not
        // necessarily the same one, can edit its frame. A column without a frame is therefore
        // deleted unless Shift is held.
        bool hasData = false, editable = shiftHeld;
        for (int r : rows) {
            if (!hasData && !GetCellText(c, r).isEmpty()) hasData = true;
            if (!editable && frame)
                if (const TTagList* m = GetRowTagList(r); m && IsFrameEditableFor(*frame, m, false)) editable = true;
            if (hasData && editable) break;
        }
        if (!(hasData && editable)) deleteColumnKeepingWidth(c);
    }
    for (TTagFrame* frame : std::as_const(candidates)) {
        // The frame's display name is the key looked up in each row's tag list.
        const QString key = FrameDisplayName(*frame);
        for (int r : rows) {
            const TTagList* m = GetRowTagList(r);
            if (!m || m->Values(key).isEmpty()) continue;
            if (!shiftHeld && !IsFrameEditableFor(*frame, m, false)) continue;
            // The first selected row with a value (and editable, without Shift) appends the
            // column; the rest of the rows are not read.
            appendFrameColumn(frame);
            break;
        }
    }
    ClearSelectionLists();
    FForm.Selection.SelRows.clear();
    FForm.UpdateColumnActions();
}

// PopupMenuColPopup sets every ColumnFlag from the current columns before the dialog opens, so the
// dialog starts from what the table shows.
void TTagTable::ActionTagSelectExecute(QObject*)
{
    // The display-options dialog lets the user tick the frames to show; the
    // columns then follow the ticks.
    PopupMenuColPopup();
    // If the dialog is not bound or it returns false, the columns stay as they are.
    if (!ShowTagSelectDialog || !ShowTagSelectDialog()) return;
    syncFrameTable();
    if (!FFrames) return;
    TVkStrGrid& g = *FGrid;
    if (PushColumnLayoutUndo) PushColumnLayoutUndo(-1, -1);
    TGridUpdateLock lock(g);
    const int col = g.Col();
    TTreeNode* current = CurrentFileNode();
    for (int row = 1; row <= FFrames->RowCount(); ++row) {
        TTagFrame* frame = FFrames->TagFrameAtRow(row);
        if (!frame) continue;
        const int c = ColumnOfFrame(frame);
        // Each frame is compared against its flag: ticked without a column appends one, unticked
        // with a data column deletes it.
        if (c < 0 && frame->ColumnFlag) appendFrameColumn(frame);
        else if (c >= g.FixedCols() && !frame->ColumnFlag) deleteColumnKeepingWidth(c);
    }
    if (col < g.ColCount()) g.SetCol(col);
    MakeNodeCurrent(current);
    // Row 0 is the header row, repainted after the changes.
    g.InvalidateRow(0);
    FForm.UpdateColumnActions();
}

// Counts cells in the selected rows within the selection rectangle's columns whose frame can be
// edited for that row's file. With countAll false, it returns 1 at the first such cell and 0 when
// there is none.
int TTagTable::CountSupportedSelectedCells(bool countAll)
{
    TVkStrGrid& g = *FGrid;
    const TGridRect sel = g.Selection();
    int count = 0;
    for (int r : GetSelectedRows(false)) {
        const TTagList* m = GetRowTagList(r);
        if (!m) continue;
        for (int c = sel.Left; c <= sel.Right; ++c) {
            const TTagFrame* frame = GetColumnFrame(c);
            if (!frame || !CanEditFrameCell(*frame, m)) continue;
            ++count;
            if (!countAll) return 1;
        }
    }
    return count;
}

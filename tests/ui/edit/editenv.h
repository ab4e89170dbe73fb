#pragma once
// A main window whose folder tree holds made-up files shown in the tag table,
// with the editing part bound: edits, keys and undo without reading files.
#include "ui/edit/celledit.h"
#include "ui/table/tabletestenv.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QKeyEvent>
#include <gtest/gtest.h>

struct EditEnv : TableEnv {
    TCellEditing* editing = nullptr;

    EditEnv()
    {
        BareFileNames = true;
        editing = TCellEditing::Of(*form);
        env.Answer(mrOk);
    }

    // `n` files of one album, titles "<album>1" ... and the given track texts.
    void AddAlbum(const QString& album, int n, const QStringList& tracks = {})
    {
        for (int i = 0; i < n; ++i)
            AddFile(QStringLiteral("%1%2.mp3").arg(album).arg(i + 1),
                    {"TPE2=artist", "TALB=" + album, "TIT2=" + album + QString::number(i + 1), "TRCK=" + tracks.value(i)});
    }

    // Shows the files with these columns (after the two fixed columns), sorted by file name.
    void Show(const QStringList& keys)
    {
        Columns(keys);
        TableEnv::Show();
    }

    int Col(const char* key) const { return table->ColumnOfKey(QString::fromLatin1(key)); }
    TTagList& M(int row) const { return *table->GetRowTagList(row); }
    // The column's values, rows first..last, joined by blanks.
    QString Column(const char* key, int first, int last) const
    {
        QStringList s;
        for (int r = first; r <= last; ++r) s << M(r).Values(QString::fromLatin1(key));
        return s.join(QChar(' '));
    }
    void Select(int left, int top, int right, int bottom) { grid->SetSelection(GridRect(left, top, right, bottom)); }
    // A key pressed and released on the table, as the keyboard sends it.
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString())
    {
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(grid, &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods, text);
        QApplication::sendEvent(grid, &release);
        QApplication::processEvents();
    }
    void Run(const char* action) { form->Actions->Execute(QString::fromLatin1(action), form->Action(action)); }
    bool Enabled(const char* action) const { return form->Action(QString::fromLatin1(action))->isEnabled(); }
};

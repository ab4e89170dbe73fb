#pragma once
// A main window whose folder tree holds made-up files shown in the tag table,
// with the editing part bound: edits, keys and undo without reading files.
#include "controls/vkstrgrid.h"
#include "model/taglist.h"
#include "model/views/columnlayout.h"
#include "ui/edit/celledit.h"
#include "ui/files/filebrowser.h"
#include "ui/support/formmainenv.h"
#include "ui/table/tagtable.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QKeyEvent>
#include <gtest/gtest.h>
#include <memory>

struct EditEnv {
    FormMainEnv env;
    TFormMain* form = nullptr;
    TTagTable* table = nullptr;
    TCellEditing* editing = nullptr;
    TVkStrGrid* grid = nullptr;
    TFolderTree* tree = nullptr;
    QList<TTreeNode*> nodes;

    EditEnv()
    {
        form = &env.Create();
        form->resize(1100, 720);
        QApplication::processEvents();
        table = TTagTable::Of(*form);
        editing = TCellEditing::Of(*form);
        grid = form->Panes.StrGridMP3;
        tree = &FileBrowserOf(*form)->Tree();
        env.Answer(mrOk);
    }

    TTreeNode* AddFile(const QString& name, const QStringList& values, quint16 kind = 0x0301)
    {
        auto model = std::make_unique<TTagList>();
        model->Kind = kind;
        model->TrackCount = 1;
        model->FileName = QStringLiteral("/music/") + name;
        model->Add(QStringLiteral("File_Name=") + name.section(QChar('.'), 0, 0));
        model->Add(QStringLiteral("File_Dir=/music/"));
        for (const QString& v : values) model->Add(v);
        TTreeNode* folder = tree->FindOrAddFolderNode(tree->RootNode(), QStringLiteral("/music"));
        TTreeNode* node = tree->InsertFileNode(folder, name, std::move(model), false);
        nodes.append(node);
        return node;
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
        TUserTable layout;
        layout.Columns = {{QString(), 20}, {QString(), 0}};
        for (const QString& k : keys) layout.Columns.append({k, 80});
        table->ApplyColumnLayout(&layout, QString());
        table->ShowFileList(nodes, false, true);
        QApplication::processEvents();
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

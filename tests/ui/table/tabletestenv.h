#pragma once
// A main window whose folder tree holds made-up files (tag models built in
// memory), shown in the tag table: the table's behaviour without reading files.
#include "controls/vkstrgrid.h"
#include "model/taglist.h"
#include "model/views/columnlayout.h"
#include "ui/files/filebrowser.h"
#include "ui/support/formmainenv.h"
#include "ui/table/tagtable.h"

#include <QApplication>
#include <memory>

struct TableEnv {
    FormMainEnv env;
    TFormMain* form = nullptr;
    TTagTable* table = nullptr;
    TVkStrGrid* grid = nullptr;
    TFolderTree* tree = nullptr;
    QList<TTreeNode*> nodes;
    // File_Name holds the name without its extension (what the editing tests expect).
    bool BareFileNames = false;

    TableEnv()
    {
        form = &env.Create();
        form->resize(1100, 720);
        QApplication::processEvents();
        table = TTagTable::Of(*form);
        grid = form->Panes.StrGridMP3;
        tree = &FileBrowserOf(*form)->Tree();
    }

    // A file of an MP3 with ID3v2.3 tags holding `values` ("TALB=x" lines).
    TTreeNode* AddFile(const QString& name, const QStringList& values, quint16 kind = 0x0301)
    {
        auto model = std::make_unique<TTagList>();
        model->Kind = kind;
        model->TrackCount = 1;
        model->FileName = QStringLiteral("/music/") + name;
        model->Add(QStringLiteral("File_Name=") + (BareFileNames ? name.section(QChar('.'), 0, 0) : name));
        model->Add(QStringLiteral("File_Dir=/music/"));
        for (const QString& v : values) model->Add(v);
        TTreeNode* folder = tree->FindOrAddFolderNode(tree->RootNode(), QStringLiteral("/music"));
        TTreeNode* node = tree->InsertFileNode(folder, name, std::move(model), false);
        nodes.append(node);
        return node;
    }

    void Show() { table->ShowFileList(nodes, false, true); QApplication::processEvents(); }

    // Columns with these keys, in order (after the two fixed columns).
    void Columns(const QStringList& keys)
    {
        TUserTable layout;
        layout.Columns = {{QString(), 20}, {QString(), 0}};
        for (const QString& k : keys) layout.Columns.append({k, 80});
        table->ApplyColumnLayout(&layout, QString());
    }

    // The file names of the data rows, top to bottom.
    QStringList RowNames() const
    {
        QStringList out;
        for (int r = 1; r < grid->RowCount(); ++r)
            out << (table->GetRowTagList(r) ? table->GetRowTagList(r)->Values(QStringLiteral("File_Name")) : QString());
        return out;
    }

    QPoint CellCenter(int col, int row) const { return grid->CellRect(col, row).center(); }
};

#pragma once
// The main window with files opened into its folder tree, for the artwork
// panel's tests: rows made current as a click does, writes waited for, and the
// pictures of a file as mutagen reads them.
#include "controls/vkstrgrid.h"
#include "model/pictures.h"
#include "model/taglist.h"
#include "ui/files/filebrowser.h"
#include "ui/pictures/artworkpanel.h"
#include "ui/support/formmainenv.h"
#include "ui/table/tagtable.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

struct PanelEnv {
    FormMainEnv env;
    TFormMain* form = nullptr;
    TTagTable* table = nullptr;
    TArtworkPanel* panel = nullptr;
    TFolderTree* tree = nullptr;
    QTemporaryDir dir;
    QList<TTreeNode*> nodes;

    PanelEnv()
    {
        form = &env.Create();
        form->resize(1100, 720);
        QApplication::processEvents();
        table = TTagTable::Of(*form);
        panel = TArtworkPanel::Of(*form);
        tree = &FileBrowserOf(*form)->Tree();
    }
    TTreeNode* Open(const char* fixture, const QString& name)
    {
        const QString path = dir.filePath(name);
        QFile::copy(FixturePath(fixture), path);
        ::chmod(QFile::encodeName(path).constData(), 0644);
        TTreeNode* folder = tree->FindOrAddFolderNode(tree->RootNode(), dir.path());
        TTreeNode* node = tree->InsertFileNode(folder, name, std::make_unique<TTagList>(path, false, 0, 0), false);
        nodes << node;
        return node;
    }
    static bool WaitUntil(const std::function<bool()>& done)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 30000) QApplication::processEvents(QEventLoop::AllEvents, 5);
        return done();
    }
    void Show() { table->ShowFileList(nodes, false, true); }
    // Makes a row current as a click does, and waits for its pictures.
    void Current(int row)
    {
        table->Grid().SetRow(row);
        if (table->RowClicked) table->RowClicked();
        ASSERT_TRUE(WaitUntil([this] { return !panel->Loading(); }));
    }
    bool WaitWritten(TTreeNode* node)
    {
        return WaitUntil([node] { return !node->Data()->IsBeingWritten(); });
    }
    static QString MutagenPictures(const QString& path) { return ::MutagenPictures(path, true); }
};

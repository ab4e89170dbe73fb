#pragma once
// A folder of small MP3 files with chosen genre, artist and album (written
// with mutagen), opened in a TFormMain whose tree selects the folder.
#include "model/taglist.h"
#include "support/testsupport.h"
#include "ui/files/filebrowser.h"
#include "ui/files/foldertreemodel.h"
#include "ui/support/formmainenv.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeView>
#include <gtest/gtest.h>
#include <functional>

struct TaggedFile {
    QString name, genre, artist, album, title;
};

struct FilterLibrary {
    QTemporaryDir dir;
    QString root;
    explicit FilterLibrary(const QList<TaggedFile>& files, const QString& sub = "music")
    {
        root = dir.path() + "/" + sub;
        QDir().mkpath(root);
        QStringList args;
        for (const TaggedFile& f : files) {
            QFile::copy(FixturePath("plain.mp3"), root + "/" + f.name);
            args << root + "/" + f.name << f.genre << f.artist << f.album << f.title;
        }
        const ProcessResult r = RunPython(R"(
import sys
from mutagen.id3 import ID3, TCON, TPE1, TALB, TIT2
a = sys.argv[1:]
for i in range(0, len(a), 5):
    t = ID3()
    for cls, v in ((TCON, a[i+1]), (TPE1, a[i+2]), (TALB, a[i+3]), (TIT2, a[i+4])):
        if v: t.add(cls(encoding=3, text=v.split(';')))
    t.save(a[i], v2_version=3)
)",
                                          args);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    }
};

// Opens `folder` in the window and selects its node; returns the node.
inline TTreeNode* OpenAndSelect(TFormMain& form, const QString& folder)
{
    TFileBrowser* browser = FileBrowserOf(form);
    browser->OpenPath(folder, false, false, true);
    EXPECT_TRUE(PumpUntil([&] { return !browser->Opening().IsReading(); }));
    TTreeNode* root = browser->Tree().RootNode();
    TTreeNode* top = root->ChildCount() > 0 ? root->Child(root->ChildCount() - 1) : nullptr;
    if (!top) return nullptr;
    browser->AttachSelectionHandling(true);
    form.Panes.JvTreeView1->selectionModel()->select(browser->Model()->IndexOf(top),
                                                     QItemSelectionModel::ClearAndSelect);
    return top;
}

// Names of the files the table shows, sorted.
inline QStringList ShownNames(const TFormMain& form)
{
    QStringList names;
    for (const TTreeNode* n : form.Files.ShownFiles) names << n->Text;
    names.sort();
    return names;
}

// A left click at `pos` of `w` as the user gives it (press and release).
inline void Click(QWidget* w, QPoint pos, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    const QPointF local(pos), global(w->mapToGlobal(pos));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, mods);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, mods);
    QApplication::sendEvent(w, &release);
}

// Types `text` into `w` one key at a time.
inline void KeyClicks(QWidget* w, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

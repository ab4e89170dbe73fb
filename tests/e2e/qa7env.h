#pragma once
// Helpers of the seventh QA round: folders of tagged MP3 files made in one
// go, the folder tree clicked as a user clicks it, and the window's commands
// run from where the user finds them.
#include "qa4env.h"

#include <QLabel>
#include <QStatusBar>
#include <unistd.h>
#include <QTreeView>
#include <QHeaderView>

// MP3 files below one root folder, each titled after its name without ".mp3"
// and with the artist "Band" and its folder's name as album and genre (the
// first filter list's key). Names are
// relative to the root ("a/1.mp3").
struct TitledFolder {
    QTemporaryDir dir;
    QString root;
    QMap<QString, QString> audio;   // decoded audio MD5 per relative name (when asked)

    explicit TitledFolder(const QStringList& names, const QString& rootName = "lib", bool withAudio = false)
    {
        root = dir.path() + "/" + rootName;
        QDir().mkpath(root);
        Add(names);
        if (withAudio)
            for (const QString& n : names) audio[n] = DecodedAudioMd5(Path(n));
    }
    QString Path(const QString& name) const { return root + "/" + name; }
    // Makes more files as the constructor does (another program adding them).
    void Add(const QStringList& names) const
    {
        QStringList paths;
        for (const QString& n : names) paths << CopyFixtureTo("plain.mp3", Path(n));
        RunPython("import os,sys\nfrom mutagen.id3 import ID3,TIT2,TPE1,TALB,TCON\n"
                  "for p in sys.argv[1:]:\n"
                  "  t=ID3()\n"
                  "  t.add(TIT2(encoding=3,text=[os.path.basename(p)[:-4]]))\n"
                  "  t.add(TPE1(encoding=3,text=['Band']))\n"
                  "  d=os.path.basename(os.path.dirname(p))\n"
                  "  t.add(TALB(encoding=3,text=[d]))\n"
                  "  t.add(TCON(encoding=3,text=[d]))\n"
                  "  t.save(p)\n",
                  paths);
    }
};

// `folders` subfolders "disc 00", "disc 01", ... of `root`, each with `files`
// hard links "0.mp3", "1.mp3", ... of one fixture copy: many files made cheaply.
inline bool HardLinkedFolder(const QString& root, int folders, int files, const char* fixture = "id3v23.mp3")
{
    const QString source = CopyFixtureTo(fixture, root + ".source");
    for (int d = 0; d < folders; ++d) {
        const QString sub = QStringLiteral("%1/disc %2").arg(root).arg(d, 2, 10, QChar('0'));
        QDir().mkpath(sub);
        for (int f = 0; f < files; ++f)
            if (::link(QFile::encodeName(source).constData(),
                       QFile::encodeName(QStringLiteral("%1/%2.mp3").arg(sub).arg(f)).constData()) != 0)
                return false;
    }
    return true;
}

// The node whose text is `text` (or whose text ends with "/" + `text`), searched depth first.
inline TTreeNode* NodeNamed(E2eWindow& w, const QString& text)
{
    std::function<TTreeNode*(TTreeNode*)> find = [&](TTreeNode* n) -> TTreeNode* {
        for (int i = 0; i < n->ChildCount(); ++i) {
            TTreeNode* c = n->Child(i);
            if (c->Text == text || c->Text.endsWith("/" + text)) return c;
            if (TTreeNode* below = find(c)) return below;
        }
        return nullptr;
    };
    if (text == w.browser->Tree().RootNode()->Text) return w.browser->Tree().RootNode();
    return find(w.browser->Tree().RootNode());
}

// Clicks a node of the folder tree (the tree takes the focus, as a click gives it).
inline void ClickNode(E2eWindow& w, TTreeNode* node, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QTreeView* view = w.form->Panes.JvTreeView1;
    const QModelIndex index = w.browser->Model()->IndexOf(node);
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, mods, view->visualRect(index).center());
    view->setFocus();
    QApplication::processEvents();
}

// Runs a command of the menus (a disabled one is a failure: the user could not).
inline void RunCommand(E2eWindow& w, const char* action)
{
    QAction* a = w.form->Action(QString::fromLatin1(action));
    EXPECT_TRUE(a->isEnabled()) << action;
    a->trigger();
    QApplication::processEvents();
}

// The texts of the top-level folder nodes.
inline QStringList TopFolders(E2eWindow& w)
{
    QStringList out;
    TTreeNode* root = w.browser->Tree().RootNode();
    for (int i = 0; i < root->ChildCount(); ++i) out << root->Child(i)->Text;
    return out;
}

// The names of the modified files, in the order they were first changed.
inline QStringList ModifiedNames(E2eWindow& w)
{
    QStringList out;
    for (TTreeNode* n : w.form->Files.ModifiedFiles) out << n->Text;
    return out;
}

// The names of the table's files, top to bottom.
inline QStringList RowNames(E2eWindow& w)
{
    QStringList out;
    for (int r = 1; r < w.grid->RowCount(); ++r)
        if (TTreeNode* n = w.table->RowNode(r)) out << n->Text;
    return out;
}

// The title of an MP3 file as mutagen reads it ("-" when it has none).
inline QString TitleOf(const QString& path) { return Mutagen(path, "TIT2"); }

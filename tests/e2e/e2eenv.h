#pragma once
// The whole program as a user meets it: the main window opened on a folder of
// copies of the fixture files (given on the command line), driven with the
// mouse and the keyboard, and the files checked afterwards by independent
// readers.
#include "controls/vkstrgrid.h"
#include "model/taglist.h"
#include "support/testsupport.h"
#include "ui/convert/convertdlg.h"
#include "ui/files/filebrowser.h"
#include "ui/files/foldertreemodel.h"
#include "ui/save/savecommands.h"
#include "ui/support/formmainenv.h"
#include "ui/table/tagtable.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <sys/stat.h>

// Failures print texts as texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// A folder of fixture copies: "01 v23.mp3", "02 v24.mp3", "03 cue.flac", "04 aac.m4a".
struct MusicFolder {
    QTemporaryDir dir;
    QString root;
    QStringList names{"01 v23.mp3", "02 v24.mp3", "03 cue.flac", "04 aac.m4a"};
    QMap<QString, QString> audio;   // decoded audio MD5 of each file as copied

    MusicFolder()
    {
        root = dir.path() + "/music";
        QDir().mkpath(root);
        const char* fixtures[] = {"id3v23.mp3", "id3v24_v1.mp3", "tagged.flac", "tagged.m4a"};
        for (int i = 0; i < names.size(); ++i) {
            const QString path = Path(names[i]);
            QFile::copy(FixturePath(fixtures[i]), path);
            ::chmod(QFile::encodeName(path).constData(), 0644);
            audio[names[i]] = DecodedAudioMd5(path);
        }
    }
    QString Path(const QString& name) const { return root + "/" + name; }
};

// One run of the program over the folder: the window starts with the folder
// on its command line; Start waits until it is read and shown.
struct E2eWindow {
    FormMainEnv& env;
    TFormMain* form = nullptr;
    TFileBrowser* browser = nullptr;
    TTagTable* table = nullptr;
    TVkStrGrid* grid = nullptr;

    E2eWindow(FormMainEnv& e, const QStringList& commandLine) : env(e)
    {
        // A later start in the same settings folder opens the settings again,
        // as the program's entry does (the end of the last run closed them).
        if (!SettingsIniOpen()) {
            PrepareSettingsFile(env.IniPath);
            StartTagServices();
        }
        form = &env.Create();
        form->resize(1200, 760);
        browser = FileBrowserOf(*form);
        table = TTagTable::Of(*form);
        grid = &table->Grid();
        browser->CommandLine = [commandLine] { return commandLine; };
        Activate();
    }
    // The window made active again with the table focused, as a click on it
    // does (the offscreen platform activates no window when a dialog closes).
    void Activate()
    {
        form->activateWindow();
        (void)QTest::qWaitForWindowActive(form);
        grid->setFocus();
    }

    bool WaitRead(int files)
    {
        return PumpUntil([&] { return browser->Tree().FileCount() == files && !browser->Opening().IsReading(); });
    }
    // The start every session makes: the folder read, then picked in the tree.
    bool ReadAndShow(const QString& folder, int files) { return WaitRead(files) && ShowFolder(folder, files); }
    // Clicks the node of `folder` in the folder tree, as the user picks what the table shows.
    bool ShowFolder(const QString& folder, int rows)
    {
        TTreeNode* node = nullptr;
        std::function<void(TTreeNode*)> find = [&](TTreeNode* n) {
            for (int i = 0; i < n->ChildCount() && !node; ++i) {
                TTreeNode* c = n->Child(i);
                if (c->Text == folder || c->Text.endsWith("/" + folder)) node = c;
                else find(c);
            }
        };
        find(browser->Tree().RootNode());
        if (!node) return false;
        QTreeView* view = form->Panes.JvTreeView1;
        const QModelIndex index = browser->Model()->IndexOf(node);
        view->scrollTo(index);
        const QRect r = view->visualRect(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
        // The table shows the folder when it holds `rows` files of it: the row
        // count alone would pass at once for one file, as an empty table keeps
        // one blank row below its header.
        const auto under = [node](const TTreeNode* n) {
            while (n && n != node) n = n->Parent();
            return n != nullptr;
        };
        return PumpUntil([&] {
            if (grid->RowCount() != rows + 1) return false;
            for (int row = 1; row <= rows; ++row)
                if (!under(table->RowNode(row))) return false;
            return true;
        });
    }

    int Col(const char* key) const { return table->ColumnOfKey(QString::fromLatin1(key)); }
    TTagList& M(int row) const { return *table->GetRowTagList(row); }
    // The row of the file named `name`.
    int Row(const QString& name) const
    {
        for (int r = 1; r < grid->RowCount(); ++r)
            if (table->RowNode(r) && table->RowNode(r)->Text == name) return r;
        return -1;
    }
    // The shown texts of a column, rows 1.. joined by "|".
    QString Column(const char* key)
    {
        QStringList s;
        for (int r = 1; r < grid->RowCount(); ++r) s << table->GetCellText(Col(key), r);
        return s.join('|');
    }

    void Mouse(QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget* vp = grid->viewport();
        QMouseEvent e(type, QPointF(pos), QPointF(vp->mapToGlobal(pos)), button, buttons, mods);
        QApplication::sendEvent(vp, &e);
        QApplication::processEvents();
    }
    QPoint Cell(int col, int row) const { return grid->CellRect(col, row).center(); }
    void Click(int col, int row, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        Mouse(QEvent::MouseButtonPress, Cell(col, row), Qt::LeftButton, Qt::LeftButton, mods);
        Mouse(QEvent::MouseButtonRelease, Cell(col, row), Qt::LeftButton, Qt::NoButton, mods);
    }
    // A drag with the left button from one cell to another.
    void Drag(int col, int row, int toCol, int toRow)
    {
        Mouse(QEvent::MouseButtonPress, Cell(col, row), Qt::LeftButton, Qt::LeftButton);
        Mouse(QEvent::MouseMove, (Cell(col, row) + Cell(toCol, toRow)) / 2, Qt::NoButton, Qt::LeftButton);
        Mouse(QEvent::MouseMove, Cell(toCol, toRow), Qt::NoButton, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, Cell(toCol, toRow), Qt::LeftButton, Qt::NoButton);
    }
    // A key on the widget with the focus, as the keyboard sends it (shortcuts included).
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget* w = QApplication::focusWidget() ? QApplication::focusWidget() : grid;
        QTest::keyClick(w, key, mods);
        QApplication::processEvents();
    }
    // Types a text a key at a time; characters beyond ASCII come as the text
    // of a key the keyboard has no code for, as an input method sends them.
    void Type(const QString& text)
    {
        for (QChar c : text) {
            QWidget* w = QApplication::focusWidget() ? QApplication::focusWidget() : grid;
            if (c.unicode() < 128) {
                QTest::keyClicks(w, QString(c));
            } else {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
                QApplication::sendEvent(w, &press);
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
                QApplication::sendEvent(w, &release);
            }
            QApplication::processEvents();
        }
    }
    // The items of filter list `box` (0 to 2).
    QStringList FilterItems(int box) const
    {
        QStringList out;
        QListWidget* list = form->Panes.ListBoxFilter[box];
        for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
        return out;
    }
    bool SaveDone() { return PumpUntil([&] { return form->Workers.SaveThread == nullptr; }); }
    // Waits until nothing the window started is in flight: no save running,
    // no file of the table being written, every saved file read again and its
    // row shown anew, no folder being read. What a test checks after a save,
    // rather than a fixed pause that a loaded machine outlasts.
    bool Settled()
    {
        return PumpUntil([&] {
            if (form->Workers.SaveThread || TSaveCommands::Of(*form)->RereadsPending() > 0 ||
                browser->Opening().IsReading())
                return false;
            for (int row = 1; row < grid->RowCount(); ++row)
                if (table->GetRowTagList(row) && M(row).IsBeingWritten()) return false;
            return true;
        });
    }
};

// A click on the sort mark at the right end of a header cell.
inline void ClickSortMark(E2eWindow& w, int col)
{
    const QRect r = w.grid->CellRect(col, 0);
    const QPoint p(r.right() - 5, r.center().y());
    w.Mouse(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    w.Mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
}

// Clicks an item of a filter list, scrolled into view first.
inline void ClickFilterRow(QListWidget* list, int row)
{
    list->scrollToItem(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

// The filter list that holds an item `text` (null when none does).
inline QListWidget* FilterListWith(E2eWindow& w, const QString& text)
{
    for (QListWidget* list : w.form->Panes.ListBoxFilter)
        if (!list->findItems(text, Qt::MatchExactly).isEmpty()) return list;
    return nullptr;
}

// Runs a conversion command; `inside` runs in the shown dialog, which the
// user then closes with `button`. True when the dialog came up and closed.
inline bool WithConvertDialog(E2eWindow& w, const char* action, const std::function<void(TConvertDlg&)>& inside,
                              QPushButton* TConvertDlg::*button = &TConvertDlg::JvFooterBtnAll)
{
    TConvertDlg* d = TConvertDlg::Of(*w.form);
    const bool shown = WhenShown(d, [&] { w.form->Action(action)->trigger(); }, [&] {
        inside(*d);
        QTest::mouseClick(d->*button, Qt::LeftButton);
    });
    // The window active again, the table focused, before the next key.
    PumpUntil([&] {
        w.form->activateWindow();
        return QApplication::activeWindow() == w.form;
    }, 10000);
    w.Activate();
    return shown && !d->isVisible();
}

// A click on a radio button's mark, where a user clicks it.
// Drops a file or folder on the table the way a file manager does.
inline void DropOnTable(E2eWindow& w, const QString& path)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QWidget* target = w.grid->viewport();
    while (target && !target->acceptDrops()) target = target->parentWidget();
    ASSERT_NE(target, nullptr);
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    QApplication::processEvents();
}

inline void ClickRadio(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2)); }

// Replaces the text of a line edit as a user does: focus, select all, Delete, type.
inline void Retype(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}
// The same for the text of an editable combo box.
inline void Retype(QComboBox* box, const QString& text) { Retype(box->lineEdit(), text); }

// The value of a tag as mutagen reads it ("-" when missing), lists joined by "|".
inline QString Mutagen(const QString& path, const QString& key)
{
    const ProcessResult r = RunPython(
        "import mutagen,sys\n"
        "f=mutagen.File(sys.argv[1])\n"
        "k=sys.argv[2]\n"
        "v=f.tags[k] if f.tags is not None and k in f.tags else None\n"
        "if v is None: print('-')\n"
        "elif hasattr(v,'text'): print('|'.join(str(x) for x in v.text))\n"
        "elif isinstance(v,list): print('|'.join(str(x) for x in v))\n"
        "else: print(v)\n",
        {path, key});
    return QString::fromUtf8(r.out).trimmed();
}

#pragma once
// A main window with made-up files in the tag table and the conversion dialog:
// runs a conversion command while a script fills the dialog and presses a
// footer button, as a user would.
#include "controls/vkstrgrid.h"
#include "ui/convert/convertdlg.h"
#include "ui/convert/radiogroup.h"
#include "ui/edit/editenv.h"

#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <functional>

struct ConvertEnv : EditEnv {
    TConvertDlg* dlg = nullptr;

    ConvertEnv() { dlg = TConvertDlg::Of(*form); }

    // A file in `folder` ("/music/Artist/Album") with its name, extension and tags.
    TTreeNode* AddTrack(const QString& folder, const QString& name, const QStringList& values)
    {
        QStringList all = values;
        all << "File_Ext=.mp3";
        TTreeNode* node = AddFile(name + ".mp3", all, 0x0401);
        TTagList* m = node->Data();
        m->FileName = folder + "/" + name + ".mp3";
        m->SetValues("File_Dir", folder + "/");
        return node;
    }

    // Runs an action; `script` runs in the open dialog, then `button` is clicked.
    void RunWith(const char* action, const std::function<void(TConvertDlg&)>& script, QPushButton* TConvertDlg::*button)
    {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            ran = true;
            if (script) script(*dlg);
            (dlg->*button)->click();
        });
        Run(action);
        EXPECT_TRUE(ran);
        EXPECT_FALSE(dlg->isVisible());
    }

    static void Mouse(TVkStrGrid& g, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons)
    {
        QWidget* vp = g.viewport();
        const Qt::MouseButton b = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent ev(type, QPointF(pos), QPointF(vp->mapToGlobal(pos)), b, buttons, Qt::NoModifier);
        QApplication::sendEvent(vp, &ev);
    }
    static void ClickCell(TVkStrGrid& g, int col, int row)
    {
        const QPoint p = g.CellRect(col, row).center();
        Mouse(g, QEvent::MouseButtonPress, p, Qt::LeftButton);
        Mouse(g, QEvent::MouseButtonRelease, p, Qt::NoButton);
    }

    int UndoItems() const { return int(editing->UndoRedo().UndoList().size()); }
};

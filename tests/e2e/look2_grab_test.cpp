// Pictures of the whole program for a person to look at (only with ORV_GRAB
// set: a path prefix for the PNG files): the window empty and over a folder of
// files with long Japanese values, with every panel open, its menus, its
// dialogs and its message boxes, at the window size ORV_GRAB_SIZE gives
// ("1366x768" by default) and, with ORV_GRAB_DARK set, in a dark palette. Run
// it under QT_SCALE_FACTOR or an offscreen screen of another size to see those.
#include "look2env.h"

#include "controls/messagebox.h"
#include "controls/vktabcontrol.h"
#include "ui/main/qttranslations.h"
#include "ui/options/optiondlg.h"

#include <QAbstractButton>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QComboBox>
#include <QPalette>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>

namespace {

QString prefix() { return qEnvironmentVariable("ORV_GRAB"); }

QSize windowSize()
{
    const QStringList wh = qEnvironmentVariable("ORV_GRAB_SIZE", QStringLiteral("1366x768")).split('x');
    return {wh.value(0).toInt(), wh.value(1).toInt()};
}

void darkenIfAsked()
{
    InstallQtTranslations();   // as the program does at its start
    if (qEnvironmentVariableIsEmpty("ORV_GRAB_DARK")) return;
    QPalette p;
    p.setColor(QPalette::Window, QColor(45, 45, 48));
    p.setColor(QPalette::WindowText, QColor(230, 230, 230));
    p.setColor(QPalette::Base, QColor(30, 30, 30));
    p.setColor(QPalette::AlternateBase, QColor(50, 50, 55));
    p.setColor(QPalette::Text, QColor(230, 230, 230));
    p.setColor(QPalette::Button, QColor(55, 55, 60));
    p.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, QColor(60, 60, 60));
    p.setColor(QPalette::ToolTipText, QColor(230, 230, 230));
    p.setColor(QPalette::Light, QColor(80, 80, 85));
    p.setColor(QPalette::Midlight, QColor(70, 70, 75));
    p.setColor(QPalette::Mid, QColor(40, 40, 40));
    p.setColor(QPalette::Dark, QColor(25, 25, 25));
    p.setColor(QPalette::Shadow, Qt::black);
    QApplication::setPalette(p);
}

// Prints what looks cut or unreachable in `top`: visible labels and buttons
// narrower or lower than their text needs, labels whose mnemonic has no
// buddy, and mnemonic letters used twice among visible controls.
void audit(QWidget* top, const QString& name)
{
    QMap<QChar, QStringList> mnemonics;
    for (QWidget* w : top->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(top) || w->width() <= 0) continue;
        QString text;
        if (auto* l = qobject_cast<QLabel*>(w)) {
            text = l->text();
            if (!l->wordWrap() && l->pixmap().isNull() &&
                (l->sizeHint().width() > l->width() + 1 || l->sizeHint().height() > l->height() + 1))
                qDebug().noquote() << "AUDIT" << name << "label cut" << text << l->size() << l->sizeHint();
            if (text.contains('&') && !l->buddy() && l->textFormat() != Qt::RichText)
                qDebug().noquote() << "AUDIT" << name << "label mnemonic without buddy" << text;
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            text = b->text();
            if (!text.isEmpty() && (b->sizeHint().width() > b->width() + 1 || b->sizeHint().height() > b->height() + 1))
                qDebug().noquote() << "AUDIT" << name << "button cut" << text << b->size() << b->sizeHint();
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            text = g->title();
            if (g->minimumSizeHint().width() > g->width() + 1 || g->minimumSizeHint().height() > g->height() + 1)
                qDebug().noquote() << "AUDIT" << name << "group squeezed" << text << g->size() << g->minimumSizeHint();
        }
        const int amp = text.indexOf('&');
        if (amp >= 0 && amp + 1 < text.size() && text[amp + 1] != '&')
            mnemonics[text[amp + 1].toUpper()] << text;
    }
    // The tab order: each focusable control after the last, with where it
    // stands; a step back up and to the left is worth a look.
    QWidget* focus = QApplication::focusWidget();
    qDebug().noquote() << "AUDIT" << name << "focus at open"
                       << (focus && top->isAncestorOf(focus) ? focus->metaObject()->className() + QString(" ") +
                                                                   focus->objectName()
                                                             : QString("(none)"));
    QWidget* w = top;
    QPoint last(-1, -1);
    for (int guard = 0; guard < 400; ++guard) {
        w = w->nextInFocusChain();
        if (w == top) break;
        if (!w->isVisibleTo(top) || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus)) continue;
        const QPoint at = w->mapTo(top, QPoint(0, 0));
        QString text;
        if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text();
        if (last.y() >= 0 && at.y() < last.y() - 40 && at.x() < last.x() - 40)
            qDebug().noquote() << "AUDIT" << name << "tab jumps back to" << w->metaObject()->className()
                               << w->objectName() << text << at << "from" << last;
        last = at;
    }
    for (auto it = mnemonics.cbegin(); it != mnemonics.cend(); ++it)
        if (it.value().size() > 1) qDebug().noquote() << "AUDIT" << name << "mnemonic twice" << it.value().join(" | ");
}

void settle(int ms = 250) { PumpUntil([] { return false; }, ms); }

// Grabs what `open` shows: the modal dialog (or any other new dialog) it
// opens, saved as `name`, then closed; the window when nothing opened.
void grabDialogOf(TFormMain& form, const QString& name, const std::function<void()>& open,
                  const std::function<void(QDialog&)>& more = {})
{
    bool grabbed = false;
    QTimer poll;
    poll.setInterval(30);
    const auto look = [&] {
        QWidget* modal = QApplication::activeModalWidget();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (!modal && top != &form && top->isVisible() && qobject_cast<QDialog*>(top)) modal = top;
        if (!modal || grabbed) return;
        grabbed = true;
        settle(200);
        modal->grab().save(prefix() + name + ".png");
        audit(modal, name);
        qDebug() << name << modal->metaObject()->className() << modal->size() << "min" << modal->minimumSize()
                 << "hint" << modal->sizeHint();
        if (auto* d = qobject_cast<QDialog*>(modal)) {
            if (more) more(*d);
            d->reject();
        } else {
            modal->close();
        }
    };
    QObject::connect(&poll, &QTimer::timeout, look);
    poll.start();
    open();
    poll.stop();
    // A modeless dialog is still open here.
    if (!grabbed) {
        settle(200);
        look();
    }
    if (!grabbed) {
        settle(200);
        form.grab().save(prefix() + name + "_window.png");
    }
}

void grabMenus(TFormMain& form, const QString& tag)
{
    for (auto it = form.Menus.Menus.cbegin(); it != form.Menus.Menus.cend(); ++it) {
        QMenu* menu = it.value();
        Q_EMIT menu->aboutToShow();
        menu->popup(form.mapToGlobal(QPoint(40, 40)));
        settle(80);
        menu->grab().save(prefix() + "menu_" + tag + it.key() + ".png");
        menu->hide();
    }
}

} // namespace

TEST(Look2Grab, TheEmptyWindow)
{
    if (prefix().isEmpty()) GTEST_SKIP();
    darkenIfAsked();
    FormMainEnv env;
    env.Answer(mrCancel);
    TFormMain& form = env.Create();
    form.resize(windowSize());
    settle(400);
    form.grab().save(prefix() + "main_empty.png");
    qDebug() << "window" << form.size() << "min" << form.minimumSizeHint();
    grabMenus(form, "empty_");
}

TEST(Look2Grab, TheWindowOverJapaneseFiles)
{
    if (prefix().isEmpty()) GTEST_SKIP();
    darkenIfAsked();
    JapaneseFolder music;
    FormMainEnv env;
    env.Answer(mrCancel);
    E2eWindow w(env, {music.root});
    w.form->resize(windowSize());
    ASSERT_TRUE(w.ReadAndShow(music.root, music.names.size()));
    w.Click(w.Col("TIT2"), 1);
    settle(400);
    w.form->grab().save(prefix() + "main_files.png");
    // Japanese in the one-line places: a tab caption, the search box.
    w.form->Panes.VkTabControl1->setTabText(0, QStringLiteral("日本語のタブ名"));
    w.form->Panes.JvComboBoxIncSearch->setEditText(QStringLiteral("夜明けぎゅっと"));
    settle(300);
    QWidget* tabs = w.form->Panes.VkTabControl1;
    tabs->grab(QRect(0, 0, 300, tabs->height())).scaled(QSize(300, tabs->height()) * 3).save(prefix() + "main_tabs.png");
    QWidget* search = w.form->Panes.PanelIncSearch;
    search->grab().scaled(search->size() * 3).save(prefix() + "main_search.png");
    QWidget* status = w.form->Panes.StatusBar1;
    status->grab().scaled(status->size() * 2).save(prefix() + "main_status.png");
    w.form->Panes.JvComboBoxIncSearch->setEditText(QString());
    for (const char* a : {"ActionShowPicture", "ActionShowInfo"})
        if (!w.form->Action(a)->isChecked()) w.form->Action(a)->trigger();
    w.form->Action("ActionShowDetail")->trigger();
    settle(500);
    w.form->grab().save(prefix() + "main_panels.png");
    audit(w.form, "main_panels");
    w.Activate();
    w.Click(w.Col("TIT2"), 2);
    w.form->Action("ActionEditCell")->trigger();
    settle(300);
    w.form->grab().save(prefix() + "main_editor.png");
    w.Key(Qt::Key_Escape);
    w.Click(w.Col("COMM"), 2);
    w.form->Action("ActionEditCell")->trigger();
    settle(300);
    w.form->grab().save(prefix() + "main_editor_memo.png");
    w.Key(Qt::Key_Escape);
    grabMenus(*w.form, "");

    for (const char* action :
         {"ActionOption", "ActionShotCut", "ActionTagMap", "ActionTagSelect", "ActionFromFilename", "ActionToFilename",
          "ActionToDirName", "ActionUserConvert", "ActionID3v2Conv", "ActionAbout", "ActionToolbarCustomize",
          "ActionFind", "ActionReplace", "ActionPicModify"}) {
        grabDialogOf(*w.form, QStringLiteral("dlg_") + QLatin1String(action), [&] { w.form->Action(action)->trigger(); },
                     [&](QDialog& d) {
                         auto* options = qobject_cast<TOptionDlg*>(&d);
                         if (!options) return;
                         for (int page = 0; page < kOptionPageCount; ++page) {
                             options->SetActivePage(page);
                             settle(60);
                             d.grab().save(prefix() + QStringLiteral("dlg_options_%1.png").arg(page, 2, 10, QChar('0')));
                             audit(&d, QStringLiteral("options_%1").arg(page));
                         }
                     });
        w.Activate();
    }

    // Real message boxes: the unsaved-files question with long names, an error.
    InstallMessageBoxHandler();
    grabDialogOf(*w.form, "msg_question", [&] {
        QStringList names;
        for (const QString& n : music.names) names << music.Path(n);
        MessageDlg(names.join('\n') + "\n以上のファイルが変更されています。保存しますか?", mtConfirmation, mbYesNoCancel);
    });
    grabDialogOf(*w.form, "msg_error",
                 [&] { MessageDlg("ファイルの保存に失敗しました。\n" + music.Path(music.names[0]), mtError, mbOK); });
}

#include "optionsenv.h"
#include "ui/main/actiontable.h"
#include "ui/options/actionshortcuts.h"
#include "ui/options/shortcuteditdlg.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>

namespace {

QString jp(const char16_t* s) { return QString::fromUtf16(s); }

// The main window's actions with their shortcuts as the program starts them,
// and the editor over them; message boxes answered with `Answer`.
struct ShortCutEnv {
    explicit ShortCutEnv(const QStringList& iniLines = {})
    {
        FillIni(Ini, iniLines);
        FPrevious = SetMessageHandler([this](const TMessageRequest& r) {
            Asked.append(r.text);
            return Answer;
        });
        StartActionShortCuts(Ini, Actions.All());
        Dlg = std::make_unique<TShortCutEditDlg>(Actions.All(), [this]() -> TMemIniFile& { return Ini; });
        Dlg->show();
        Dlg->activateWindow();
        QApplication::setActiveWindow(Dlg.get());
        QApplication::processEvents();
    }
    ~ShortCutEnv()
    {
        Dlg.reset();
        SetMessageHandler(FPrevious);
    }
    QAction* A(const char* name) const { return Actions.Action(QLatin1String(name)); }
    // Shows every action and selects the row of one.
    QTreeWidgetItem* Select(const char* name)
    {
        Dlg->ListBoxCategory->setCurrentRow(Dlg->ListBoxCategory->count() - 1);
        const QString caption = A(name)->text();
        for (int i = 0; i < Dlg->ListView1->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = Dlg->ListView1->topLevelItem(i);
            if (item->text(0) != caption) continue;
            Dlg->ListView1->setCurrentItem(item);
            return item;
        }
        return nullptr;
    }
    // Types a key's text into the box and presses Enter.
    void Enter(const QString& text)
    {
        Dlg->ComboBox1->setFocus();
        Dlg->ComboBox1->lineEdit()->selectAll();
        Type(Dlg->ComboBox1, text);
        Key(Dlg->ComboBox1, Qt::Key_Return);
    }
    bool Offered(const QString& text) const { return Dlg->ComboBox1->findText(text, Qt::MatchFixedString) >= 0; }
    QString Stored(const char* name) const { return Ini.ReadString(kSectionShortCut, QLatin1String(name), "<none>"); }

    QObject Owner;
    TMainActions Actions{&Owner};
    TMemIniFile Ini{QStringLiteral("/nonexistent/shortcuts.ini")};
    std::unique_ptr<TShortCutEditDlg> Dlg;
    QStringList Asked;
    int Answer = mrOk;

private:
    TMessageHandler FPrevious;
};

} // namespace

TEST(ShortCutEditor, CategoriesAndRows)
{
    ShortCutEnv e;
    QListWidget* cats = e.Dlg->ListBoxCategory;
    EXPECT_EQ(cats->item(0)->text(), jp(u"[ファイル]"));
    EXPECT_EQ(cats->item(cats->count() - 1)->text(), jp(u"(すべてのアクション)"));
    EXPECT_EQ(e.Dlg->CategoryActions(cats->count() - 1), e.Actions.All());
    EXPECT_EQ(cats->currentRow(), 0);   // the first show opens the first category
    QTreeWidgetItem* save = e.Select("ActionSave");
    ASSERT_TRUE(save);
    EXPECT_EQ(save->text(1), "Ctrl+S");
    EXPECT_TRUE(e.Dlg->ComboBox1->isEnabled());
    EXPECT_EQ(e.Dlg->ComboBox1->currentText(), "Ctrl+S");
    e.Select("ActionOpenFolder");
    EXPECT_EQ(e.Dlg->ComboBox1->currentText(), jp(u"(なし)"));
    // Keys in use, primary or secondary, are not offered.
    EXPECT_FALSE(e.Offered("Ctrl+S"));
    EXPECT_FALSE(e.Offered("Ctrl+H"));
    EXPECT_TRUE(e.Offered("Ctrl+B"));
}

TEST(ShortCutEditor, AKeyTypedForAnotherCommandGoesToBothAndTheFirstAnswersIt)
{
    ShortCutEnv e;
    QTreeWidgetItem* find = e.Select("ActionFind");
    e.Enter("ctrl+s");
    EXPECT_EQ(find->text(1), "Ctrl+S");
    EXPECT_EQ(ActionShortCut(e.A("ActionFind")), 16467);
    EXPECT_EQ(ActionShortCut(e.A("ActionSave")), 16467);
    EXPECT_EQ(e.A("ActionSave")->shortcut(), QKeySequence("Ctrl+S"));
    EXPECT_TRUE(e.A("ActionFind")->shortcuts().isEmpty());   // the earlier command answers the key
    EXPECT_TRUE(e.Offered("Ctrl+F"));
    EXPECT_TRUE(e.Dlg->isVisible());   // Enter commits, it does not close

    // A word that names no key changes nothing and stays in the box.
    e.Enter("Hello");
    EXPECT_EQ(find->text(1), "Ctrl+S");
    EXPECT_EQ(e.Dlg->ComboBox1->currentText(), "Hello");

    // "(なし)" takes the key away, and it is offered again.
    QTreeWidgetItem* save = e.Select("ActionSave");
    e.Dlg->ComboBox1->setEditText(jp(u"(なし)"));
    e.Dlg->ListView1->setFocus();   // leaving the box commits
    QApplication::processEvents();
    EXPECT_EQ(save->text(1), "");
    EXPECT_EQ(ActionShortCut(e.A("ActionSave")), 0);
    EXPECT_TRUE(e.A("ActionSave")->shortcuts().isEmpty());
    EXPECT_EQ(e.A("ActionFind")->shortcut(), QKeySequence("Ctrl+S"));
    EXPECT_FALSE(e.Offered("Ctrl+S"));   // still Find's

    e.Dlg->JvFooterBtnAll->click();
    EXPECT_FALSE(e.Dlg->isVisible());
    EXPECT_EQ(e.Stored("ActionSave"), "0");
    EXPECT_EQ(e.Stored("ActionFind"), "16467");
    EXPECT_EQ(e.Stored("ActionRedo"), "16473");
}

TEST(ShortCutEditor, CancelGoesBackToTheStoredKeysAndTheCloseBoxKeepsTheChanges)
{
    ShortCutEnv e({"[ShortCut]", "ActionFind=16459"});   // Ctrl+K
    ASSERT_EQ(e.A("ActionFind")->shortcut(), QKeySequence("Ctrl+K"));
    e.Select("ActionFind");
    e.Enter("F9");
    e.Select("ActionSave");
    e.Enter("F10");
    ASSERT_EQ(ActionShortCut(e.A("ActionSave")), 0x79);
    e.Dlg->JvFooterBtnCancel->click();
    EXPECT_EQ(ActionShortCut(e.A("ActionFind")), 16459);
    // A command the file holds no key for goes back to its built-in key.
    EXPECT_EQ(ActionShortCut(e.A("ActionSave")), 16467);
    EXPECT_EQ(e.A("ActionSave")->shortcut(), QKeySequence("Ctrl+S"));

    e.Dlg->show();
    QApplication::processEvents();
    e.Select("ActionFind");
    e.Enter("F9");
    e.Dlg->close();
    EXPECT_EQ(ActionShortCut(e.A("ActionFind")), 0x78);
    EXPECT_EQ(e.Stored("ActionFind"), "16459");
}

TEST(ShortCutEditor, ResetBringsBackTheBuiltInKeysWhenConfirmed)
{
    ShortCutEnv e({"[ShortCut]", "ActionFind=16459", "ActionSave=0"});
    e.Answer = mrCancel;
    e.Dlg->JvFooterBtnSelected->click();
    ASSERT_EQ(e.Asked.size(), 1);
    EXPECT_EQ(e.Asked[0], jp(u"ショートカットの定義を初期状態に戻しますか？\n（これまでの変更は破棄されます）"));
    EXPECT_EQ(ActionShortCut(e.A("ActionFind")), 16459);

    e.Answer = mrOk;
    QTreeWidgetItem* save = e.Select("ActionSave");
    EXPECT_EQ(save->text(1), "");
    e.Dlg->JvFooterBtnSelected->click();
    EXPECT_EQ(ActionShortCut(e.A("ActionFind")), 16454);
    EXPECT_EQ(ActionShortCut(e.A("ActionSave")), 16467);
    // The rows show the keys again.
    bool shown = false;
    for (int i = 0; i < e.Dlg->ListView1->topLevelItemCount(); ++i)
        if (e.Dlg->ListView1->topLevelItem(i)->text(0) == e.A("ActionSave")->text())
            shown = e.Dlg->ListView1->topLevelItem(i)->text(1) == "Ctrl+S";
    EXPECT_TRUE(shown);
    EXPECT_EQ(e.Stored("ActionSave"), "0");   // nothing stored yet
    e.Dlg->JvFooterBtnAll->click();
    EXPECT_EQ(e.Stored("ActionSave"), "16467");
    EXPECT_EQ(e.Stored("ActionFind"), "16454");
}

TEST(ShortCutStart, StoredKeysAreAppliedAndTheSectionsReadBack)
{
    QObject owner;
    TMainActions actions(&owner);
    TMemIniFile ini(QStringLiteral("/nonexistent/shortcuts.ini"));
    FillIni(ini, {"[Infomation]", "Version=1.3.2", "[ShortCut]", "ActionSave=0", "ActionFind=16459",
                  "ActionTabMoveLeft=32805", "ActionFill=16424", "ActionRedo=16474"});
    StartActionShortCuts(ini, actions.All());
    const auto keys = [&actions](const char* name) { return actions.Action(QLatin1String(name))->shortcuts(); };
    EXPECT_TRUE(keys("ActionSave").isEmpty());
    EXPECT_EQ(keys("ActionFind"), QList<QKeySequence>{QKeySequence("Ctrl+K")});
    EXPECT_EQ(keys("ActionTabMoveLeft"), QList<QKeySequence>{QKeySequence("Shift+Ctrl+Left")});   // carried over
    EXPECT_TRUE(keys("ActionFill").isEmpty());   // Ctrl+Down is the table's own
    // Ctrl+Z for Redo as well: Undo comes first and keeps it; Redo keeps its secondary key.
    EXPECT_EQ(keys("ActionUndo"), QList<QKeySequence>{QKeySequence("Ctrl+Z")});
    EXPECT_EQ(keys("ActionRedo"), QList<QKeySequence>{QKeySequence("Shift+Ctrl+Z")});
    // The built-in set is kept while the program runs.
    EXPECT_EQ(ini.ReadInteger(kSectionShortCutOriginal, "ActionSave", -1), 16467);
    EXPECT_EQ(ini.ReadInteger(kSectionShortCutOriginal, "ActionOpenFolder", -1), 0);

    StoreActionShortCuts(ini, actions.All());
    EXPECT_FALSE(ini.SectionExists(kSectionShortCutOriginal));
    TStringList names;
    ini.ReadSection(kSectionShortCut, names);
    EXPECT_EQ(names.Count(), actions.All().size());
    EXPECT_EQ(ini.ReadInteger(kSectionShortCut, "ActionTabMoveLeft", -1), 24613);
    EXPECT_EQ(ini.ReadInteger(kSectionShortCut, "ActionCopy", -1), 16451);
}

TEST(ShortCutEditor, EveryCommandNameShowsWhole)
{
    ShortCutEnv e;
    QTreeWidget* list = e.Dlg->ListView1;
    e.Dlg->ListBoxCategory->setCurrentRow(e.Dlg->ListBoxCategory->count() - 1);
    QApplication::processEvents();
    // The rows' own measure: the widest icon and name of the column.
    const int needed = static_cast<QAbstractItemView*>(list)->sizeHintForColumn(0);
    EXPECT_GE(list->columnWidth(0), needed);
    EXPECT_LE(e.Dlg->width(), e.Dlg->screen()->availableGeometry().width());
    for (int i = 0; i < list->topLevelItemCount(); ++i) EXPECT_TRUE(list->topLevelItem(i)->toolTip(0).isEmpty());
    // The key column and the list are not squeezed for it.
    EXPECT_EQ(list->columnWidth(0) + list->columnWidth(1) <= list->viewport()->width(), true);
}

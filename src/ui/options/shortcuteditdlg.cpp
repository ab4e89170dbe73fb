/*
 * Builds the shortcut editor's widgets in code and keeps the combo box in step with the selected
 * command. Showing the dialog recomputes the keys no command uses and fills the list for the
 * current category. Picking a command copies its key into the combo box. Enter, or leaving the
 * box, commits the key through ComboBox1Exit, which changes the action at once and recomputes the
 * free keys. OK commits and writes all keys. Cancel and Esc go through reject, which reads the
 * stored keys back, and the reset button reads the original section.
 */
#include "ui/options/shortcuteditdlg.h"

#include "common/messagedialogs.h"
#include "platform/memini.h"
#include "settings/shortcutstore.h"
#include "ui/main/actiontable.h"
#include "ui/options/actionshortcuts.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString jp(const char16_t* s) { return QString::fromUtf16(s); }

const QString kAllActions = jp(u"(すべてのアクション)");
const QString kResetPrompt = jp(u"ショートカットの定義を初期状態に戻しますか？\n（これまでの変更は破棄されます）");
constexpr int kHelpContext = 1800;

// The designed sizes were made for a font 13 pixels high.
int designed(const QWidget* w, int pixels) { return pixels * w->fontMetrics().height() / 13; }

// Each row keeps its QAction in column 0 under Qt::UserRole. A null item gives null.
QAction* actionOf(const QTreeWidgetItem* item) { return item ? item->data(0, Qt::UserRole).value<QAction*>() : nullptr; }

} // namespace

TShortCutEditDlg::TShortCutEditDlg(const QList<QAction*>& actions, std::function<TMemIniFile&()> settings,
                                   QWidget* parent)
    : QDialog(parent), FActions(actions), FSettings(std::move(settings))
{
    setObjectName(QStringLiteral("ShortCutEditDlg"));
    setWindowTitle(jp(u"ショートカットキー定義ダイアログ"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    resize(designed(this, 471), designed(this, 310));

    auto* outer = new QVBoxLayout(this);
    const int border = designed(this, 4);
    outer->setContentsMargins(border, border, border, border);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setHandleWidth(designed(this, 8));
    splitter->setChildrenCollapsible(false);

    auto* left = new QWidget(splitter);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(new QLabel(jp(u"カテゴリ"), left));
    ListBoxCategory = new QListWidget(left);
    ListBoxCategory->setObjectName(QStringLiteral("ListBoxCategory"));
    leftLayout->addWidget(ListBoxCategory, 1);
    buildCategories();

    auto* right = new QWidget(splitter);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    ListView1 = new QTreeWidget(right);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setColumnCount(2);
    ListView1->setHeaderLabels({jp(u"アクション"), jp(u"ショートカット")});
    ListView1->header()->setSectionsClickable(false);
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setColumnWidth(0, designed(this, 240));
    ListView1->setColumnWidth(1, designed(this, 80));
    rightLayout->addWidget(ListView1, 1);
    auto* keyBar = new QHBoxLayout;
    Label1 = new QLabel(jp(u"ショートカットキー"), right);
    ComboBox1 = new QComboBox(right);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    // NoInsert keeps typed text out of the list, so the list holds only the key texts the code
    // adds.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setMaxVisibleItems(32);
    ComboBox1->setMinimumContentsLength(14);
    // Stays disabled until a command is picked; ListView1Change enables it.
    ComboBox1->setEnabled(false);
    Label1->setBuddy(ComboBox1);
    keyBar->addWidget(Label1);
    keyBar->addWidget(ComboBox1, 1);
    rightLayout->addLayout(keyBar);
    splitter->addWidget(left);
    splitter->addWidget(right);
    // The category list is at least as wide as its longest category.
    const int listWidth = qMax(designed(this, 115), ListBoxCategory->sizeHintForColumn(0) + 2 * ListBoxCategory->frameWidth() +
                                                        fontMetrics().height());
    // The command column is as wide as the longest command name, unless the
    // dialog would then be wider than its screen: the column keeps what fits
    // and a name cut short shows whole in its hint (ListBoxCategoryClick).
    int longest = 0;
    // The widest name is taken over all commands, not one category, so the column keeps its width
    // when the category changes.
    for (const QAction* a : std::as_const(FActions)) longest = qMax(longest, nameWidth(a));
    const int besides = designed(this, 348) - designed(this, 240);   // the key column, scroll bar and frame
    const int rest = designed(this, 356) - designed(this, 348);      // the splitter's handle and the borders
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : this->screen();
    // With no screen known, 1024 is taken as the widest the dialog may be.
    const int widest = screen ? screen->availableGeometry().width() * 9 / 10 : 1024;
    // Worked at a 13-pixel font, where besides is 108 and rest is 8. With widest 900, listWidth
    // 115 and longest 500, the room is 900 - 115 - 8 - 108 = 669, so the column is 500. A longest
    // of 100 is raised to 240.
    const int column = qMax(designed(this, 240), qMin(longest, widest - listWidth - rest - besides));
    ListView1->setColumnWidth(0, column);
    splitter->setSizes({listWidth, column + besides});
    // The dialog's width is the sum of its parts, so the command column gets exactly the width
    // computed above.
    resize(listWidth + column + besides + rest, height());
    // Later resizing widens the command side only.
    splitter->setStretchFactor(1, 1);
    outer->addWidget(splitter, 1);

    auto* footer = new QHBoxLayout;
    JvFooterBtnHelp = new QPushButton(jp(u"ヘルプ(&H)"), this);
    JvFooterBtnSelected = new QPushButton(jp(u"初期状態に戻す"), this);
    JvFooterBtnAll = new QPushButton(QStringLiteral("&OK"), this);
    JvFooterBtnCancel = new QPushButton(jp(u"キャンセル"), this);
    // No button can become the default just by taking focus. Enter in the combo box is handled by
    // the event filter instead.
    for (QPushButton* b : {JvFooterBtnHelp, JvFooterBtnSelected, JvFooterBtnAll, JvFooterBtnCancel}) b->setAutoDefault(false);
    footer->addWidget(JvFooterBtnHelp);
    footer->addStretch(1);
    footer->addWidget(JvFooterBtnSelected);
    footer->addWidget(JvFooterBtnAll);
    footer->addWidget(JvFooterBtnCancel);
    outer->addLayout(footer);

    connect(ListBoxCategory, &QListWidget::currentRowChanged, this, [this] { ListBoxCategoryClick(); });
    connect(ListView1, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { ListView1Change(item); });
    // Key presses are caught on either widget. Focus loss is acted on only for the combo box
    // itself.
    ComboBox1->installEventFilter(this);
    ComboBox1->lineEdit()->installEventFilter(this);
    connect(JvFooterBtnAll, &QPushButton::clicked, this, [this] {
        // The key still being typed is committed and written before the dialog closes.
        ButtonOkClick();
        accept();
    });
    // Cancel goes through the overridden reject, so the stored keys are read back.
    connect(JvFooterBtnCancel, &QPushButton::clicked, this, &TShortCutEditDlg::reject);
    connect(JvFooterBtnSelected, &QPushButton::clicked, this, [this] { ButtonIniClick(); });
    const auto help = [this] {
        if (ShowHelp) ShowHelp(kHelpContext);
    };
    connect(JvFooterBtnHelp, &QPushButton::clicked, this, help);
    connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this, help);

    // The full key list is kept so RefreshFreeKeys can rebuild the choices from it each time.
    AllKeyTexts = ::AllKeyTexts();
    ComboBox1->addItems(AllKeyTexts);
}

// Groups the actions by category compared without case, in order of first appearance, so
// FCategories[i] matches row i. The last row holds every action. For example, "File", "Edit",
// "file" give two rows, and the first holds both file actions.
void TShortCutEditDlg::buildCategories()
{
    QStringList names;
    for (QAction* a : std::as_const(FActions)) {
        const QString category = TMainActions::Category(a);
        int i = 0;
        while (i < names.size() && names[i].compare(category, Qt::CaseInsensitive) != 0) ++i;
        if (i == names.size()) {
            names.append(category);
            FCategories.append(QList<QAction*>());
        }
        FCategories[i].append(a);
    }
    names.append(kAllActions);
    FCategories.append(FActions);
    ListBoxCategory->addItems(names);
}

void TShortCutEditDlg::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A spontaneous show, such as the system restoring the window, leaves the list and selection
    // alone.
    if (e->spontaneous()) return;
    RefreshFreeKeys();
    ListBoxCategoryClick();
}

void TShortCutEditDlg::RefreshFreeKeys()
{
    // The typed text is kept across the rebuild and put back afterwards.
    const QString text = ComboBox1->currentText();
    QList<TShortCut> used;
    QStringList secondary;
    // Every action's main and secondary keys are gathered so FreeKeyTexts can leave them out of
    // the choices.
    for (const QAction* a : std::as_const(FActions)) {
        used.append(ActionShortCut(a));
        secondary.append(ActionSecondaryShortCuts(a));
    }
    ComboBox1->clear();
    ComboBox1->addItems(FreeKeyTexts(AllKeyTexts, used, secondary));
    ComboBox1->setEditText(text);
}

void TShortCutEditDlg::ListBoxCategoryClick()
{
    // Rebuilding drops the selection, so the combo box is disabled until a command is picked
    // again.
    ListView1->clear();
    ComboBox1->setEnabled(false);
    if (ListBoxCategory->currentRow() < 0 && ListBoxCategory->count() > 0) {
        // Signals are blocked so that selecting the first row does not re-enter this method.
        const QSignalBlocker block(ListBoxCategory);
        ListBoxCategory->setCurrentRow(0);
    }
    const int row = ListBoxCategory->currentRow();
    if (row < 0) return;
    // value() gives an empty list for a row with no category list, so such a row shows nothing.
    for (QAction* a : FCategories.value(row)) {
        auto* item = new QTreeWidgetItem(ListView1, {a->text(), ShortCutToText(ActionShortCut(a))});
        item->setIcon(0, a->icon());
        // A hint is added only when the column is narrower than the name, which happens when the
        // constructor capped the column.
        if (nameWidth(a) > ListView1->columnWidth(0)) item->setToolTip(0, a->text());
        item->setData(0, Qt::UserRole, QVariant::fromValue(a));
    }
}

int TShortCutEditDlg::nameWidth(const QAction* action) const
{
    // What the list's rows need for the command's icon and name.
    QStyleOptionViewItem opt;
    opt.initFrom(ListView1);
    opt.font = ListView1->font();
    opt.fontMetrics = QFontMetrics(opt.font);
    // The style reports the width a row with this icon and text really takes, so the result
    // matches what is painted.
    opt.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
    const int icon = ListView1->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, ListView1);
    // An unset icon size falls back to the style's small icon size.
    opt.decorationSize = ListView1->iconSize().isValid() ? ListView1->iconSize() : QSize(icon, icon);
    opt.icon = action->icon();
    opt.text = action->text();
    return ListView1->style()->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), ListView1).width();
}

void TShortCutEditDlg::ListView1Change(QTreeWidgetItem* item)
{
    if (!item) return;
    ComboBox1->setEnabled(true);
    const QString key = item->text(1);
    // A command without a key shows kNoShortCutText, never an empty box.
    ComboBox1->setEditText(key.isEmpty() ? kNoShortCutText : key);
}

void TShortCutEditDlg::ComboBox1Exit()
{
    QTreeWidgetItem* item = ListView1->currentItem();
    // Nothing is committed unless the current row is also selected.
    if (!item || !item->isSelected()) return;
    const QString text = ComboBox1->currentText();
    const TShortCut code = TextToShortCut(text);
    // A text that names no key changes nothing; it stays as typed.
    if (code == 0 && text != kNoShortCutText) return;
    QAction* action = actionOf(item);
    // An unchanged key does no work, so Enter followed by a focus change commits only once.
    if (!action || code == ActionShortCut(action)) return;
    item->setText(1, ShortCutToText(code));
    SetActionShortCut(action, code);
    // All actions' keys are applied again. The free keys are then recomputed so the key just taken
    // leaves the choices.
    ApplyActionShortCuts(FActions);
    RefreshFreeKeys();
}

void TShortCutEditDlg::readShortCuts(const QString& section)
{
    if (!FSettings) return;
    // A command the section holds no key for gets its built-in key: the keys
    // in effect before any change are the stored ones over the built-in set.
    QList<TShortCutItem> items;
    // Built-in keys are passed in as defaults, so ReadShortCuts replaces only the commands the
    // section names.
    for (const QAction* a : std::as_const(FActions)) items.append({a->objectName(), BuiltInShortCut(a)});
    ReadShortCuts(FSettings(), section, items);
    SetShortCutItems(FActions, items);
}

void TShortCutEditDlg::ButtonOkClick()
{
    ComboBox1Exit();
    // The pending key is committed first so that it is part of what gets written.
    if (FSettings) WriteShortCuts(FSettings(), kSectionShortCut, ShortCutItemsOf(FActions));
}

void TShortCutEditDlg::ButtonCancelClick() { readShortCuts(kSectionShortCut); }

void TShortCutEditDlg::ButtonIniClick()
{
    // Declining the question leaves every key as it is.
    if (MessageDlgCentered(kResetPrompt, mtConfirmation, mbOKCancel, parentWidget(), 0) != mrOk) return;
    readShortCuts(kSectionShortCutOriginal);
    RefreshFreeKeys();
    // The list is filled again so it shows the keys just read.
    ListBoxCategoryClick();
}

void TShortCutEditDlg::reject()
{
    // QDialog's close handling also calls reject. The flag raised by closeEvent tells that path
    // apart, so only Esc and Cancel read the stored keys back.
    if (!FClosingByBox) ButtonCancelClick();
    QDialog::reject();
}

void TShortCutEditDlg::closeEvent(QCloseEvent* e)
{
    // The close box keeps the keys changed here; they are stored at the end of the run.
    FClosingByBox = true;
    // The base handler calls reject while the flag is still set.
    QDialog::closeEvent(e);
    FClosingByBox = false;
}

bool TShortCutEditDlg::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == ComboBox1 || watched == ComboBox1->lineEdit()) {
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            // Enter is consumed after the commit, so it neither closes the dialog nor reaches the
            // combo box.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                ComboBox1Exit();
                return true;
            }
        } else if (e->type() == QEvent::FocusOut && watched == ComboBox1) {
            // Opening its own list is not leaving the box, nor is the dialog
            // going away (its buttons have done their work by then).
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
            // Focus going to the combo box's own list, or lost because another window became
            // active, does not commit. A hidden dialog does not commit either.
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && isVisible())
                ComboBox1Exit();
        }
    }
    return QDialog::eventFilter(watched, e);
}

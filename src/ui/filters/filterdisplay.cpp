// How the filter lists look: items drawn in columns at their TABs, the hint
// naming the item under the mouse, and the first-letter jump list.
#include "model/filters/jumplist.h"
#include "model/frames/frametable.h"
#include "model/views/columnlayout.h"
#include "model/views/filterkeys.h"
#include "ui/filters/filterviews.h"
#include "ui/main/formmain.h"
#include "ui/main/objecttag.h"

#include "ui/edit/celledit.h"
#include "ui/table/tagtable.h"

#include <QApplication>
#include <QComboBox>
#include <QTimer>
#include <QListWidget>
#include <QPainter>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>
#include <utility>

namespace {

// Splits an item's text at TAB into equal-width columns, each elided on its own.
class TFilterItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QStringList parts = index.data().toString().split(QLatin1Char('\t'));
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        opt.text.clear();
        const QWidget* w = option.widget;
        QStyle* style = w ? w->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
        const QRect r = option.rect;
        const int n = int(parts.size());
        painter->save();
        painter->setPen(option.palette.color(option.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                                    : QPalette::Text));
        for (int i = 0; i < n; ++i) {
            const int left = r.left() + r.width() * i / n;
            const QRect col(left + 2, r.top(), r.width() / n - 2, r.height());
            painter->drawText(col, Qt::AlignLeft | Qt::AlignVCenter,
                              option.fontMetrics.elidedText(parts[i], Qt::ElideRight, col.width()));
        }
        painter->restore();
    }
    // The lists size all items alike from one of them (the last). Every list
    // begins with the Japanese "すべて" item, drawn from a fallback font
    // taller than a Latin line: items are as high as a Japanese line needs,
    // or a list of Latin values would cut its first item.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        QStyleOptionViewItem japanese = option;
        initStyleOption(&japanese, index);
        japanese.text = QStringLiteral("すべて");
        const QWidget* w = option.widget;
        const QStyle* style = w ? w->style() : QApplication::style();
        size.setHeight(std::max(size.height(), style->sizeFromContents(QStyle::CT_ItemViewItem, &japanese, QSize(), w).height()));
        return size;
    }
};

bool itemsOverflow(const QListWidget* list)
{
    const int h = list->count() > 0 ? list->sizeHintForRow(0) : 0;
    return h * list->count() > list->viewport()->height();
}

} // namespace

QString TFilterViews::ListBoxFilterHint(int box, int item) const
{
    const TFilterItems& items = FItems[size_t(box)];
    if (item < 0 || item >= items.size()) return QString();
    QString hint = QString(items[item].Text).replace(QLatin1Char('\t'), QStringLiteral(" / ")).trimmed() +
                   QStringLiteral(" (%1)").arg(items[item].Files ? items[item].Files->size() : 0);
    if (itemsOverflow(FForm.Panes.ListBoxFilter[box])) hint += QStringLiteral("\n右クリックで先頭文字の選択");
    return hint;
}

bool TFilterViews::ListBoxFilterContextPopup(int box, const QPoint& globalPos)
{
    QListWidget* list = FForm.Panes.ListBoxFilter[box];
    QListWidget* abc = FForm.Panes.ListBoxABC;
    if (!itemsOverflow(list)) {
        abc->hide();
        return false;
    }
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) texts.append(list->item(i)->text());
    const QList<TJumpEntry> entries = BuildJumpEntries(texts);
    if (entries.size() < 2) return false;
    abc->clear();
    SetTagOf(abc, box);
    for (const TJumpEntry& e : entries) {
        auto* item = new QListWidgetItem(e.Text, abc);
        item->setData(Qt::UserRole, e.Index);
        item->setTextAlignment(Qt::AlignCenter);
    }
    const int h = abc->fontMetrics().height() + 2;
    const TJumpLayout layout = JumpListLayout(int(entries.size()));
    abc->setViewMode(QListView::ListMode);
    abc->setFlow(QListView::TopToBottom);
    abc->setWrapping(true);
    abc->setGridSize(QSize(h * 3, h));
    abc->setUniformItemSizes(true);
    abc->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    abc->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int frame = abc->frameWidth() * 2;
    abc->resize(layout.Columns * h * 3 + frame, layout.Rows * h + 1 + frame);
    QWidget* parent = abc->parentWidget();
    QPoint pos = parent->mapFromGlobal(globalPos);
    if (pos.x() + abc->width() >= parent->width()) pos.rx() -= abc->width();
    abc->move(pos);
    abc->setCurrentRow(-1);
    abc->show();
    abc->raise();
    return true;
}

void TFilterViews::ListBoxABCClick()
{
    QListWidget* abc = FForm.Panes.ListBoxABC;
    QListWidgetItem* chosen = abc->currentItem();
    if (!chosen) return;
    const int box = qBound(0, TagOf(abc), 2);
    QListWidget* list = FForm.Panes.ListBoxFilter[box];
    const int index = chosen->data(Qt::UserRole).toInt();
    if (QListWidgetItem* target = list->item(index)) list->scrollToItem(target, QAbstractItemView::PositionAtTop);
    if (abc->row(chosen) == 0) {
        {
            const QSignalBlocker block(list);
            list->clearSelection();
            if (list->count() > 0) list->item(0)->setSelected(true);
        }
        ListBoxFilterClick(box);
    }
    HideJumpList();
    list->setFocus();
}

void TFilterViews::FrameTableSwapped()
{
    const auto previous = std::exchange(FKeyTable, CurrentFrameTable());
    const auto& table = FKeyTable;
    TMainPanes& p = FForm.Panes;
    if (!table || p.ComboBoxFilter[0]->count() == 0) return;   // filled when the window shows
    const QStringList items = BuildFilterKeyItems(*table);
    int rebuildFrom = -1;
    for (int k = 0; k < 3; ++k) {
        QComboBox* combo = p.ComboBoxFilter[k];
        QStringList old;
        for (int i = 0; i < combo->count(); ++i) old << combo->itemText(i);
        // The frame of the box: its row in the table the items came from.
        const auto& from = previous ? *previous : *table;
        const QString oldKey = GetFilterKeyFrameId(from, old, combo->currentIndex());
        const int row = from.RowOfFrameId(oldKey);
        const QString newKey =
            row > 0 && row <= table->RowCount() && from.RowCount() == table->RowCount() ? table->Row(row).Key : oldKey;
        {
            const QSignalBlocker block(combo);
            combo->clear();
            combo->addItems(items);
            combo->setCurrentIndex(oldKey == QLatin1String("NULL") ? -1 : IndexOfFilterKey(items, newKey));
        }
        SetFilterComboHint(k);
        if (rebuildFrom < 0 && !FBoxKey[size_t(k)].isEmpty() && filterKeyOf(k) != FBoxKey[size_t(k)]) rebuildFrom = k;
    }
    if (rebuildFrom >= 0) ListBoxFilterClick(rebuildFrom - 1);
}

void TFilterViews::HideJumpList() { FForm.Panes.ListBoxABC->hide(); }

void TFilterViews::bindFilterHeader()
{
    TMainPanes& p = FForm.Panes;
    for (int k = 0; k < 3; ++k) {
        QListWidget* list = p.ListBoxFilter[k];
        list->setItemDelegate(new TFilterItemDelegate(list));
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->setCursor(Qt::PointingHandCursor);
        list->setUniformItemSizes(true);
        list->setMouseTracking(true);
        list->setContextMenuPolicy(Qt::PreventContextMenu);
        list->viewport()->installEventFilter(this);
        list->installEventFilter(this);
        // A click (or a keyboard change of the selection) runs the cascade from this list.
        connect(list, &QListWidget::itemSelectionChanged, this, [this, k] { ListBoxFilterClick(k); });
        connect(p.ComboBoxFilter[k], &QComboBox::currentIndexChanged, this, [this, k] { ComboBoxFilterChange(k); });
        p.ComboBoxFilter[k]->setFocusPolicy(Qt::NoFocus);
        p.ComboBoxFilter[k]->setMaxVisibleItems(24);
    }
    // The jump list floats over the header and the table: a header only a few
    // rows high must not clip it.
    if (p.PanelBase && p.ListBoxABC->parentWidget() != p.PanelBase) {
        p.ListBoxABC->setParent(p.PanelBase);
        p.ListBoxABC->hide();
    }
    connect(p.ListBoxABC, &QListWidget::itemClicked, this, [this] { ListBoxABCClick(); });
    connect(p.TimerUpdateFilter, &QTimer::timeout, this, [this] { TimerUpdateFilterTimer(); });

    TMainActions& actions = *FForm.Actions;
    actions.Bind(QStringLiteral("ActionShowHeader"), [this](QObject* sender) { ActionShowHeaderExecute(sender); });
    actions.Bind(QStringLiteral("ActionRepaint"), [this](QObject* sender) { ActionRepaintExecute(sender); });
    FForm.Hooks.SetFilterComboHint = [this](int box) { SetFilterComboHint(box); };
    FForm.Hooks.ShowTableLaterDuring = [this](const std::function<void()>& work, std::function<void()> then) {
        auto show = [this, work, then = std::move(then)]() mutable {
            {
                const QScopedValueRollback later(FShowLater, true);
                work();
            }
            if (!FLaterShow->isActive()) {
                if (then) then();   // no view waits: shown already, or none to show
                return;
            }
            // A view this one replaced may have left its own to run first.
            if (std::function<void()> before = std::move(FLaterShowArgs.Then); before && then)
                FLaterShowArgs.Then = [before = std::move(before), then = std::move(then)] {
                    before();
                    then();
                };
            else
                FLaterShowArgs.Then = before ? std::move(before) : std::move(then);
        };
        // A large view's filter lists are built beside the window first.
        if (!startListsAhead(show)) show();
    };
    FKeyTable = CurrentFrameTable();
    connect(&FrameTableNotifier(), &TFrameTableNotifier::FrameTableSwapped, this, [this] { FrameTableSwapped(); });
    if (FTable) FTable->FilterKeyChanged = [this](int box) { ListBoxFilterClick(box - 1); };
    // Undo of the filter header: the state before a new file list, put back by a step.
    if (TCellEditing* editing = TCellEditing::Of(FForm)) {
        editing->ApplyHeaderState = [this](const QList<int>& state) { ApplyHeaderState(state); };
        if (FTable)
            FTable->PushHeaderUndo = [this, editing] {
                if (HeaderSetting.HeaderValid && !HeaderSetting.State.isEmpty())
                    editing->UndoRedo().PushStructural(TUndoTarget::Header, QString(), HeaderSetting.State, 0);
            };
    }
}

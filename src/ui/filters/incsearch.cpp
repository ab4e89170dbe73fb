// The incremental search box: every change of the text, the and/or choice or
// the scope starts a background search over the files shown before the search
// (or, when the text only narrows the previous one, over the files it left).
#include "common/recentlist.h"
#include "controls/vkstrgrid.h"
#include "model/filters/filterthreads.h"
#include "model/filters/searchwords.h"
#include "ui/filters/filterviews.h"
#include "ui/main/formmain.h"
#include "ui/main/objecttag.h"
#include "ui/table/tagtable.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

namespace {
constexpr int kSearchHistoryMax = 32;
}

bool TFilterViews::SearchWorkerRunning() const { return FSearchThread && FSearchThread->isRunning(); }

void TFilterViews::JvComboBoxIncSearchChange(QObject* sender)
{
    TMainPanes& p = FForm.Panes;
    TSearchSortState& s = FForm.SearchSort;
    if (sender == p.ComboBoxKeys || (sender == p.ComboBoxAndOr && p.ComboBoxAndOr->currentIndex() == 1)) {
        s.IncSearchText.clear();
        s.IncSearchWordCount = 0;
    }
    QComboBox* box = p.JvComboBoxIncSearch;
    const QLineEdit* edit = box->lineEdit();
    const int selStart = edit && edit->hasSelectedText() ? int(edit->selectionStart()) : 0;
    const int selLength = edit && edit->hasSelectedText() ? int(edit->selectedText().size()) : 0;
    const QString text = NormalizeSearchText(box->currentText(), selStart, selLength);

    if (text.isEmpty()) {
        // Shown at once; a running search is stopped and can no longer report.
        if (FSearchThread) FSearchThread->Terminate();
        showFiles(FForm.Files.IncSearchBase, true, true);
        s.IncSearchText.clear();
        s.IncSearchWordCount = 0;
        return;
    }
    if (text == s.IncSearchText && sender != p.ComboBoxAndOr) return;
    if (FSearchThread) FSearchThread->Terminate();

    const bool allWords = p.ComboBoxAndOr->currentIndex() == 0;
    const QStringList words = SearchWords(text);
    const bool narrow = SearchNarrows(text, int(words.size()), s.IncSearchText, s.IncSearchWordCount, allWords);
    const QList<TTreeNode*>& start = narrow ? FForm.Files.ShownFiles : FForm.Files.IncSearchBase;
    s.IncSearchText = text;
    s.IncSearchWordCount = int(words.size());

    std::optional<QStringList> keys;
    if (p.ComboBoxKeys->currentIndex() == 1 && FTable) {
        SetTagOf(p.ComboBoxKeys, 1);
        keys.emplace();
        const int colCount = FTable->Grid().ColCount();
        for (int col : FTable->GetSelectedCols(false))
            keys->append(col >= 2 && col < colCount ? FTable->ColumnKey(col) : QString());
    }

    // The previous search is stopped and joined: only the newest reports.
    if (FSearchThread) {
        FSearchThread->Terminate();
        FSearchThread->WaitFor();
        FSearchThread.reset();
        FForm.Workers.IncSearchThread = nullptr;
    }
    FSearchThread = std::make_unique<TThreadIncSearch>(
        Sources(HandlesOf(start)), words, allWords, keys,
        [this](const THandleList& matches) { showFiles(Resolve(matches), true, true); });
    FForm.Workers.IncSearchThread = FSearchThread.get();
    FSearchThread->Start();
}

void TFilterViews::JvComboBoxIncSearchExit()
{
    QComboBox* box = FForm.Panes.JvComboBoxIncSearch;
    TStringList items;
    for (int i = 0; i < box->count(); ++i) items.Add(box->itemText(i));
    const QString text = AddToMruList(items, box->currentText(), kSearchHistoryMax);
    const QSignalBlocker block(box);
    box->clear();
    for (int i = 0; i < items.Count(); ++i) box->addItem(items[i]);
    box->setCurrentIndex(-1);
    box->setEditText(text);
}

void TFilterViews::bindSearch()
{
    TMainPanes& p = FForm.Panes;
    connect(p.JvComboBoxIncSearch, &QComboBox::editTextChanged, this,
            [this] { JvComboBoxIncSearchChange(FForm.Panes.JvComboBoxIncSearch); });
    connect(p.ComboBoxAndOr, &QComboBox::currentIndexChanged, this,
            [this] { JvComboBoxIncSearchChange(FForm.Panes.ComboBoxAndOr); });
    connect(p.ComboBoxKeys, &QComboBox::currentIndexChanged, this,
            [this] { JvComboBoxIncSearchChange(FForm.Panes.ComboBoxKeys); });
    // Enter and leaving the box record the text in the history.
    if (QLineEdit* edit = p.JvComboBoxIncSearch->lineEdit())
        connect(edit, &QLineEdit::editingFinished, this, [this] { JvComboBoxIncSearchExit(); });
    // Whole columns selected while the scope is the selected columns: search them.
    if (FTable) {
        auto previous = FTable->SelectionRectAdded;
        FTable->SelectionRectAdded = [this, previous] {
            if (previous) previous();
            QComboBox* keys = FForm.Panes.ComboBoxKeys;
            if (TagOf(keys) == 1 && keys->currentIndex() == 1) JvComboBoxIncSearchChange(keys);
            else SetTagOf(keys, 0);
        };
    }
}

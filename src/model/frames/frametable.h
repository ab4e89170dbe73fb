#pragma once
// The frame table: every field the tag table can show and every tag-model key
// the format converters handle, one row per frame definition, with the frame's
// names in the other formats (Vorbis comment name(s), cue-sheet command, MP4
// box). Built once from the settings file and written back at the end of the run.
//
// Threads: workers read the table while the main thread may change the mapping.
// A change builds a new table (a copy of the current one, edited) and swaps it
// in (SetCurrentFrameTable); readers hold the shared pointer they took for as
// long as they use its frames. Whoever shows frames (the tag table's columns,
// the filter keys) listens to FrameTableNotifier() to follow a swap.
#include "model/frames/tagframe.h"
#include "platform/stringhash.h"
#include "platform/stringlist.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <array>
#include <memory>
#include <unordered_map>
#include <vector>

class TMemIniFile;

// Mapping columns of the table.
enum TMappingColumn { mcFlac = 5, mcCue = 6, mcMp4 = 7 };

struct TFrameRow {
    QString Key;                          // frame id, or "TXXX;description" for a user frame
    QString DisplayName;
    QString Description;
    std::array<QString, 3> Mapping;       // FLAC, cue, MP4 (columns 5 to 7)
    std::array<bool, 3> Fixed{};          // a fixed mapping cannot be edited
    std::unique_ptr<TTagFrame> Frame;

    QString& Cell(int column) { return Mapping[size_t(column - mcFlac)]; }
    const QString& Cell(int column) const { return Mapping[size_t(column - mcFlac)]; }
};

// An item of the options' list of Vorbis comment names that may hold line breaks.
struct TCrLfNameItem {
    QString Name;
    bool Checked = false;
};

// What the tag-mapping dialog gives back for one row (columns 0 and 4 to 7).
struct TFrameRowEdit {
    bool Shown = false;          // the row's check box: the frame is a tag-table column
    QString Description;
    std::array<QString, 3> Mapping;   // FLAC, cue, MP4
};

class TFrameTable {
public:
    static constexpr int ColumnCount = 8;

    TFrameTable() = default;
    // A deep copy: new frame definitions with the same contents (the column
    // flags and widths included), lookup lists pointing at the new ones.
    TFrameTable(const TFrameTable& other);
    TFrameTable& operator=(const TFrameTable& other);
    TFrameTable(TFrameTable&&) = default;
    TFrameTable& operator=(TFrameTable&&) = default;

    // Builds the table: default rows, stored per-row settings, default mapping,
    // frame definitions and lookup lists.
    void LoadFrameTable(const TMemIniFile& ini);
    void BuildDefaultFrameMapping();
    // Places `name` in one cell of the column (clearing it elsewhere); false
    // when no row could take it.
    bool SetMappingCell(const QString& name, int column, const QString& frameKey, bool fixed);
    void RebuildLookupLists();
    // Accepts the dialog's edits, one per row from row 1: column flags,
    // descriptions and (after the pseudo rows) the format names, trimmed,
    // but for the fixed mappings, which stay; a
    // user frame without description takes one of its names. User rows are
    // keyed by their new description. Then the lookup lists are rebuilt.
    void ApplyRowEdits(const std::vector<TFrameRowEdit>& edits);
    // Writes the rows, column widths and user-frame counts into the settings.
    void SaveFrameTable(TMemIniFile& ini) const;

    // Rows are numbered as in the table's grid: row 1 is the first data row.
    int RowCount() const { return int(FRows.size()); }
    TFrameRow& Row(int row) { return FRows[size_t(row - 1)]; }
    const TFrameRow& Row(int row) const { return FRows[size_t(row - 1)]; }
    TTagFrame* TagFrameAtRow(int row) const;
    int RowOfFrameId(const QString& key) const;
    int RowOfTagFrame(const TTagFrame* frame) const;
    TTagFrame* FindTagFrameById(const QString& key) const;
    TTagFrame* FindTagFrameByFormatName(const QList<TTagFrame*>& list, const QString& name) const;
    bool IsAnyNameInList(const QString& text, const TStringList* list = nullptr) const;
    QString GetUserFrameDescriptions() const;
    QString GetMappingText(int column) const;

    int PseudoFrameCount = 0;
    int FirstInfoPseudoFrame = 0;
    QList<TTagFrame*> FlacFrameList;
    QList<TTagFrame*> Mp4FrameList;
    QList<TTagFrame*> CueFrameList;
    TStringList FlacEnabledCrList;
    TStringList Mp4EnabledCrList;
    QList<TCrLfNameItem> CrLfFlacItems;
    std::array<int, ColumnCount> ColWidths{20, 44, 148, 77, 124, 77, 79, 74};
    int CountTXXX = 16;
    int CountWXXX = 8;

private:
    std::vector<TFrameRow> FRows;
    // Case-folded row key → first row with it, for every row: built as soon as
    // the rows' keys are set (and again when an edit changes them), so both a
    // hit and a miss cost one hash lookup. Keys never change in a published
    // table: a change builds a new one.
    std::unordered_map<QString, int, TStringHash, TStringEqual> FKeyIndex;
    void buildKeyIndex();
};

// The table the program uses now (null before start-up built one).
std::shared_ptr<const TFrameTable> CurrentFrameTable();
// Swaps in another table (main thread); FrameTableNotifier() tells of it.
void SetCurrentFrameTable(std::shared_ptr<const TFrameTable> table);

// Tells the main thread's listeners that another frame table is in effect
// (connect with a context object; the current table is CurrentFrameTable()).
class TFrameTableNotifier : public QObject {
    Q_OBJECT
signals:
    void FrameTableSwapped();
};
TFrameTableNotifier& FrameTableNotifier();
// Lookup in the current table; null when there is no table or no such key.
const TTagFrame* FindTagFrameById(const QString& key);

#include "model/views/filterkeys.h"

#include "model/frames/frametable.h"
#include "model/views/columnlayout.h"

namespace {
// Keys that are never filter keys; the first item beginning with each is removed.
const char* const kNoFilterKeys[] = {
    "File_Name", "STAT_MTIME", "STAT_CTIME", "File_Size", "Tag_Size", "Pad_Size", "File_Sec", "ID3v2_Unsync",
    "ID3v2_Encoding", "Bitrate", "FrameCount", "chpl", "TIT2", "TSOT", "TIT3", "IPLS", "TIPL", "TMCL", "TPOS", "TRCK",
    "APIC", "PCNT", "POPM", "COMM", "TBPM", "TDAT", "TIME", "TDEN", "TDTG", "TDLY", "TLEN", "USLT", "TSIZ", "TSRC"};

bool isUserFrame(const QString& id) { return id.mid(1, 3) == QLatin1String("XXX"); }
} // namespace

QString FrameRowKey(const TFrameTable& table, int row)
{
    const TFrameRow& r = table.Row(row);
    const QString id = r.Key.section(QLatin1Char(';'), 0, 0);
    // A user frame is told apart by its description: its key is the column
    // key ("TXXX;PERFORMER"), so that each user frame gets its own entry.
    if (isUserFrame(id)) return r.Key;
    if (!r.Description.isEmpty() && r.Description != id) return id + QStringLiteral("; ") + r.Description;
    return id;
}

QStringList BuildFilterKeyItems(const TFrameTable& table)
{
    QStringList items;
    for (int row = 1; row <= table.RowCount(); ++row) {
        const TFrameRow& r = table.Row(row);
        const QString id = r.Key.section(QLatin1Char(';'), 0, 0);
        const QString key = FrameRowKey(table, row);
        if (items.contains(key, Qt::CaseInsensitive)) continue;
        if (id.left(4) == QLatin1String("WXXX")) continue;
        const bool infoRow = row <= table.PseudoFrameCount;
        const bool mp4Copy = !infoRow && id != QLatin1String("chpl") && id != QLatin1String("shwm") &&
                             !r.Cell(mcMp4).isEmpty();
        if (mp4Copy && r.Cell(mcMp4).contains(QLatin1String("com.apple.iTunes:iTunMOVI"))) continue;
        items.append(key);
    }
    for (const char* id : kNoFilterKeys) {
        const int i = IndexOfFilterKey(items, QLatin1String(id));
        if (i >= 0) items.removeAt(i);
    }
    return items;
}

QString GetFilterKeyFrameId(const TFrameTable& table, const QStringList& items, int index)
{
    if (index < 0 || index >= items.size()) return QStringLiteral("NULL");
    // The row whose key the item is (the item may add "; " and a description);
    // for a user frame that is its column key, not the bare "TXXX".
    for (int row = 1; row <= table.RowCount(); ++row) {
        const QString key = table.Row(row).Key;
        if (!key.isEmpty() && IsFilterItemOfKey(items[index], key)) return key;
    }
    return QStringLiteral("NULL");
}

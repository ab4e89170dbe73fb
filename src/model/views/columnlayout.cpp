/*
 * Reads and writes a tag table's column layout in one section of a settings file, and matches
 * filter keys against the items of the shared filter-key list. LoadColumnLayout turns the stored
 * comma lists of ids and widths into column entries, renaming old ids. It then resolves each of
 * the three stored filter keys to an item index, trying a second key when the first names no item.
 * SaveColumnLayout writes the columns, keys and sort column back under the same names.
 */
#include "model/views/columnlayout.h"

#include "platform/memini.h"
#include "platform/stringlist.h"

namespace {
const char* const kDefaultItems =
    ",,File_Dir,File_Name,Tag_Style,TPE1,TPE2,TALB,TSOA,TPOS,TRCK,TIT2,File_Sec,TCON,APIC,COMM,TDRC,chpl";
// Indexed by filter list. The stored key, or kKeyDefaults[k] when none is stored, is looked up
// first; if no item has it, kKeyFallbacks[k] is tried. For example, list 2 with nothing stored
// tries TSOP, then TPE2.
const char* const kKeyDefaults[3] = {"TCON", "TSOP", "TSOA"};
const char* const kKeyFallbacks[3] = {"TCON", "TPE2", "TALB"};

QString renamedId(const QString& id, bool replaceIpls)
{
    if (id == QLatin1String("ID3v2_Version")) return QStringLiteral("Tag_Style");
    if (id == QLatin1String("MPEG_Info")) return QStringLiteral("Codec_Info");
    if (id == QLatin1String("MPEG_Bitrate")) return QStringLiteral("Bitrate");
    if (id == QLatin1String("MPEG_FrameCount")) return QStringLiteral("FrameCount");
    // Only this rename depends on the caller; the other renames always apply.
    if (replaceIpls && id == QLatin1String("IPLS")) return QStringLiteral("chpl");
    return id;
}

QStringList fromCommaText(const QString& text)
{
    TStringList list;
    list.SetCommaText(text);
    QStringList out;
    for (int i = 0; i < list.Count(); ++i) out << list[i];
    return out;
}
} // namespace

QStringList DefaultColumnItems() { return fromCommaText(QLatin1String(kDefaultItems)); }

int IndexOfFilterKey(const QStringList& filterItems, const QString& key)
{
    // Needed because every item starts with an empty key, so without this check the first item
    // would always match.
    if (key.isEmpty()) return -1;
    for (int i = 0; i < filterItems.size(); ++i)
        if (IsFilterItemOfKey(filterItems[i], key)) return i;
    return -1;
}

bool IsFilterItemOfKey(const QString& item, const QString& key)
{
    // A whole key: "TXXX" is not the key of "TXXX;PERFORMER", nor "TCO" of "TCON".
    return item.startsWith(key) && (item.size() == key.size() || QStringView(item).mid(key.size()).startsWith(u"; "));
}

void LoadColumnLayout(TUserTable& layout, const TMemIniFile& ini, const QString& section, bool replaceIpls,
                      const QStringList& filterItems, int defaultColWidth)
{
    const QStringList ids = fromCommaText(ini.ReadString(section, QStringLiteral("Items"), QLatin1String(kDefaultItems)));
    const QStringList widths = fromCommaText(ini.ReadString(section, QStringLiteral("StrGridMP3ColWidths"), QString()));
    // Cleared first, so loading replaces the columns instead of appending to them.
    layout.Columns.clear();
    for (int i = 0; i < ids.size(); ++i) {
        int width = defaultColWidth;
        // Widths are matched to ids by position. A missing or unparsable width keeps the default,
        // so with five ids and widths "120,x" only the first column gets 120.
        if (i < widths.size()) {
            bool ok = false;
            const int w = widths[i].trimmed().toInt(&ok);
            if (ok) width = w;
        }
        layout.Columns.append({renamedId(ids[i], replaceIpls), width});
    }
    for (int k = 0; k < 3; ++k) {
        const QString key = ini.ReadString(section, QStringLiteral("Key%1").arg(k + 1), QLatin1String(kKeyDefaults[k]));
        int index = IndexOfFilterKey(filterItems, key);
        if (index < 0) index = IndexOfFilterKey(filterItems, QLatin1String(kKeyFallbacks[k]));
        // Stays -1 when neither the key nor its fallback names an item.
        layout.FilterKeys[size_t(k)] = index;
    }
    layout.SavedSortCol = ini.ReadInteger(section, QStringLiteral("SortCol"), 0);
}

void SaveColumnLayout(const TUserTable& layout, TMemIniFile& ini, const QString& section,
                      const std::function<QString(int)>& filterKeyFrameId)
{
    // Erasing first removes any other keys left in the section, so only what is written below
    // remains.
    ini.EraseSection(section);
    TStringList ids, widths;
    for (const TColumnEntry& c : layout.Columns) {
        ids.Add(c.Id);
        widths.Add(QString::number(c.Width));
    }
    ini.WriteString(section, QStringLiteral("Items"), ids.CommaText());
    ini.WriteString(section, QStringLiteral("StrGridMP3ColWidths"), widths.CommaText());
    for (int k = 0; k < 3; ++k)
        ini.WriteString(section, QStringLiteral("Key%1").arg(k + 1), filterKeyFrameId(layout.FilterKeys[size_t(k)]));
    ini.WriteInteger(section, QStringLiteral("SortCol"), layout.SavedSortCol);
}

#include "model/convert/cueconvert.h"
#include "model/framerelations.h"
#include "model/frames/frametable.h"
#include "model/taglist.h"
#include "platform/codepage.h"
#include "platform/strutils.h"
#include "tag/flac/cuelist.h"


namespace {

QString removeAlbumSuffix(const QString& n)
{
    QString r = n;
    const qsizetype p = r.indexOf(QLatin1String("(ALBUM)"), 0, Qt::CaseInsensitive);
    if (p >= 0) r.remove(p, 7);
    return r;
}


} // namespace

void CueToTagList(TTagList& model, TVkCueList& sheet)
{
    const auto table = CurrentFrameTable();
    if (table) {
        for (const TTagFrame* f : table->CueFrameList) {
            const QString n = f->CueName.toUpper();
            QString value;
            if (n.contains(QLatin1String("ALBUM"))) {
                value = Trim(sheet.GetCommandValues(removeAlbumSuffix(n), true));
            } else if (n.contains(QLatin1String("CATALOG")) || n.contains(QLatin1String("DISCID"))) {
                value = Trim(sheet.GetCommandValues(n, true));
            } else if (n.contains(QLatin1String("FILE"))) {
                TStringList names;
                sheet.GetCommandValues(n, true, &names);
                value = StringsToTrimmedText(names);
            } else if (n.contains(QLatin1String("ISRC")) || n.contains(QLatin1String("REPLAYGAIN_TRACK"))) {
                TStringList values;
                sheet.GetCommandValues(n, false, &values);
                value = StringsToTrimmedText(values);
            } else {
                TStringList values;
                sheet.GetValue(n, &values);
                value = StringsToTrimmedText(values);
            }
            model.SetValues(FrameDisplayName(*f), value);
        }
    }
    model.TrackCount = quint16(qMax(0, sheet.TrackCount));
    QStringList numbers;
    for (int i = 1; i <= sheet.TrackCount; ++i) numbers << QString::number(i);
    model.SetValues(QStringLiteral("TRCK"), numbers.join(QLatin1String("\r\n")));
}

bool TagListToCue(const TTagList& model, TVkCueList& sheet, bool besideComments)
{
    const int tracks = sheet.TrackSlots();
    const auto table = CurrentFrameTable();
    if (!table) return true;
    QString albumPerformer;
    if (const TTagFrame* pf = table->FindTagFrameByFormatName(table->CueFrameList, QStringLiteral("PERFORMER(ALBUM)")))
        albumPerformer = model.Values(FrameDisplayName(*pf));
    for (qsizetype i = table->CueFrameList.size() - 1; i >= 0; --i) {
        const TTagFrame* f = table->CueFrameList[i];
        const QString n = f->CueName.toUpper();
        const QString v = model.Values(FrameDisplayName(*f));
        const bool perTrackList = v.contains(QLatin1String("\r\n"));
        if (n.contains(QLatin1String("ALBUM"))) {
            sheet.SetCommandValue(removeAlbumSuffix(n), v, true);
        } else if (n.startsWith(QLatin1String("FILE")) || n.contains(QLatin1String("CATALOG")) ||
                   n.contains(QLatin1String("DISCID"))) {
            sheet.SetCommandValue(n, v, true);
        } else if (n.startsWith(QLatin1String("ISRC")) || n.contains(QLatin1String("REPLAYGAIN_TRACK")) ||
                   n.startsWith(QLatin1String("TITLE"))) {
            sheet.SetCommandValue(n, v, false);
        } else if (n.startsWith(QLatin1String("PERFORMER"))) {
            if (albumPerformer.isEmpty()) sheet.SetValue(n, v);
            else if (perTrackList) sheet.SetCommandValue(n, v, false);
            else sheet.SetCommandValue(n, QString(), false);   // no track performer beside an album performer
        } else if (besideComments && perTrackList && tracks > 0 && v.count(QLatin1String("\r\n")) >= tracks) {
            sheet.SetValue(n, QString());
        } else {
            sheet.SetValue(n, v);
        }
    }
    return true;
}

bool SaveCueText(const TVkCueList& sheet, const QString& fileName, int cueSheetOption, TTextEncoding readEncoding,
                 bool readHadBom)
{
    TTextEncoding enc = TTextEncoding::Ansi;
    bool bom = false;
    switch (cueSheetOption) {
    case 0: enc = readEncoding; bom = readHadBom && readEncoding != TTextEncoding::Ansi; break;
    case 2: enc = TTextEncoding::UTF8; bom = true; break;
    case 3: enc = TTextEncoding::UTF16LE; bom = true; break;
    case 4: enc = TTextEncoding::UTF16BE; bom = true; break;
    default: break;
    }
    const QString text = sheet.Text();
    // The code page cannot hold every character: saving would replace some of
    // them, so the sheet is left as it is and the save fails.
    if (enc == TTextEncoding::Ansi && !IsAnsiEncodable(text)) return false;
    try {
        WriteTextFile(fileName, text, enc, bom);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

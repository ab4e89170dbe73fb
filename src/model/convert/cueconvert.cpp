/*
 * Moves values between the tag model and a cue sheet by way of the current frame table's cue
 * frames. CueToTagList reads each frame's cue name with the sheet accessor its name picks and sets
 * TRCK to the track numbers. TagListToCue writes edited values back, picking a setter the same
 * way. CueFileEncoding chooses the file's encoding and checks that a code page can hold the text,
 * and SaveCueText writes the sheet only when that check passes.
 */
#include "model/convert/cueconvert.h"
#include "model/framerelations.h"
#include "model/frames/frametable.h"
#include "model/taglist.h"
#include "platform/codepage.h"
#include "platform/exceptions.h"
#include "platform/strutils.h"
#include "tag/flac/cuelist.h"

#include <algorithm>

namespace {

QString removeAlbumSuffix(const QString& n)
{
    QString r = n;
    // Removes the first "(ALBUM)" in any case, its 7 characters, so "PERFORMER(ALBUM)" reads as
    // "PERFORMER".
    const qsizetype p = r.indexOf(QLatin1String("(ALBUM)"), 0, Qt::CaseInsensitive);
    if (p >= 0) r.remove(p, 7);
    return r;
}


bool isAscii(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// The characters of `text` that the code page cannot hold, in order, each
// once (at most a few, to name them).
QString notInCodePage(const QString& text)
{
    if (IsAnsiEncodable(text)) return QString();
    QString lost;
    // Collection stops once 8 or more UTF-16 units are gathered; a high surrogate is taken with
    // the unit after it.
    for (qsizetype i = 0; i < text.size() && lost.size() < 8; ++i) {
        const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString c = text.mid(i, n);
        i += n - 1;
        if (!lost.contains(c) && !IsAnsiEncodable(c)) lost += c;
    }
    return lost;
}

} // namespace

void CueToTagList(TTagList& model, TVkCueList& sheet)
{
    const auto table = CurrentFrameTable();
    // Without a frame table only the track count and TRCK are set.
    if (table) {
        for (const TTagFrame* f : table->CueFrameList) {
            const QString n = f->CueName.toUpper();
            QString value;
            // The tests run in order, so a name holding "ALBUM" takes this branch whatever else it
            // holds.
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
    // A negative track count becomes 0; TRCK is "1\r\n2\r\n3" for three tracks and empty for none.
    model.TrackCount = quint16(qMax(0, sheet.TrackCount));
    QStringList numbers;
    for (int i = 1; i <= sheet.TrackCount; ++i) numbers << QString::number(i);
    model.SetValues(QStringLiteral("TRCK"), numbers.join(QLatin1String("\r\n")));
}

bool TagListToCue(const TTagList& model, TVkCueList& sheet, bool besideComments, const TTagList* asRead)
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
        const QString key = FrameDisplayName(*f);
        const QString v = model.Values(key);
        if (asRead && asRead->Values(key) == v) continue;   // not edited: the sheet keeps its lines
        // A value holding a CR LF counts as a per-track list.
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
            // Without an album performer the value goes to SetValue; with one, a per-track list is
            // set through SetCommandValue and a single value is set empty there.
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

TCueFileEncoding CueFileEncoding(const TVkCueList& sheet, int cueSheetOption, const QString& text)
{
    TCueFileEncoding r;
    // Option 0 keeps the sheet's encoding and BOM; 2, 3 and 4 give UTF-8, UTF-16LE and UTF-16BE
    // with a BOM; any other option leaves the code page.
    switch (cueSheetOption) {
    case 0:
        r.Encoding = sheet.Encoding;
        r.Bom = sheet.HadBom;
        // A sheet of plain ASCII is in no code page yet: new text beyond ASCII
        // makes it UTF-8, the encoding this system's programs read.
        if (r.Encoding == TTextEncoding::Ansi && sheet.PlainAscii && !isAscii(text)) r.Encoding = TTextEncoding::UTF8;
        break;
    case 2: r.Encoding = TTextEncoding::UTF8; r.Bom = true; break;
    case 3: r.Encoding = TTextEncoding::UTF16LE; r.Bom = true; break;
    case 4: r.Encoding = TTextEncoding::UTF16BE; r.Bom = true; break;
    default: break;
    }
    // Only the code page is checked, and it never gets a BOM, even when the sheet was read with
    // one.
    if (r.Encoding != TTextEncoding::Ansi) return r;
    r.Bom = false;
    // The code page cannot hold every character: writing would replace some
    // of them, so the sheet is not written and the reason names them.
    const QString lost = notInCodePage(text);
    if (!lost.isEmpty())
        r.Failure = QStringLiteral("The cue sheet's code page (%1) cannot hold \"%2\".")
                        .arg(AnsiCodePage() == TAnsiCodePage::CP932 ? QStringLiteral("CP932") : QStringLiteral("windows-1252"), lost);
    return r;
}

bool SaveCueText(const TVkCueList& sheet, const QString& fileName, int cueSheetOption, QString* reason)
{
    const QString text = sheet.FileText();
    const TCueFileEncoding how = CueFileEncoding(sheet, cueSheetOption, text);
    QString failure = how.Failure;
    // A code-page failure skips the write; a write error's message becomes the reason instead.
    if (failure.isEmpty()) {
        try {
            WriteTextFile(fileName, text, how.Encoding, how.Bom);
        } catch (const Exception& e) {
            failure = e.Message;
        }
    }
    // On success `reason` is set to an empty text.
    if (reason) *reason = failure;
    return failure.isEmpty();
}

/*
 * Converts stored tag values into the text a table cell shows, and decides per frame how a cell is
 * laid out. CellDisplayText chooses a conversion by frame id and options. The hiding and alignment
 * rules read only the frame and the options. ElidePath shortens folder paths by measuring
 * candidate texts through the caller's width function.
 */
#include "model/table/displaytext.h"

#include "model/frames/tagframe.h"
#include "settings/options.h"
#include "tag/id3/id3genretext.h"
#include "tag/id3/id3helpers.h"
#include "tag/id3/id3types.h"

#include <QLocale>

namespace {
const QChar kEllipsis(0x2026);

bool idIs(const TTagFrame& frame, const char* id) { return frame.Id.compare(QLatin1String(id), Qt::CaseInsensitive) == 0; }

// Sort columns whose values differ within an album by nature: titles, track
// and disc numbers, genres, tempos and the like. Hiding the album's shared
// values under them would hide values that only happen to agree.
bool isPerTrackFrame(int id)
{
    switch (id) {
    case fiBPM: case fiContentType: case fiPlaylistDelay: case fiEncodedBy: case fiLyricist: case fiFileType:
    case fiTime: case fiTitle: case fiSubTitle: case fiInitialKey: case fiLanguage: case fiSongLen:
    case fiMediaType: case fiMood: case fiOrigFileName: case fiFileOwner: case fiPartInSet:
    case fiProducedNotice: case fiPublisher: case fiTrackNum: case fiNetRadioStation: case fiNetRadioOwner:
    case fiSize: case fiTitleSortOrder: case fiISRC: case fiEncoderSettings: case fiSetSubTitle:
    case fiUnsyncedLyrics: case fiTCMP:
        return true;
    default:
        return false;
    }
}
} // namespace

QString FormatThousands(qint64 value) { return QLocale().toString(value); }

QString CellDisplayText(const TTagFrame& frame, const QString& text, const TOptions& options, bool withRawGenre)
{
    // Size columns show text that does not parse as 0 rather than as the raw text.
    if (idIs(frame, "Tag_Size") || idIs(frame, "Pad_Size") || idIs(frame, "File_Size") || idIs(frame, "FrameCount")) {
        bool ok = false;
        const qint64 n = text.toLongLong(&ok);
        return FormatThousands(ok ? n : 0);
    }
    // Only a single-line genre is turned into a name; a multi-line value is shown as stored.
    if (frame.FrameID == fiContentType && options.UseGenreNumColor && !text.contains(QLatin1Char('\n'))) {
        QString g = GenreToNiceGenre(text);
        if (withRawGenre && g.compare(text, Qt::CaseInsensitive) != 0) g += QLatin1Char('\n') + text;
        return g;
    }
    if (frame.FrameID == fiPopularimeter && options.POPMedit == 1) {
        bool ok = false;
        const int value = text.toInt(&ok);
        // Values above 255 count as 255. Three stars give three filled and two empty stars; a
        // value that gives no star shows the stored text.
        const int n = ok && value > 0 ? PopmRatingToStars(quint8(std::min(value, 255))) : 0;
        if (n >= 1) return QString(n, QChar(0x2605)) + QString(5 - n, QChar(0x2606));
        return text;
    }
    // The folder is shown without its trailing separator; the root stays "/".
    if (IsFolderFrame(frame) && text.size() > 1 && text.endsWith(QLatin1Char('/'))) return text.chopped(1);
    return text;
}

bool IsCommonValueHidingFrame(const TTagFrame* sortFrame, const TOptions& options)
{
    if (!sortFrame || !options.HideCommonText) return false;
    switch (sortFrame->ValueKind) {
    case vkText: case vkTextList: case vkNumber: case vkMultiLine: case vkUserText: break;
    default: return false;
    }
    const int id = sortFrame->FrameID;
    // Frames numbered after fiTCMP always hide shared values, while the error frame hides them
    // only for the folder column.
    if (id > fiTCMP) return true;
    if (id == fiErrorFrame) return sortFrame->Id == QLatin1String("File_Dir");
    return !isPerTrackFrame(id);
}

bool IsRightAlignedValue(const TTagFrame& frame, const QString& displayText)
{
    if (frame.ValueKind == vkNumber || frame.FrameID == fiTrackNum || frame.FrameID == fiPartInSet) return true;
    if (frame.FrameID == fiPopularimeter) {
        bool ok = false;
        // A rating is right-aligned only when its display text parses as a positive number, so a
        // rating drawn as stars stays left.
        return displayText.toInt(&ok) > 0 && ok;
    }
    return idIs(frame, "File_Sec");
}

bool IsFolderFrame(const TTagFrame& frame) { return idIs(frame, "File_Dir"); }

QString ElidePath(const QString& path, int width, const std::function<int(const QString&)>& textWidth)
{
    if (textWidth(path) <= width) return path;
    const int sep = path.lastIndexOf(QLatin1Char('/'));
    // The tail keeps its leading separator; a path without one is all tail, with an empty lead.
    const QString tail = sep >= 0 ? path.mid(sep) : path;
    const QString lead = sep >= 0 ? path.left(sep) : QString();
    // The longest start of the leading part that fits, found by halving.
    int lo = 0, hi = int(lead.size());
    if (textWidth(kEllipsis + tail) > width) {
        // Not even the last component fits: it loses its end instead.
        QString t = kEllipsis + tail;
        while (t.size() > 1 && textWidth(t + kEllipsis) > width) t.chop(1);
        return t + kEllipsis;
    }
    while (lo < hi) {
        // Rounding mid up lets lo = mid advance, and lo = 0 always fits because of the check
        // above. For "/home/user/song", where "/home…/song" fits but "/home/…/song" does not, the
        // result is "/home…/song".
        const int mid = (lo + hi + 1) / 2;
        if (textWidth(lead.left(mid) + kEllipsis + tail) <= width) lo = mid;
        else hi = mid - 1;
    }
    return lead.left(lo) + kEllipsis + tail;
}

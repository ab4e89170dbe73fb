/*
 * Chooses the in-cell editor for a frame's value and prepares what it shows: the kind of control,
 * its mask, text, limits and key hint. ChooseCellEditor first handles frames that have editors of
 * their own: genre, media kind, four-digit dates and file times. It then picks by whether the
 * frame holds several values or several lines, and after that by the frame's value kind. For a
 * file with two or more tracks, text editors become a per-track grid; the text editors that remain
 * are capped at the frame's MP4 length.
 */
#include "model/editing/editorchoice.h"

#include "model/framerelations.h"
#include "model/frames/framevalueclass.h"
#include "model/frames/tagframe.h"
#include "model/taglist.h"
#include "settings/options.h"
#include "common/numbertexts.h"
#include "tag/id3/id3helpers.h"
#include "tag/id3/id3types.h"

#include <algorithm>

const QString HintSingleValue = QStringLiteral("Enter:確定 / (Shift+)Tab,↑↓:確定,セル移動 / Esc:取消");
const QString HintMultiValue =
    QStringLiteral("|Ctrl|Shift|Alt+Enter:セル内改行 / Enter:確定 / (Shift+)Tab:確定,セル移動 / Esc:取消");
const QString HintSubGrid =
    QStringLiteral("|Enter:編集Controlへ / (Shift+)Tab:セル移動 / Ctrl|Shift|Alt+Enter:確定 / Esc:取消");
const QString HintStep = QStringLiteral("↑↓:Inc,Dec / Enter:確定 / (Shift+)Tab,Alt+↑↓:確定,セル移動 / Esc:取消");
const QString HintGenre = QStringLiteral(
    "|↑↓:Inc,Dec / Ctrl|Shift|Alt+Enter:セル内改行 / Enter:確定 / (Shift+)Tab,Alt+↑↓:確定,セル移動 / Esc:取消");

const QString MaskTimeStamp = QStringLiteral("9999-99-99T99:99:99");
const QString MaskFileTime = QStringLiteral("9999/99/99 99:99:99");
const QString MaskChapterTime = QStringLiteral("99:99:99.999");
const QString MaskFourDigits = QStringLiteral("9999");

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// CR LF, a lone CR and a lone LF each end a line; an empty text gives no lines rather than one
// empty line.
QStringList splitLines(const QString& text)
{
    if (text.isEmpty()) return {};
    QString t = text;
    t.replace(kCrLf, QStringLiteral("\n"));
    t.replace(QChar('\r'), QChar('\n'));
    return t.split(QChar('\n'));
}

void fillPairs(TEditorChoice& c, const TTagFrame& frame, const TTagList& model, const QString& text)
{
    c.Kind = TCellEditorKind::PairGrid;
    // A line without '=' adds an empty name and an empty value, so the rows stay in line order.
    for (const QString& line : splitLines(text)) {
        const qsizetype eq = line.indexOf(QChar('='));
        c.Names << (eq < 0 ? QString() : line.left(eq));
        c.Values << (eq < 0 ? QString() : line.mid(eq + 1));
    }
    if (frame.Id == QLatin1String("chpl")) {
        // The model's MP4 frame rate is divided by 1000 as an integer, so 29970 gives 29, and any
        // rate under 1000 gives 0 and the milliseconds-only heading.
        c.FrameRateTag = model.Mp4FrameRate / 1000;
        c.Heading0 = QStringLiteral("Time") + (c.FrameRateTag >= 1 ? QStringLiteral("(.ms/.frames)") : QStringLiteral("(.ms)"));
        c.Heading1 = QStringLiteral("Chapter Name");
        // A chapter list always shows at least one row, and a first row with no time starts at
        // zero.
        if (c.Names.isEmpty()) {
            c.Names << QStringLiteral("00:00:00.000");
            c.Values << QString();
        } else if (c.Names[0].isEmpty()) {
            c.Names[0] = QStringLiteral("00:00:00.000");
        }
    } else if (frame.FrameID == fiInvolvedPeople || frame.FrameID == fiInvolvedPeople2) {
        c.Heading0 = QStringLiteral("Involvement");
        c.Heading1 = QStringLiteral("People");
    } else if (frame.FrameID == fiMusicianCreditList) {
        c.Heading0 = QStringLiteral("Instrument");
        c.Heading1 = QStringLiteral("Musician");
    }
}

void fillTracks(TEditorChoice& c, const TTagFrame& frame, const TTagList& model, const QString& text)
{
    c.Kind = TCellEditorKind::TrackGrid;
    c.TrackCount = model.TrackCount;
    c.Heading1 = frame.Description;
    const QStringList lines = splitLines(text);
    for (int r = 0; r < c.TrackCount; ++r) {
        const QString line = r < lines.size() ? lines[r] : QString();
        // An empty line of the text becomes a single space, which keeps it apart from rows beyond
        // the text's lines; those stay empty.
        c.Values << (r < lines.size() && line.isEmpty() ? QStringLiteral(" ") : line);
    }
    c.Switchable = frame.FrameID != fiTitle && frame.FrameID != fiTrackNum;
    c.MultiLine = IsMultiLineFrame(frame, &model);
    // A single-line value of a switchable frame keeps only its first row.
    if (c.Switchable && !text.contains(QChar('\n'))) c.Values = c.Values.mid(0, 1);
}

bool setDateTime(TEditorChoice& c, const QString& mask, const QString& text)
{
    c.Kind = TCellEditorKind::DateTime;
    c.Mask = mask;
    c.Text = MatchDateTimeSeparators(text, mask);
    return true;
}

} // namespace

qint64 IntegerValue(const QString& text)
{
    bool ok = false;
    // Text that does not parse as a 64-bit integer, including empty text, gives 0.
    const qint64 n = text.toLongLong(&ok);
    return ok ? n : 0;
}

TEditorChoice ChooseCellEditor(const TTagFrame& frame, const TTagList& model, const QString& text,
                               const TOptions& options, const QStringList& mediaKinds)
{
    TEditorChoice c;
    QString load = text;
    bool chosen = false;
    c.EditHint = HintSingleValue;

    // Genre: its names shown; several genres one per line.
    if (frame.FrameID == fiContentType && !text.contains(QChar('\n'))) {
        const QString display = options.GenreToDisplay(text);
        load = options.ReplaceDelimiterWith(display, kCrLf);
        if (load.contains(QChar('\n'))) {
            c.Kind = TCellEditorKind::Memo;
            c.BothScrollBars = true;
        } else {
            c.Kind = TCellEditorKind::Genre;
        }
        chosen = true;
    } else if (frame.FrameID == fiFileType && model.Kind == 4) {
        c.Kind = TCellEditorKind::MediaKind;
        // Empty text selects the first entry; text not in the list gives -1.
        c.ItemIndex = text.isEmpty() ? 0 : int(mediaKinds.indexOf(text));
        c.Text = text;
        return c;
    } else if (frame.FrameID == fiDate || frame.FrameID == fiTime || frame.FrameID == fiYear) {
        // Text of five or more characters is read from its first four, so "2021-07" gives 2021. A
        // year below 1800 becomes 2000 and a date below 100 becomes 101, and the result is clamped
        // to -999..9999 before it is padded to four characters.
        qint64 n = IntegerValue(text.size() >= 5 ? text.left(4) : text);
        if (frame.FrameID == fiYear && n < 1800) n = 2000;
        if (frame.FrameID == fiDate && n < 100) n = 101;
        c.Kind = TCellEditorKind::Mask4;
        c.Mask = MaskFourDigits;
        c.Text = PadNumber(qint32(std::clamp<qint64>(n, -999, 9999)), 4, QChar('0'));
        return c;
    } else if (frame.Id == QLatin1String("STAT_CTIME") || frame.Id == QLatin1String("STAT_MTIME")) {
        setDateTime(c, MaskFileTime, text);
        return c;
    }

    if (!chosen) {
        if (IsMultiValueFrame(frame, &model)) {
            c.SubEditMultiValue = true;
            // Only with one track is the options' delimiter turned into line breaks.
            if (model.TrackCount == 1) load = options.ReplaceDelimiterWith(load, kCrLf);
            if (load.contains(QChar('\n'))) {
                c.Kind = TCellEditorKind::Memo;
                c.BothScrollBars = true;
            } else {
                c.Kind = TCellEditorKind::Edit;
                c.EditHint = HintMultiValue;
            }
        } else if (IsMultiLineFrame(frame, &model)) {
            c.SubEditMultiValue = true;
            c.Kind = TCellEditorKind::Memo;
            c.BothScrollBars = !options.WordWrap;
        } else {
            switch (frame.ValueKind) {
            case vkFlag:
                c.Kind = TCellEditorKind::Bool;
                c.ItemIndex = int(IntegerValue(text));
                return c;
            case vkNumber:
            case vkCounter:
                c.Kind = TCellEditorKind::Spin;
                c.Number = IntegerValue(text);
                return c;
            case vkDateTime:
                // Only kinds whose low byte is 1 get the masked time stamp editor; other kinds
                // edit the value as plain text.
                if ((model.Kind & 0xFF) == 1) {
                    setDateTime(c, MaskTimeStamp, text);
                    return c;
                }
                c.Kind = TCellEditorKind::Edit;
                break;
            case vkPairList:
                fillPairs(c, frame, model, text);
                return c;
            case vkRating:
                // With a nonzero POPMedit option the 0..255 value is clamped and shown as stars;
                // otherwise it is edited in a spin box up to 255.
                if (options.POPMedit != 0) {
                    c.Kind = TCellEditorKind::Stars;
                    c.Stars = PopmRatingToStars(quint8(std::clamp<qint64>(IntegerValue(text), 0, 255)));
                } else {
                    c.Kind = TCellEditorKind::Spin;
                    c.SpinMax = 255;
                    c.Number = IntegerValue(text);
                }
                return c;
            default:
                c.Kind = TCellEditorKind::Edit;
            }
        }
    }

    // A file of several tracks edits most values track by track.
    if (model.TrackCount >= 2 &&
        (c.Kind == TCellEditorKind::Edit || c.Kind == TCellEditorKind::Memo || c.Kind == TCellEditorKind::Genre) &&
        frame.FrameID != fiAlbum && frame.FrameID != fiBand && frame.FrameID != fiPartInSet &&
        frame.Id != QLatin1String("File_Dir") && frame.Id != QLatin1String("File_Name") &&
        frame.Id != QLatin1String("File_Ext")) {
        // Album, band, part-in-set and the file's folder, name and extension are excluded here and
        // keep a single editor.
        fillTracks(c, frame, model, load);
        c.Text = load;
        return c;
    }

    if (c.Kind == TCellEditorKind::Edit || c.Kind == TCellEditorKind::Memo) {
        int limit = GetMp4FrameMaxLength(frame, model);
        // A negative limit switches to a multi-line editor with no length cap.
        if (limit < 0) {
            c.Kind = TCellEditorKind::Memo;
            limit = 0;
        }
        c.MaxLength = limit;
        if (limit > 0 && load.size() > limit) {
            // Never inside a surrogate pair.
            int cut = limit;
            // Example: with limit 5 and a high surrogate at index 4, the text is cut to 4
            // characters, so the pair is never split.
            if (load[cut - 1].isHighSurrogate()) --cut;
            load.truncate(cut);
        }
    }
    c.Text = load;
    return c;
}

/*
 * Converts between a FLAC tag object and the tag model in both directions. Reading sets the codec
 * and stream values first. It then adds either an info listing of the raw comment and cue lines,
 * or one model value per frame that has a FLAC name. When the comment block carries a cue sheet,
 * the sheet's values are read first, and comments fill only the keys the sheet leaves unset.
 * Writing pushes model values into the sheet and the comments, then hands the model to the tag
 * object's Save. Multi-values are joined with the option's delimiter before comments are read or
 * set, and split again before saving.
 */
#include "model/convert/flacconvert.h"
#include "model/convert/cueconvert.h"
#include "model/framerelations.h"
#include "model/frames/editability.h"
#include "model/frames/frametable.h"
#include "model/taglist.h"
#include "platform/codepage.h"
#include "platform/strutils.h"
#include "settings/optionstore.h"
#include "tag/flac/cuelist.h"
#include "tag/flac/flacblock.h"
#include "tag/flac/tagflac.h"
#include "tag/flac/vorbiscomment.h"

namespace {


// A null CueList counts as no sheet, and so does an empty one; callers dereference CueList only
// after this returns true.
bool hasCueSheet(const flacMETADATA_BLOCK_VORBIS_COMMENT& vc) { return vc.CueList && vc.CueList->Count() > 0; }

// With a sheet present, a comment named cueSheet marks it as embedded; without that comment it is
// reported and handled as external.
bool cueEmbedded(const flacMETADATA_BLOCK_VORBIS_COMMENT& vc)
{
    return vc.Comments.IndexOfName(QStringLiteral("cueSheet")) >= 0;
}

void streamValues(TTagList& model, TVkTagFLAC& flac)
{
    const flacMETADATA_BLOCK_STREAMINFO* si = flac.StreamInfo;
    if (!si) return;
    // The duration is clamped at zero before the unsigned cast so a negative value cannot wrap. It
    // is used as milliseconds and rounded to the nearest second: 90499 ms gives (90499+500)/1000 =
    // 90, shown as "1:30".
    const quint64 ms = quint64(qMax(0, si->Duration));
    model.SetValues(QStringLiteral("File_Sec"), PlayTimeText((ms + 500) / 1000));
    model.SetValues(QStringLiteral("SamplingRate"), QString::number(si->SampleRate) + QStringLiteral("Hz"));
    model.SetChannelMode(si->Channels);
    // Without a play length there is no average bit rate to give.
    if (ms > 0) {
        // The audio is the bytes from AudioOffset to the end of the file. For example, 4,000,000
        // bytes over 200,000 ms gives 4,000,000*8000/200,000 = 160,000 bit/s, rounded to
        // (160000+500)/1000 = 160, shown as "160k".
        const quint64 audioBytes = quint64(qMax<qint64>(0, flac.FileSize - flac.AudioOffset));
        const quint64 bps = audioBytes * 8000 / ms;
        const quint32 kbps = (quint32(bps) + 500) / 1000;
        model.SetValues(QStringLiteral("Bitrate"), QString::number(kbps) + QChar('k'));
    }
}

void infoLines(TTagList& model, flacMETADATA_BLOCK_VORBIS_COMMENT& vc, const QString& cueStyle)
{
    model.Add(QStringLiteral("[VORBIS_COMMENT]"));
    // Records where this block's lines start, so the cueSheet search below skips model lines added
    // earlier.
    const int first = model.Count();
    model.AddStrings(vc.Comments);
    // An empty style means no sheet, and it also keeps the CueList dereference below from running
    // on a null list.
    if (cueStyle.isEmpty()) return;
    // Only the first cueSheet comment is removed, because its text is listed again as the sheet
    // section below.
    for (int i = first; i < model.Count(); ++i)
        if (model.Names(i) == QLatin1String("cueSheet")) {
            model.Delete(i);
            break;
        }
    model.Add(QString());
    model.Add(QChar('[') + cueStyle + QChar(']'));
    model.AddStrings(*vc.CueList);
}

void valuesWithCueSheet(TTagList& model, flacMETADATA_BLOCK_VORBIS_COMMENT& vc, const TFrameTable& table)
{
    // The sheet fills the model first. TPE1 and the album performer are then set aside and cleared
    // so the comment loop can fill those keys, and they come back at the end only where no comment
    // gave a value.
    CueToTagList(model, *vc.CueList);
    const QString a = model.Values(QStringLiteral("TPE1"));
    model.SetValues(QStringLiteral("TPE1"), QString());
    QString b;
    if (const TTagFrame* pf = table.FindTagFrameByFormatName(table.CueFrameList, QStringLiteral("PERFORMER(ALBUM)"))) {
        const QString key = FrameDisplayName(*pf);
        b = model.Values(key);
        model.SetValues(key, QString());
        // An album performer equal to TPE1 is dropped so it is not copied into the album artist.
        if (b == a) b.clear();
    }
    const auto options = CurrentOptions();
    for (const TTagFrame* f : table.FlacFrameList) {
        const QString key = FrameDisplayName(*f);
        if (model.IndexOfName(key) >= 0) continue;   // the cue sheet's value comes first
        QStringList values;
        // One value per track from 1 to TrackCount. With a count below 1 the list stays empty and
        // the frame is skipped.
        for (int t = 1; t <= model.TrackCount; ++t) {
            QString v = vc.GetValue(f->FlacName, t);
            // Line breaks inside a track's value are passed to ReplaceWithDelimiter, CR LF before
            // a bare LF, so each track keeps one line in the joined text.
            if (v.contains(QChar('\n'))) {
                v = options->ReplaceWithDelimiter(v, QStringLiteral("\r\n"));
                v = options->ReplaceWithDelimiter(v, QStringLiteral("\n"));
            }
            values << v;
        }
        if (values.isEmpty()) continue;
        // Equal values on every track collapse to one: ["Rock","Rock","Rock"] gives "Rock".
        // Differing values, such as ["A","B"], become a per-track text.
        if (values.count(values.first()) == values.size()) {
            model.SetValues(key, Trim(values.first()));
        } else {
            model.SetValues(key, StringsToTrimmedText(TStringList::FromQStringList(values)));
        }
    }
    if (const TTagFrame* af = table.FindTagFrameByFormatName(table.FlacFrameList, QStringLiteral("ALBUMARTIST"))) {
        const QString key = FrameDisplayName(*af);
        // The held album performer goes to the album artist only when the comments left that key
        // empty.
        if (!b.isEmpty() && model.Values(key).isEmpty()) model.SetValues(key, b);
    }
    if (!a.isEmpty() && model.Values(QStringLiteral("TPE1")).isEmpty()) model.SetValues(QStringLiteral("TPE1"), a);
}

} // namespace

// 3725 seconds gives h=1, m=2, s=5 and so "1:02:05". 125 seconds gives "2:05", with the minutes
// unpadded below an hour.
QString PlayTimeText(quint64 seconds)
{
    const quint64 h = seconds / 3600, m = (seconds / 60) % 60, s = seconds % 60;
    if (seconds >= 3600) return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QChar('0')).arg(s, 2, 10, QChar('0'));
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(s, 2, 10, QChar('0'));
}

void FlacToTagList(TTagList& model, TVkTagFLAC& flac, bool infoMode)
{
    // Codec and stream values are set even when the file has no comment block.
    model.SetValues(QStringLiteral("Codec_Info"), QStringLiteral("FLAC"));
    streamValues(model, flac);
    flacMETADATA_BLOCK_VORBIS_COMMENT* vc = flac.VorbisComment;
    if (!vc) return;
    QString cueStyle;
    if (hasCueSheet(*vc))
        cueStyle = cueEmbedded(*vc) ? QStringLiteral("CueSheet(internal)") : QStringLiteral("CueSheet(external)");
    // For example "FLAC(VorbisComment)+CueSheet(internal)", or just "FLAC(VorbisComment)" without
    // a sheet.
    model.SetValues(QStringLiteral("Tag_Style"),
                    QStringLiteral("FLAC(VorbisComment)") + (cueStyle.isEmpty() ? QString() : QChar('+') + cueStyle));
    // Info mode lists raw lines only: it neither joins multi-values nor maps frames.
    if (infoMode) {
        infoLines(model, *vc, cueStyle);
        return;
    }
    vc->JoinMultiValues(CurrentOptions()->Delimiter);
    const auto table = CurrentFrameTable();
    if (!table) return;
    if (cueStyle.isEmpty()) {
        // Without a sheet the file is one track, and every value is read at track 0, the disc
        // level.
        model.TrackCount = 1;
        for (const TTagFrame* f : table->FlacFrameList)
            model.SetValues(FrameDisplayName(*f), Trim(vc->GetValue(f->FlacName, 0)));
    } else {
        valuesWithCueSheet(model, *vc, *table);
    }
}

bool TagListToFlac(TTagList& model, TVkTagFLAC& flac, int resultCode, const TTagList* asRead)
{
    flacMETADATA_BLOCK_VORBIS_COMMENT* vc = flac.VorbisComment;
    if (!vc) {
        // The only failure that sets WriteError before anything in the tag object has changed.
        flac.WriteError = QStringLiteral("The file has no Vorbis comment block.");
        return false;
    }
    const auto options = CurrentOptions();
    const auto table = CurrentFrameTable();
    // Without a frame table this returns false with no WriteError set.
    if (!table) return false;
    const QString delimiter = options->Delimiter;
    vc->JoinMultiValues(delimiter);
    const bool withCue = hasCueSheet(*vc);
    if (withCue) {
        // Option 1 makes the sheet embedded and 2 or more makes it external; 0 or less leaves it
        // as it is.
        const int where = options->CueSheet;
        if (where == 1) vc->SetCueSheetExternal(false);
        else if (where >= 2) vc->SetCueSheetExternal(true);
        TVkCueList& sheet = *vc->CueList;
        TagListToCue(model, sheet, true, asRead);
        const QString fileName = model.Values(QStringLiteral("File_Name")) + model.Values(QStringLiteral("File_Ext"));
        TStringList named;
        sheet.GetCommandValues(QStringLiteral("FILE"), true, &named);
        // The sheet's FILE command is rewritten only when it is missing or its first value differs
        // from the model's name plus extension.
        if (named.Count() == 0 || named[0] != fileName) sheet.SetCommandValue(QStringLiteral("FILE"), fileName, true);
        // The cue file beside the FLAC file is written only once the FLAC save
        // has succeeded, so a failed save never leaves the two out of step.
        if (sheet.Count() > 0 && !cueEmbedded(*vc)) {
            // Option 1 makes the sheet embedded; any other choice of an
            // external sheet's encoding is the one saved sheets take.
            const TCueFileEncoding how = CueFileEncoding(sheet, where, sheet.FileText());
            // Returns false before any comment is set and before Save runs; the sheet has already
            // taken the model's values.
            if (!how.Failure.isEmpty()) {
                flac.WriteError = how.Failure;
                return false;
            }
            vc->RequestCueFileWrite(how.Encoding, how.Bom);
        }
    }
    const int tracks = flac.GetTrackCount();
    // The write mode applies only to values written; clearing calls always pass 0.
    const int mode = options->FLACWriteKeys;
    // A sheet without a TRACK line (a damaged one) has no place for a track's
    // title or gain: they stay comments, or a save would drop them.
    const bool sheetHoldsTracks = withCue && vc->CueList->TrackSlots() > 0;
    if (withCue) {
        for (const TTagFrame* f : table->FlacFrameList) {
            // Only frames editable for this model are touched, so other comments stay as read.
            if (!IsFrameEditableFor(*f, &model, true)) continue;
            const QString& n = f->FlacName;
            const QString key = FrameDisplayName(*f);
            const QString v = model.Values(key);
            // A value the user did not change leaves the comments as they are:
            // the sheet's values are not copied into them.
            if (asRead && asRead->Values(key) == v) continue;
            // TITLE and any REPLAYGAIN_ name (prefix matched ignoring case) are cleared on every
            // track and at disc level, because the sheet holds them.
            if (sheetHoldsTracks && (PipeListContains(n, QStringLiteral("TITLE")) ||
                                     n.left(11).compare(QLatin1String("REPLAYGAIN_"), Qt::CaseInsensitive) == 0)) {
                for (int t = 1; t <= tracks; ++t) vc->SetValue(n, QString(), t, 0);
                vc->SetValue(n, QString(), 0, 0);
                continue;
            }
            // For frames named in the table's list, the delimiter in the value is turned back into
            // CR LF.
            const bool cr = table->IsAnyNameInList(n);
            TStringList lines;
            lines.SetText(v);
            // A value with more lines than the sheet has tracks is no list of
            // track values: it is written whole at disc level, or its extra
            // lines would go to tracks that do not exist and be lost.
            if (lines.Count() <= 1 || lines.Count() > tracks) {
                for (int t = 1; t <= tracks; ++t) vc->SetValue(n, QString(), t, 0);
                vc->SetValue(n, cr ? options->ReplaceDelimiterWith(v, QStringLiteral("\r\n")) : v, 0, mode);
            } else if (PipeListContains(n, QStringLiteral("TRACKNUMBER"))) {
                // A per-track TRACKNUMBER text clears only the disc-level comment; the track
                // comments are left untouched.
                vc->SetValue(n, QString(), 0, 0);
            } else {
                while (lines.Count() < tracks) lines.Add(QString());
                for (int t = 1; t <= lines.Count(); ++t) {
                    const QString line = lines[t - 1];
                    vc->SetValue(n, cr ? options->ReplaceDelimiterWith(line, QStringLiteral("\r\n")) : line, t, mode);
                }
                vc->SetValue(n, QString(), 0, 0);
            }
        }
    } else {
        // Without a sheet every FLAC frame is written at disc level, with no editability check.
        for (const TTagFrame* f : table->FlacFrameList)
            vc->SetValue(f->FlacName, model.Values(FrameDisplayName(*f)), 0, mode);
    }
    // Splits multi-values back out before saving, for the names in FlacEnabledCrList.
    vc->SplitMultiValues(delimiter, &table->FlacEnabledCrList);
    model.KeptFormatObject = &flac;
    // KeptFormatObject must point at this tag object before Save receives the model.
    return flac.Save(&model, resultCode);
}

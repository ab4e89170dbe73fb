/*
 * Converts between an MP4 tag object and the tag model. Reading sets the stream values and a frame
 * rate, then adds either the raw tag lines or one value per frame in Mp4FrameList. In the raw
 * listing, a chpl line is moved under its own chapter section. Otherwise each value is the first
 * value of the frame's box. The MVIN row joins the movement index and count as "index/count".
 * Writing reverses this for editable frames only, splits multi-values unless NoUseMultiMP4 is set,
 * and calls Save.
 */
#include "model/convert/mp4convert.h"
#include "model/frames/editability.h"
#include "model/frames/frametable.h"
#include "model/taglist.h"
#include "platform/strutils.h"
#include "settings/optionstore.h"
#include "tag/mp4/mp4numbers.h"
#include "tag/mp4/tagmp4.h"

#include <cmath>

namespace {

void commonValues(TTagList& model, TVkTagMP4& mp4)
{
    model.SetValues(QStringLiteral("File_Sec"), mp4.GetDurationText());
    model.SetValues(QStringLiteral("Tag_Style"), QStringLiteral("MPEG-4(iTunes-style)"));
    model.SetValues(QStringLiteral("Codec_Info"), mp4.CodecInfoText);
    model.SetValues(QStringLiteral("Bitrate"), mp4.GetBitrateText());
    model.SetChannelMode(mp4.Channels);
    model.SetValues(QStringLiteral("SamplingRate"), mp4.SamplingRateText);
    // Frames per second times 1,000,000, truncated toward zero; the low 32 bits.
    // A rate from a damaged file beyond 64 bits is no rate.
    const double micro = mp4.FrameRate * 1000000.0;
    // NaN fails both comparisons and so gives 0. For example, 29.97 frames per second is stored as
    // 29,970,000.
    const bool representable = micro > -9.2e18 && micro < 9.2e18;
    model.Mp4FrameRate = representable ? qint32(quint32(quint64(SaturatedInteger<qint64>(micro)))) : 0;
}

void infoLines(TTagList& model, TVkTagMP4& mp4)
{
    model.Add(CurrentOptions()->MP4Read == 0 ? QStringLiteral("[moov.udta.meta.ilst]")
                                             : QStringLiteral("[moov.udta.tags.meta & moov.udta.meta.ilst]"));
    model.AddStrings(mp4.Tags);
    // The chpl value holds several lines; it is split into separate lines and moved after a blank
    // line under its own section.
    const int chpl = model.IndexOfName(QStringLiteral("chpl"));
    if (chpl < 0) return;
    TStringList chapters;
    chapters.SetText(model.ValueFromIndex(chpl));
    model.Delete(chpl);
    model.Add(QString());
    model.Add(QStringLiteral("[chapter list]"));
    model.AddStrings(chapters);
}

} // namespace

void Mp4ToTagList(TTagList& model, TVkTagMP4& mp4, bool infoMode)
{
    commonValues(model, mp4);
    if (infoMode) {
        infoLines(model, mp4);
        return;
    }
    mp4.JoinMultiValues(CurrentOptions()->Delimiter);
    const auto table = CurrentFrameTable();
    if (!table) return;
    for (const TTagFrame* f : table->Mp4FrameList) {
        const QString key = FrameDisplayName(*f);
        if (f->Id == QLatin1String("MVIN")) {
            // Index "2" and count "4" give "2/4". A count without an index shows nothing, and an
            // index alone is shown bare.
            QString v = Trim(mp4.GetFirstValue(QString::fromUtf8("\u00A9mvi")));
            if (v.isEmpty()) continue;
            const QString t = Trim(mp4.GetFirstValue(QString::fromUtf8("\u00A9mvc")));
            if (!t.isEmpty()) v += QChar('/') + t;
            model.SetValues(key, v);
        } else {
            model.SetValues(key, Trim(mp4.GetFirstValue(f->Mp4Box)));
        }
    }
}

bool TagListToMp4(TTagList& model, TVkTagMP4& mp4, int resultCode)
{
    const auto options = CurrentOptions();
    mp4.JoinMultiValues(options->Delimiter);
    const auto table = CurrentFrameTable();
    if (!table) return false;
    for (const TTagFrame* f : table->Mp4FrameList) {
        if (!IsFrameEditableFor(*f, &model, true)) continue;
        const QString v = model.Values(FrameDisplayName(*f));
        if (f->Id == QLatin1String("MVIN")) {
            // An emptied MVIN clears both boxes only if an index was there to be shown.
            if (v.isEmpty()) {
                // The value shown came from the movement index: emptied, it takes
                // the count with it. A count without an index showed nothing and stays.
                if (Trim(mp4.GetFirstValue(QString::fromUtf8("\u00A9mvi"))).isEmpty()) continue;
                mp4.SetValues(QString::fromUtf8("\u00A9mvi"), QString());
                mp4.SetValues(QString::fromUtf8("\u00A9mvc"), QString());
                continue;
            }
            // "2/4" splits into index "2" and count "4". A value with no slash becomes the index
            // and clears the count.
            const qsizetype slash = v.indexOf(QChar('/'));
            mp4.SetValues(QString::fromUtf8("\u00A9mvi"), slash >= 0 ? v.left(slash) : v);
            mp4.SetValues(QString::fromUtf8("\u00A9mvc"), slash >= 0 ? v.mid(slash + 1) : QString());
        } else {
            mp4.SetValues(f->Mp4Box, v);
        }
    }
    // With NoUseMultiMP4 set, the joined values are saved as they stand and are not split again.
    if (!options->NoUseMultiMP4) mp4.SplitMultiValues(options->Delimiter, &table->Mp4EnabledCrList);
    model.KeptFormatObject = &mp4;
    return mp4.Save(&model, resultCode);
}

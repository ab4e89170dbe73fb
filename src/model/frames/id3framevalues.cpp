// The texts the tag model holds for the frames of an ID3v2 tag and for the
// pseudo frames that describe an MP3 file.
#include "model/frames/id3framevalues.h"

#include "model/frames/editability.h"
#include "model/frames/frametable.h"
#include "model/frames/tagframe.h"
#include "settings/optionstore.h"
#include "tag/id3/id3binaryframes.h"
#include "tag/id3/id3contentframes.h"
#include "tag/id3/id3controller.h"
#include "tag/id3/id3counterframes.h"
#include "tag/id3/id3helpers.h"
#include "tag/id3/id3textframes.h"
#include "tag/id3/id3urlframes.h"
#include "tag/id3/id3v1.h"

#include <exception>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

bool IsBeforeV24(const TVkID3Controller& controller)
{
    const TVkID3Version v = controller.GetVersion();
    return v == ive2_2 || v == ive2_3;
}

// Items of a list frame joined by the delimiter. ID3v2.2/2.3 lists were split at
// "/" (or ";" for genres) when read: "AC/DC" is put together again on request,
// and the " / " that some players write around the slash counts as one break.
QString ListFrameText(const TVkID3SimpleListFrame& frame, const TVkID3Controller& controller, bool restoreAcDc,
                      const QString& delimiter)
{
    QString text = frame.List().join(kCrLf);
    if (IsBeforeV24(controller)) {
        if (frame.GetSeparator() == QLatin1Char('/') && restoreAcDc)
            text.replace(QStringLiteral("AC\r\nDC"), QStringLiteral("AC/DC"));
        text.replace(QStringLiteral(" \r\n "), delimiter);
    }
    return text.replace(kCrLf, delimiter);
}

QString RealFrameText(TVkID3Frame* f, const TVkID3Controller& controller, bool restoreAcDc, const QString& delimiter)
{
    // Each frame class answers one FrameClass value (the frame factory makes
    // the class from it): a switch instead of a chain of type casts, which
    // costs little for every frame of every file read.
    using C = TVkID3FrameClass;
    switch (f->FrameClass()) {
    case C::Text: {
        QString text = static_cast<TVkID3TextFrame*>(f)->GetText();
        // ID3v2.4 separates several values with a null character.
        if (controller.GetVersion() == ive2_4) text.replace(QChar(0), delimiter);
        return text;
    }
    case C::Number: return QString::number(static_cast<TVkID3NumberFrame*>(f)->Value());
    case C::User: {
        QString text = static_cast<TVkID3UserFrame*>(f)->Value();
        if (controller.GetVersion() == ive2_4) text.replace(QChar(0), delimiter);
        return text;
    }
    case C::Picture: return static_cast<TVkID3PictureFrame*>(f)->GetInfoString();
    case C::Timestamp: return static_cast<TVkID3TimestampFrame*>(f)->GetText();
    case C::Content: return static_cast<TVkID3ContentFrame*>(f)->Text();
    case C::URL: return QString::fromLatin1(static_cast<TVkID3URLFrame*>(f)->URL());
    case C::URLUser: return QString::fromLatin1(static_cast<TVkID3URLUserFrame*>(f)->URL());
    case C::SimpleList:
        return ListFrameText(*static_cast<TVkID3SimpleListFrame*>(f), controller, restoreAcDc, delimiter);
    case C::DoubleList: {
        const auto* d = static_cast<TVkID3DoubleListFrame*>(f);
        return d->List().Text().chopped(d->List().Count() ? 2 : 0);
    }
    case C::PlayCounter: return QString::number(static_cast<TVkID3PlayCounterFrame*>(f)->Counter());
    case C::Popularimeter: return QString::number(static_cast<TVkID3PopularimeterFrame*>(f)->Rating());
    default: return {};
    }
}

QString ChannelModeText(TVkMPEGChannelMode mode)
{
    switch (mode) {
    case mcStereo: return QStringLiteral("stereo");
    case mcJointStereo: return QStringLiteral("J-stereo");
    case mcDualChannel: return QStringLiteral("dual");
    case mcSingleChannel: return QStringLiteral("mono");
    }
    return {};
}

QString VersionText(TVkID3Version v)
{
    switch (v) {
    case iveLowerThan2_2: return QStringLiteral("<ID3v2.2");
    case ive2_2: return QStringLiteral("ID3v2.2");
    case ive2_3: return QStringLiteral("ID3v2.3");
    case ive2_4: return QStringLiteral("ID3v2.4");
    case iveHigherThan2_4: return QStringLiteral(">ID3v2.4");
    }
    return {};
}

QString CodecText(const TVkID3FileInfo& info)
{
    QString text;
    switch (info.Version()) {
    case mvVersion25: text = QStringLiteral("MPEG Ver.2.5 "); break;
    case mvReserved: text = QStringLiteral("MPEG ver.? "); break;
    case mvVersion2: text = QStringLiteral("MPEG Ver.2 "); break;
    case mvVersion1: text = QStringLiteral("MPEG Ver.1 "); break;
    }
    switch (info.Layer()) {
    case mlNotDefined: text += QStringLiteral("Layer?"); break;
    case mlLayerIII: text += QStringLiteral("Layer3"); break;
    case mlLayerII: text += QStringLiteral("Layer2"); break;
    case mlLayerI: text += QStringLiteral("Layer1"); break;
    }
    return text;
}

// The encoding the tag's editable text frames use: the first one that is not
// UTF-16 decides; numbers, dates and positions are left out because they are
// written in ISO-8859-1 whatever the tag's encoding.
QString EncodingText(const TVkID3Controller& controller)
{
    static const QList<TVkID3FrameID> ignored{fiBPM, fiDate, fiTime, fiPartInSet, fiTrackNum, fiYear};
    const auto table = CurrentFrameTable();
    if (!table) return QStringLiteral("UTF-16");
    const TVkID3Frames& frames = controller.Frames();
    for (int i = 0; i < frames.GetCount(); ++i) {
        const TVkID3Frame* any = frames.GetFrame(i);
        if (any->FrameClass() != TVkID3FrameClass::Text) continue;   // the class of TVkID3TextFrame alone
        const auto* f = static_cast<const TVkID3TextFrame*>(any);
        if (ignored.contains(f->FrameID())) continue;
        const TTagFrame* def = table->FindTagFrameById(QString::fromLatin1(f->GetFrameName()));
        if (!def || !IsFrameEditableFor(*def, nullptr, false)) continue;
        switch (f->Encoding()) {
        case ienUTF_16: continue;
        case ienISO_8859_1: return kID3AutoEncodingText;
        case ienUTF_8: return QStringLiteral("UTF-8");
        case ienUTF_16BE: return QStringLiteral("UTF-16BE");
        }
    }
    return QStringLiteral("UTF-16");
}

// Pseudo frames; `text` receives the result as far as it is built, so that an
// error leaves the part computed before it.
void PseudoFrameText(const QString& id, TVkID3Controller& controller, QString& text)
{
    TVkID3FileInfo& info = controller.FileInfo();
    if (id == QLatin1String("File_Size")) text = QString::number(info.FileSize());
    else if (id == QLatin1String("File_Sec")) text = ID3PlayTimeText(info.LengthInSec());
    else if (id == QLatin1String("Tag_Size")) text = QString::number(controller.Header().Size());
    else if (id == QLatin1String("Pad_Size")) text = QString::number(qMax(0, Id3FreePadding(&controller)));
    else if (id == QLatin1String("SamplingRate")) text = QString::number(info.SamplingRateFrequency()) + QStringLiteral("Hz");
    else if (id == QLatin1String("ChannelMode")) text = ChannelModeText(info.ChannelMode());
    else if (id == QLatin1String("Tag_Style")) {
        text = VersionText(controller.GetVersion());
        const bool v1 = info.EndChecked() ? info.EndsWithID3v1Tag() : FileHasID3v1Tag(controller.FileName());
        if (v1) text += QStringLiteral(";v1");
    } else if (id == QLatin1String("ID3v2_Unsync")) {
        if (controller.Header().Flags().Contains(hfUnsynchronisation)) text = kID3UnsyncText;
    } else if (id == QLatin1String("ID3v2_Encoding")) text = EncodingText(controller);
    else if (!info.GetIsValid()) return;
    else if (id == QLatin1String("Codec_Info")) text = CodecText(info);
    else if (id == QLatin1String("Bitrate")) {
        text = QString::number(info.Bitrate()) + QLatin1Char('k');
        if (info.IsVBR()) text += QStringLiteral("(VBR)");
    } else if (id == QLatin1String("FrameCount")) text = QString::number(info.FrameCount());
}

} // namespace

QString ID3PlayTimeText(qint64 seconds)
{
    // Whole hours: a play time of a day or more is not wrapped round to 0 hours.
    const qint64 h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    const QString ss = QStringLiteral("%1").arg(s, 2, 10, QLatin1Char('0'));
    if (h > 0) return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(ss);
    return QStringLiteral("%1:%2").arg(m).arg(ss);
}

QString GetID3v2FrameValueText(const TTagFrame& frame, TVkID3Controller& controller, TVkID3Frame* id3Frame,
                               bool restoreAcDc, const QString& delimiter)
{
    QString text;
    try {
        if (frame.FrameID != 0) {
            if (id3Frame) text = RealFrameText(id3Frame, controller, restoreAcDc, delimiter);
        } else {
            PseudoFrameText(frame.Id, controller, text);
        }
    } catch (const std::exception&) {
        // A frame or file that cannot be read gives the text built so far.
    }
    return text;
}

QString GetID3v2FrameValueText(const TTagFrame& frame, TVkID3Controller& controller, TVkID3Frame* id3Frame,
                               bool restoreAcDc)
{
    return GetID3v2FrameValueText(frame, controller, id3Frame, restoreAcDc, CurrentOptions()->Delimiter);
}

// Writing one value of the tag model into the frames of an open ID3v2 tag: which
// existing frame receives it, when frames are added or taken out, and how the
// value is put into each frame class.
#include "model/frames/id3framevalues.h"

#include "model/frames/tagframe.h"
#include "platform/stringlist.h"
#include "settings/optionstore.h"
#include "tag/id3/id3binaryframes.h"
#include "tag/id3/id3contentframes.h"
#include "tag/id3/id3controller.h"
#include "tag/id3/id3counterframes.h"
#include "tag/id3/id3framefind.h"
#include "tag/id3/id3textframes.h"
#include "tag/id3/id3urlframes.h"

#include <exception>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Choices of the options about comment languages and rating frames.
enum { clFirst = 0, clLast = 1, clNew = 2 };                         // COMMlangR
enum { cwKeep = 0, cwSetLanguage = 1, cwNewFrame = 2 };              // COMMlangW
enum { pwReadOnly = 0, pwOwnerFrame = 1, pwRemoveOthers = 2, pwAll = 3 };   // POPM_W

// A whole text read as a decimal integer; 0 when it is not one.
qint64 DecimalValue(const QString& text)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok, 10);
    return ok ? v : 0;
}

// The text a frame that holds `current` is given for the model's `value`.
// The tag cache keeps every line break inside a value as CR LF, so a value
// read from it can differ from the file's frame in its line breaks alone
// (a bare LF there): such a frame keeps its text, and a save changes only
// what the user changed.
QString KeepingLineBreaks(const QString& current, const QString& value)
{
    if (current == value || !value.contains(QLatin1Char('\r'))) return value;
    const auto fold = [](QString t) {
        return t.replace(kCrLf, QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    };
    return fold(current) == fold(value) ? current : value;
}

QStringList LinesOf(const QString& text)
{
    TStringList lines;
    lines.SetText(text);
    QStringList out;
    for (int i = 0; i < lines.Count(); ++i) out.append(lines[i]);
    return out;
}

// Comment or lyrics frame without a description that receives the value.
TVkID3Frame* ChooseContentFrame(TVkID3Controller& controller, TVkID3FrameID id, const TOptions& options)
{
    QVector<TVkID3ContentFrame*> plain;
    for (TVkID3ContentFrame* f : FramesOf<TVkID3ContentFrame>(&controller, id))
        if (f->Description().isEmpty()) plain.append(f);
    // Of several frames in the preferred language (taggers differ in its
    // case), the value goes into the last: the one the reader shows.
    const QString language = options.COMMlangSt;
    for (auto it = plain.crbegin(); it != plain.crend(); ++it)
        if (QString::fromLatin1((*it)->Language()).compare(language, Qt::CaseInsensitive) == 0) return *it;
    // No frame has the preferred language. A new frame is written where the
    // options ask for one, and also where the reader showed none of the others
    // (reading choice "new"): a value the user never saw is not overwritten.
    if (plain.isEmpty() || options.COMMlangW == cwNewFrame || options.COMMlangR == clNew) return nullptr;
    return options.COMMlangR == clLast ? plain.last() : plain.first();
}

template <class T>
TVkID3Frame* FindUserFrame(TVkID3Controller& controller, TVkID3FrameID id, const QString& description)
{
    for (T* f : FramesOf<T>(&controller, id))
        if (f->Description().compare(description, Qt::CaseInsensitive) == 0) return f;
    return nullptr;
}

// The rating frame that receives the value; with "remove others" the frames of
// other owners are taken out of the tag first.
TVkID3Frame* ChooseRatingFrame(TVkID3Controller& controller, const TOptions& options, bool emptyValue)
{
    const QByteArray owner = options.GetPopmOwnerId();
    const QVector<TVkID3PopularimeterFrame*> all = FramesOf<TVkID3PopularimeterFrame>(&controller, fiPopularimeter);
    TVkID3PopularimeterFrame* ownerFrame = nullptr;
    for (TVkID3PopularimeterFrame* f : all)
        if (f->EMailAddress() == owner) {
            ownerFrame = f;
            break;
        }
    switch (options.POPM_W) {
    case pwReadOnly: return ownerFrame ? ownerFrame : (all.isEmpty() ? nullptr : all.first());
    case pwOwnerFrame: return ownerFrame;
    case pwRemoveOthers: {
        TVkID3Frame* last = nullptr;
        for (TVkID3PopularimeterFrame* f : all) {
            if (f->EMailAddress() != owner) controller.Frames().Remove(f);
            else last = f;
        }
        return last;
    }
    case pwAll:
        // Every rating frame gets the value; the owner's own frame is reused
        // rather than added a second time. An empty value removes nothing.
        return emptyValue ? nullptr : ownerFrame;
    default: return nullptr;
    }
}

// Adds the frame for the definition; null when the controller refuses it.
TVkID3Frame* AddDefinedFrame(const TTagFrame& frame, TVkID3Controller& controller, const TOptions& options)
{
    const auto id = TVkID3FrameID(frame.FrameID);
    try {
        TVkID3Frame* f = controller.AddFrame(id);
        if (!f) return nullptr;
        if (auto* p = dynamic_cast<TVkID3PopularimeterFrame*>(f)) p->SetEMailAddress(options.GetPopmOwnerId());
        else if (auto* u = dynamic_cast<TVkID3UserFrame*>(f)) u->SetDescription(frame.Description);
        else if (auto* uu = dynamic_cast<TVkID3URLUserFrame*>(f)) uu->SetDescription(frame.Description);
        else if (auto* c = dynamic_cast<TVkID3ContentFrame*>(f)) c->SetLanguage(options.COMMlangSt.toLatin1());
        return f;
    } catch (const std::exception&) {
        return nullptr;
    }
}

// URL frames: one URL per line, empty and repeated lines dropped. WCOM and WOAR
// may occur several times and get one frame per URL; the others keep the first.
TVkID3Frame* WriteUrlList(TVkID3URLFrame& target, TVkID3Controller& controller, const QString& value)
{
    QStringList lines = LinesOf(value);
    for (int i = int(lines.size()) - 1; i >= 1; --i)
        if (lines[i].isEmpty() || lines.indexOf(lines[i]) < i) lines.removeAt(i);
    target.SetURL(lines.value(0).toLatin1());
    TVkID3Frame* result = &target;
    const TVkID3FrameID id = target.FrameID();
    if (id != fiWWWCommercialInfo && id != fiWWWArtist) return result;
    for (int i = 1; i < lines.size(); ++i) {
        auto* extra = AddFrameOf<TVkID3URLFrame>(&controller, id);
        extra->SetURL(lines[i].toLatin1());
        result = extra;
    }
    return result;
}

// List frames: the delimiter becomes the item break. Before ID3v2.4 the list is
// joined with "/", so "AC/DC" is handed over as two items that join back to it.
void WriteList(TVkID3SimpleListFrame& target, const TVkID3Controller& controller, const QString& value,
               const TOptions& options)
{
    const bool beforeV24 = controller.GetWriteVersion() != ive2_4;
    const QString itemBreak = beforeV24 && options.ID3DelimFB2K ? QStringLiteral(" \r\n ") : kCrLf;
    QString text = options.ReplaceDelimiterWith(value, itemBreak);
    if (target.GetSeparator() == QLatin1Char('/')) text.replace(QStringLiteral("AC/DC"), QStringLiteral("AC\r\nDC"));
    target.SetList(LinesOf(text));
}

// Puts the value into the frame by the frame's class.
TVkID3Frame* WriteByClass(TVkID3Frame* target, TVkID3Controller& controller, const QString& value,
                          const TOptions& options)
{
    // ID3v2.4 separates several values with a null character.
    const bool v24 = controller.GetWriteVersion() == ive2_4;
    if (auto* t = dynamic_cast<TVkID3TextFrame*>(target)) {
        t->SetText(KeepingLineBreaks(t->Text(), v24 ? options.ReplaceDelimiterWith(value, QString(QChar(0))) : value));
    } else if (auto* n = dynamic_cast<TVkID3NumberFrame*>(target)) {
        QString text = value;
        if (n->FrameID() == fiYear) text.remove(QLatin1Char('-'));
        n->SetValue(quint32(DecimalValue(text)));
    } else if (auto* u = dynamic_cast<TVkID3UserFrame*>(target)) {
        u->SetValue(KeepingLineBreaks(u->Value(), v24 ? options.ReplaceDelimiterWith(value, QString(QChar(0))) : value));
    } else if (auto* ts = dynamic_cast<TVkID3TimestampFrame*>(target)) {
        QString text = value;
        text.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char('.'), QLatin1Char('-'));
        if (text.size() >= 11 && text[10] == QLatin1Char(' ')) text[10] = QLatin1Char('T');
        ts->SetText(text);
    } else if (auto* c = dynamic_cast<TVkID3ContentFrame*>(target)) {
        c->SetText(KeepingLineBreaks(c->Text(), value));
    } else if (auto* url = dynamic_cast<TVkID3URLFrame*>(target)) {
        return WriteUrlList(*url, controller, value);
    } else if (auto* uu = dynamic_cast<TVkID3URLUserFrame*>(target)) {
        uu->SetURL(value.toLatin1());
    } else if (auto* l = dynamic_cast<TVkID3SimpleListFrame*>(target)) {
        WriteList(*l, controller, value, options);
    } else if (auto* d = dynamic_cast<TVkID3DoubleListFrame*>(target)) {
        TStringList lines;
        lines.SetText(value);
        d->SetList(lines);
    }
    return target;
}

} // namespace

TVkID3Frame* SetID3v2FrameText(const TTagFrame& frame, TVkID3Controller& controller, const QString& value,
                               const TOptions& options)
{
    // Pseudo frames describe the file and have no frame in the tag.
    if (!frame.Editable || frame.FrameID == fiErrorFrame) return nullptr;
    const auto id = TVkID3FrameID(frame.FrameID);

    TVkID3Frame* target = nullptr;
    switch (id) {
    case fiWWWCommercialInfo:
    case fiWWWArtist: {
        for (TVkID3Frame* f = nullptr; controller.FindFirstFrame(id, f); f = nullptr) controller.Frames().Remove(f);
        break;
    }
    case fiComment:
    case fiUnsyncedLyrics: target = ChooseContentFrame(controller, id, options); break;
    case fiUserText: target = FindUserFrame<TVkID3UserFrame>(controller, id, frame.Description); break;
    case fiWWWUser: target = FindUserFrame<TVkID3URLUserFrame>(controller, id, frame.Description); break;
    case fiPopularimeter: target = ChooseRatingFrame(controller, options, value.isEmpty()); break;
    default: target = controller.Frames().FindFrame(id); break;
    }

    if (value.isEmpty()) {
        // A compressed or encrypted frame is kept unread and shows no value, so
        // an empty value is what the model read from it: it stays in the tag.
        if (target && !target->IsOpaque()) controller.Frames().Remove(target);
        return target;
    }
    if (!target) {
        target = AddDefinedFrame(frame, controller, options);
        if (!target) return nullptr;
    }

    auto* content = dynamic_cast<TVkID3ContentFrame*>(target);
    // The language is not set where another frame already has it: the two
    // would be duplicates and one of them would be dropped.
    if (content && frame.ValueKind == vkMultiLine &&
        (options.COMMlangW == cwSetLanguage || options.COMMlangW == cwNewFrame) &&
        !content->LanguageOfATwin(options.COMMlangSt.toLatin1()))
        content->SetLanguage(options.COMMlangSt.toLatin1());

    if (id == fiPopularimeter) {
        const auto rating = quint8(DecimalValue(value) & 0xFF);
        if (options.POPM_W != pwAll) {
            if (auto* p = dynamic_cast<TVkID3PopularimeterFrame*>(target)) p->SetRating(rating);
            return target;
        }
        TVkID3PopularimeterFrame* last = nullptr;
        for (TVkID3PopularimeterFrame* f : FramesOf<TVkID3PopularimeterFrame>(&controller, fiPopularimeter)) {
            f->SetRating(rating);
            last = f;
        }
        return last;
    }
    return WriteByClass(target, controller, value, options);
}

TVkID3Frame* SetID3v2FrameText(const TTagFrame& frame, TVkID3Controller& controller, const QString& value)
{
    return SetID3v2FrameText(frame, controller, value, *CurrentOptions());
}

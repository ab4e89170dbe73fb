// ID3v2 tags and the tag model, in both directions.
#include "model/convert/id3convert.h"

#include "common/delimitedtext.h"
#include "model/frames/editability.h"
#include "model/frames/frametable.h"
#include "model/frames/id3framevalues.h"
#include "model/frames/tagframe.h"
#include "model/taglist.h"
#include "platform/stringhash.h"
#include "settings/optionstore.h"
#include "tag/id3/id3contentframes.h"
#include "tag/id3/id3controller.h"
#include "tag/id3/id3counterframes.h"
#include "tag/id3/id3framefind.h"
#include "tag/id3/id3urlframes.h"

#include <mutex>
#include <unordered_map>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The parts of a frame that make its key: the frame id text, and the
// description and language of the frame classes that have them.
struct TFrameKeyParts {
    QString Id;
    QString Description;
    QString Language;
};

TFrameKeyParts KeyPartsOf(const TVkID3Frame& f)
{
    TFrameKeyParts parts{QString::fromLatin1(f.GetFrameName()), {}, {}};
    // Each frame class answers one FrameClass value: no type casts to try
    // for every frame read.
    switch (f.FrameClass()) {
    case TVkID3FrameClass::Content: {
        const auto& c = static_cast<const TVkID3ContentFrame&>(f);
        parts.Description = c.Description();
        parts.Language = QString::fromLatin1(c.Language());
        break;
    }
    case TVkID3FrameClass::User: parts.Description = static_cast<const TVkID3UserFrame&>(f).Description(); break;
    case TVkID3FrameClass::URLUser: parts.Description = static_cast<const TVkID3URLUserFrame&>(f).Description(); break;
    default: break;
    }
    return parts;
}

// File-information pseudo keys (File_Sec to FrameCount) from the controller; an
// empty text removes the key's "N/A" preset.
void ReadFileInfoValues(TTagList& model, const TFrameTable& table, TVkID3Controller& controller)
{
    for (int i = table.FirstInfoPseudoFrame; i < table.PseudoFrameCount; ++i) {
        const TTagFrame* def = table.TagFrameAtRow(i + 1);
        if (def && def->FrameID == fiErrorFrame)
            model.SetValues(table.Row(i + 1).Key, GetID3v2FrameValueText(*def, controller, nullptr, true));
    }
}

// Which comment or lyrics frame the model shows, decided per frame id: the last
// one in the preferred language, else the first, the last or none as the
// reading option says.
class TCommentChoice {
public:
    explicit TCommentChoice(const TOptions& options) : FOptions(options) {}
    void Store(TTagList& model, const QString& key, TVkID3FrameID id, const QString& language, const QString& text)
    {
        const int i = id == fiComment ? 0 : 1;
        if (!FMet[i]) {
            FMet[i] = true;
            if (FOptions.COMMlangR == 0) model.SetValues(key, text);
        }
        if (language.compare(FOptions.COMMlangSt, Qt::CaseInsensitive) == 0) {
            model.SetValues(key, text);
            FMatched[i] = true;
        }
        if (!FMatched[i] && FOptions.COMMlangR == 1) model.SetValues(key, text);
    }

private:
    const TOptions& FOptions;
    bool FMet[2] = {false, false};
    bool FMatched[2] = {false, false};
};

// A year frame may hold a whole date (YYYYMMDD or YYYYMM): the year is kept and
// the day and month are returned in the TDAT form (DDMM).
QString SplitYearText(QString& text)
{
    QString dayMonth;
    if (text.size() >= 8) dayMonth = text.mid(6, 2) + text.mid(4, 2);
    else if (text.size() >= 6) dayMonth = QStringLiteral("01") + text.mid(4, 2);
    if (text.size() >= 5) text.truncate(4);
    return dayMonth;
}

void ReadModelLines(TTagList& model, const TFrameTable& table, TVkID3Controller& controller, const TOptions& options)
{
    TCommentChoice comments(options);
    const QByteArray popmOwner = options.GetPopmOwnerId();
    QString dayMonth;
    // Texts of a key met again are gathered here and set once at the end:
    // appending each to the model line would copy the growing text every time.
    struct TJoined {
        QString Text;
        bool Grown = false;
    };
    std::unordered_map<QString, TJoined, TStringHash> joined;
    const TVkID3Frames& frames = controller.Frames();
    for (int i = 0; i < frames.GetCount(); ++i) {
        TVkID3Frame* f = frames.GetFrame(i);
        const TFrameKeyParts parts = KeyPartsOf(*f);
        const bool isComment = f->FrameID() == fiComment || f->FrameID() == fiUnsyncedLyrics;
        // Comments with a description (players' private notes) are not shown.
        if (isComment && !parts.Description.isEmpty()) continue;
        QString key = parts.Id;
        if (!parts.Description.isEmpty()) key += QLatin1Char(';') + parts.Description;
        const TTagFrame* def = table.FindTagFrameById(key);
        if (!def) continue;
        QString text = GetID3v2FrameValueText(*def, controller, f, true, options.Delimiter);
        if (f->FrameID() == fiYear && !text.isEmpty()) {
            const QString dm = SplitYearText(text);
            if (!dm.isEmpty()) dayMonth = dm;
        }
        if (text.isEmpty()) continue;
        if (isComment) {
            comments.Store(model, key, f->FrameID(), parts.Language, text);
        } else if (auto* popm = f->FrameClass() == TVkID3FrameClass::Popularimeter
                                    ? static_cast<TVkID3PopularimeterFrame*>(f)
                                    : nullptr) {
            // The first rating stays unless the preferred owner's comes later.
            if (model.IndexOfName(key) < 0 || popm->EMailAddress() == popmOwner) model.SetValues(key, text);
        } else if (auto it = joined.find(key); it != joined.end()) {
            it->second.Text += kCrLf + text;
            it->second.Grown = true;
        } else {
            // A new line's value is this text: it is kept without copying it out of the line.
            const bool newLine = model.IndexOfName(key) < 0 && !key.contains(model.NameValueSeparator);
            if (SetNameValue(model, key, text, kCrLf, false))
                joined.emplace(key, TJoined{newLine ? text : model.Values(key), false});
        }
    }
    // Only texts that grew differ from their line (no other branch sets these keys).
    for (const auto& [key, entry] : joined)
        if (entry.Grown && model.Values(key) != entry.Text) model.SetValues(key, entry.Text);
    // A TDAT frame of the file wins over a date found in a year frame.
    if (model.Values(QStringLiteral("TDAT")).isEmpty() && !dayMonth.isEmpty())
        model.SetValues(QStringLiteral("TDAT"), dayMonth);
}

// The readable listing of every frame for the file-information text.
void ReadInfoListing(TTagList& model, TVkID3Controller& controller)
{
    model.Add(QStringLiteral("[ID3v2_Tags]"));
    const TVkID3Frames& frames = controller.Frames();
    for (int i = 0; i < frames.GetCount(); ++i) {
        TVkID3Frame* f = frames.GetFrame(i);
        const TFrameKeyParts parts = KeyPartsOf(*f);
        const TTagFrame def(parts.Id, parts.Description, QString(), QString(), QString(), false);
        // Several values are listed with "/" between them, so they are joined
        // with line breaks first and those are rewritten below.
        QString text = GetID3v2FrameValueText(def, controller, f, true, kCrLf);
        if (text.isEmpty()) continue;
        QString key = parts.Id;
        if (!parts.Language.isEmpty()) key += QLatin1Char('(') + parts.Language + QLatin1Char(')');
        if (!parts.Description.isEmpty()) key += QLatin1Char(';') + parts.Description;
        if (def.ValueKind == vkPairList) {
            text.replace(QLatin1Char('='), QLatin1Char(':')).replace(kCrLf, QStringLiteral(";"));
        } else if (def.ValueKind == vkTextList) {
            text.replace(kCrLf, QStringLiteral("/"));
        } else if (def.FrameID == fiYear) {
            if (text.size() >= 5) text.insert(4, QLatin1Char('-'));
            if (text.size() >= 8) text.insert(7, QLatin1Char('-'));
        } else if (auto* popm = f->FrameClass() == TVkID3FrameClass::Popularimeter
                                    ? static_cast<TVkID3PopularimeterFrame*>(f)
                                    : nullptr) {
            key += QLatin1Char(';') + QString::fromLatin1(popm->EMailAddress());
        }
        SetNameValue(model, key, text, QStringLiteral(";"), false);
    }
}

// ---- writing ----

TVkID3Version TargetVersion(const QString& style, const TVkID3Controller& controller)
{
    if (style.contains(QLatin1String("v2.4"))) return ive2_4;
    if (style.contains(QLatin1String("v2.3"))) return ive2_3;
    if (style.contains(QLatin1String("v2.2"))) return ive2_2;
    if (style.contains(QLatin1String("v2"))) return controller.GetVersion();
    return ive2_3;
}

TVkID3ForceEncoding WriteEncoding(const QString& text, TVkID3Version target)
{
    if (text == kID3AutoEncodingText) return ifeAuto;
    if (text == QLatin1String("ISO-8859-1")) return ifeISO_8859_1;
    // UTF-16BE and UTF-8 exist only in ID3v2.4.
    if (text == QLatin1String("UTF-16BE")) return target == ive2_4 ? ifeUTF_16BE : ifeUTF_16;
    if (text == QLatin1String("UTF-8")) return target == ive2_4 ? ifeUTF_8 : ifeUTF_16;
    return ifeUTF_16;
}

quint16 KindOfVersion(TVkID3Version v)
{
    switch (v) {
    case ive2_4: return 0x0401;
    case ive2_2: return 0x0201;
    default: return 0x0301;
    }
}

bool IsUserFrameId(TVkID3FrameID id) { return id == fiUserText || id == fiWWWUser; }

// The value of a user frame (TXXX, WXXX) as the reader builds it: the values
// of all frames of the id whose description is the definition's, ignoring
// case, joined by CR LF; `frames` receives those frames in tag order.
QString UserFrameText(const TTagFrame& def, TVkID3Controller& controller, const QString& delimiter,
                      QVector<TVkID3Frame*>& frames)
{
    QString text;
    for (TVkID3Frame* f = nullptr; controller.FindNextFrame(TVkID3FrameID(def.FrameID), f);) {
        if (KeyPartsOf(*f).Description.compare(def.Description, Qt::CaseInsensitive) != 0) continue;
        frames.append(f);
        const QString value = GetID3v2FrameValueText(def, controller, f, true, delimiter);
        if (!value.isEmpty()) text += (text.isEmpty() ? QString() : kCrLf) + value;
    }
    return text;
}

// User frames without a description. The reader files them under the bare id
// (TXXX, WXXX); a save leaves them exactly as they are unless the model's value
// differs from what the file holds. A tag may hold only one user frame per
// description, so a changed value goes into the first of them and any others go.
void WriteDescriptionlessUserFrames(const TTagFrame& def, TTagList& model, TVkID3Controller& controller,
                                    const TOptions& options)
{
    // An edit through the row's display key ("TXXX;") counts before the bare key.
    const QString displayKey = FrameDisplayName(def);
    const QString value = model.IndexOfName(displayKey) >= 0 ? model.Values(displayKey) : model.Values(def.Id);
    QVector<TVkID3Frame*> frames;
    if (value == UserFrameText(def, controller, options.Delimiter, frames)) return;
    TVkID3Frame* target = frames.isEmpty() ? nullptr : frames.takeFirst();
    if (value.isEmpty()) frames.prepend(target);
    else if (!target) target = controller.AddFrame(TVkID3FrameID(def.FrameID));
    for (TVkID3Frame* f : frames)
        if (f) controller.Frames().Remove(f);
    if (value.isEmpty()) return;
    if (auto* u = dynamic_cast<TVkID3UserFrame*>(target))
        u->SetValue(controller.GetWriteVersion() == ive2_4 ? options.ReplaceDelimiterWith(value, QString(QChar(0))) : value);
    else if (auto* uu = dynamic_cast<TVkID3URLUserFrame*>(target)) uu->SetURL(value.toLatin1());
}

void WriteRows(TTagList& model, const TFrameTable& table, TVkID3Controller& controller, const TOptions& options)
{
    const bool datesAsV23 = model.Kind == 0x0201 || model.Kind == 0x0301;
    bool descriptionlessDone[2] = {false, false};
    for (int r = 1; r <= table.RowCount(); ++r) {
        const TTagFrame* def = table.TagFrameAtRow(r);
        if (!def) continue;
        // An ID3v2.2/2.3 file keeps its date in TYER, TDAT and TIME.
        if (def->FrameID == fiRecordingTime && datesAsV23) continue;
        if (!IsFrameEditableFor(*def, &model, true, options)) continue;
        const auto id = TVkID3FrameID(def->FrameID);
        if (IsUserFrameId(id) && def->Description.isEmpty()) {
            bool& done = descriptionlessDone[id == fiUserText ? 0 : 1];
            if (!done) WriteDescriptionlessUserFrames(*def, model, controller, options);
            done = true;
            continue;
        }
        const QString key = FrameDisplayName(*def);
        if (IsUserFrameId(id)) {
            // Several frames of one description (taggers differ in its case)
            // stay as they are while the model holds what they hold; a changed
            // value goes into the first of them and the others go.
            QVector<TVkID3Frame*> frames;
            const QString held = UserFrameText(*def, controller, options.Delimiter, frames);
            if (frames.size() > 1) {
                if (model.Values(key) == held) continue;
                for (int i = 1; i < frames.size(); ++i) controller.Frames().Remove(frames[i]);
            }
        }
        TVkID3Frame* f = SetID3v2FrameText(*def, controller, model.Values(key), options);
        // The model takes the time stamp in the form the frame stores it.
        if (f && def->ValueKind == vkDateTime) {
            const QString stored = GetID3v2FrameValueText(*def, controller, f, true, options.Delimiter);
            std::unique_lock lock(model.Lock);
            model.SetValues(key, stored);
        }
    }
}

} // namespace

void ID3v2ToTagList(TTagList& model, TVkID3Controller& controller, bool infoMode)
{
    const auto table = CurrentFrameTable();
    if (!table) return;
    const auto options = CurrentOptions();
    ReadFileInfoValues(model, *table, controller);
    if (infoMode) ReadInfoListing(model, controller);
    else ReadModelLines(model, *table, controller, *options);
}

bool TagListToID3v2(TTagList& model, TVkID3Controller& controller, const QString& style)
{
    const auto table = CurrentFrameTable();
    const auto options = CurrentOptions();
    const TVkID3Version target = TargetVersion(style, controller);

    TVkID3HeaderFlags flags = controller.Header().Flags();
    const bool unsync = model.Values(QStringLiteral("ID3v2_Unsync")) == kID3UnsyncText;
    if (unsync) flags.Include(hfUnsynchronisation);
    else flags.Exclude(hfUnsynchronisation);
    controller.Header().SetFlags(flags);
    // Switched off means no frame stays unsynchronised either (2.4 frames may
    // carry the flag on their own).
    if (!unsync) {
        for (int i = 0; i < controller.Frames().GetCount(); ++i) {
            TVkID3Frame* f = controller.Frames().GetFrame(i);
            TVkID3FrameHeaderFlags frameFlags = f->Flags();
            frameFlags.Exclude(fhfUnsynchronisationApplied);
            f->SetFlags(frameFlags);
        }
    }
    controller.SetWriteEncodingAs(WriteEncoding(model.Values(QStringLiteral("ID3v2_Encoding")), target));

    if (table) WriteRows(model, *table, controller, *options);
    controller.Frames().RemoveEmptyFrames();

    const bool versionChanges = target != controller.GetVersion();
    if (versionChanges) controller.SetVersion(target);
    controller.Commit();
    // The kind follows the new version only once the file holds it.
    if (versionChanges) {
        std::unique_lock lock(model.Lock);
        model.Kind = KindOfVersion(controller.GetVersion());
    }
    return true;
}

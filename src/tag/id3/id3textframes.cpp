/*
 * Implements the text-based frames: a plain base text frame, texts that hold several values in
 * version 2.4, separated lists, numbers, and time stamps. Reading and writing go through the
 * stream's encoding byte and string primitives, and each GetFrameSize counts the same bytes its
 * WriteFrame emits. ChangeToVersion carries dates across versions: toward 2.4 the year, date and
 * time frames fill a time stamp, and toward 2.2 or 2.3 a time stamp fills them. Both directions go
 * through Find and FindOrCreate on the controller. Whether the controller is in its reading state
 * decides a list's separator and whether a list change is signalled.
 */
#include "tag/id3/id3textframes.h"

#include "platform/strutils.h"
#include "tag/id3/id3checks.h"
#include "tag/id3/id3framefind.h"

#include <QDate>

namespace {


// Fills TDRC from the year, date and time frames of a 2.2/2.3 tag, with just
// the fields they hold: a year alone stays a year. A date or time without a
// year gives no time stamp (no year is made up for it).
void ConvertDatesToV24(TVkID3Controller* c)
{
    // A time stamp that already exists is never overwritten.
    if (c->HasFrame(fiRecordingTime)) return;
    auto* yearFrame = FindFrameOf<TVkID3NumberFrame>(c, fiYear);
    if (!yearFrame) return;
    const quint32 v = yearFrame->Value();
    int year = int(v), month = 0, day = 0;
    // The year frame may hold a packed date: 20120531 gives year 2012, month 531/100 = 5 and day
    // 31, while 201205 gives year 2012 and month 5.
    if (v > 10000000) {
        year = int(v / 10000);
        month = int(v % 10000 / 100);
        day = int(v % 100);
    } else if (v > 100000) {
        year = int(v / 100);
        month = int(v % 100);
    }
    if (year < 1 || year > 9999) return;
    // A date frame holding exactly four digits, in day-month order, wins over the packed fields:
    // "3105" gives day 31, month 5.
    if (auto* dateFrame = FindFrameOf<TVkID3TextFrame>(c, fiDate)) {
        const QString ddmm = dateFrame->Text();
        bool okDay = false, okMonth = false;
        const int d = ddmm.left(2).toInt(&okDay), m = ddmm.mid(2, 2).toInt(&okMonth);
        if (ddmm.size() == 4 && okDay && okMonth) {
            day = d;
            month = m;
        }
    }
    // A bad month drops both month and day. A day the calendar lacks is dropped alone, so 2013
    // with "2902" becomes "2013-02".
    if (month < 1 || month > 12) month = day = 0;
    else if (day != 0 && !QDate(year, month, day).isValid()) day = 0;
    QString text = Format(QStringLiteral("%.4d"), {year});
    if (month > 0) text += Format(QStringLiteral("-%.2d"), {month});
    if (day > 0) {
        text += Format(QStringLiteral("-%.2d"), {day});
        // A time is added only after a full date, and needs hours below 24 and minutes below 60.
        // For example, year 2012, date "3105" and time "1430" give "2012-05-31T14:30:00".
        if (auto* timeFrame = FindFrameOf<TVkID3TextFrame>(c, fiTime)) {
            const QString hhmm = timeFrame->Text();
            bool okHour = false, okMinute = false;
            const int hh = hhmm.left(2).toInt(&okHour), mm = hhmm.mid(2, 2).toInt(&okMinute);
            if (hhmm.size() == 4 && okHour && okMinute && hh < 24 && mm < 60)
                text += Format(QStringLiteral("T%.2d:%.2d:00"), {hh, mm});
        }
    }
    TVkID3TimestampFrame::FindOrCreate(c, fiRecordingTime)->SetText(text);
}

} // namespace

// ---- TVkID3CustomTextFrame ----

void TVkID3CustomTextFrame::ReadFrame()
{
    // The encoding byte comes first and decides how the one string that follows is read.
    ReadEncoding();
    QString text;
    GetStream().ReadStringEnc(text);
    SetText(text);
}

void TVkID3CustomTextFrame::WriteFrame()
{
    WriteEncoding();
    GetStream().WriteStringEnc(GetText());
}

quint32 TVkID3CustomTextFrame::GetFrameSize(TVkID3Encoding encoding) const
{
    // The extra byte is the encoding byte. No terminator is counted, matching WriteFrame, which
    // writes none.
    return EncodedTextSize(GetText(), encoding) + 1;
}

bool TVkID3CustomTextFrame::GetIsEmpty() const
{
    // Empty means the text encodes to no bytes at all, leaving only the encoding byte.
    return GetFrameSize(FEncoding) <= 1;
}

bool TVkID3CustomTextFrame::SameUniqueIDAs(const TVkID3Frame* other) const
{
    // Any frame with the same kind counts as a duplicate, whatever its class, so each kind exists
    // only once.
    return other && other->FrameID() == FFrameID;
}

// Frames of the older versions, frames of 2.3 and 2.4, and frames of 2.4 alone; all other kinds
// are accepted in every version.
bool TVkID3CustomTextFrame::SupportsVersion(TVkID3Version version) const
{
    switch (FFrameID) {
    case fiDate: case fiTime: case fiOrigYear: case fiRecordingDates: case fiSize: case fiYear:
        return version == ive2_2 || version == ive2_3;
    case fiFileOwner: case fiEncoderSettings:
        return version == ive2_3 || version == ive2_4;
    case fiEncodingTime: case fiOrigReleaseTime: case fiRecordingTime: case fiReleaseTime:
    case fiTaggingTime: case fiMood: case fiProducedNotice: case fiSetSubTitle:
        return version == ive2_4;
    default: return true;
    }
}

void TVkID3CustomTextFrame::Clear()
{
    SetText(QString());
    TVkID3Frame::Clear();
}

void TVkID3CustomTextFrame::Assign(const TVkID3Frame* source)
{
    // Text is copied only from another text-based frame; the base part is assigned in every case.
    if (auto* t = dynamic_cast<const TVkID3CustomTextFrame*>(source)) SetText(t->GetText());
    TVkID3Frame::Assign(source);
}

bool TVkID3CustomTextFrame::CanAddFrame(const TVkID3Controller* controller, TVkID3FrameID id)
{
    return !controller->HasFrame(id);
}

// ---- TVkID3TextFrame ----

void TVkID3TextFrame::SetText(const QString& text)
{
    SetAndChange(FText, text);
}

void TVkID3TextFrame::ReadFrame()
{
    // Before 2.4 the frame holds one string, read as the base reads it. In 2.4 the values come
    // back joined by U+0000.
    if (TagVersion() != ive2_4) {
        TVkID3CustomTextFrame::ReadFrame();
        return;
    }
    ReadEncoding();
    QString text;
    GetStream().ReadMultiStringEnc(text);
    SetText(text);
}

void TVkID3TextFrame::WriteFrame()
{
    WriteEncoding();
    // Older versions get the values joined by "/", matching the size counted in GetFrameSize.
    if (TagVersion() == ive2_4) GetStream().WriteMultiStringEnc(FText);
    else GetStream().WriteStringEnc(SingleStringOf(FText));
}

quint32 TVkID3TextFrame::GetFrameSize(TVkID3Encoding encoding) const
{
    // The values of a 2.4 text each carry their own byte-order mark in UTF-16;
    // "/" takes a terminator's place in other versions, which have one string.
    if (TagVersion() == ive2_4) return EncodedMultiTextSize(FText, encoding) + 1;
    return EncodedTextSize(FText, encoding) + 1;
}

bool TVkID3TextFrame::CheckFrame(TVkID3HandleError mode)
{
    bool valid = true;
    switch (FFrameID) {
    case fiDate: valid = CheckDateDDMM(this, FText, mode); break;
    case fiTime: valid = CheckTimeHHMM(this, FText, mode); break;
    case fiPartInSet:
    case fiTrackNum: valid = CheckPartInSet(this, FText, mode); break;
    default: break;
    }
    // After an auto-correction the size is computed again, because the text may have changed.
    if (!valid && mode == heAutoCorrect) UpdateFrameSize();
    return true;
}

void TVkID3TextFrame::ChangeToVersion(TVkID3Version version)
{
    // Only the date and time frames start the conversion, and only inside a controller that holds
    // the year and the other frames.
    if (version == ive2_4 && (FFrameID == fiDate || FFrameID == fiTime) && FController)
        ConvertDatesToV24(FController);
}

TVkID3TextFrame* TVkID3TextFrame::Find(TVkID3Controller* c, TVkID3FrameID id)
{
    return FindFrameOf<TVkID3TextFrame>(c, id);
}

TVkID3TextFrame* TVkID3TextFrame::FindOrCreate(TVkID3Controller* c, TVkID3FrameID id)
{
    return FindOrCreateFrameOf<TVkID3TextFrame>(c, id, TVkID3FrameClass::Text);
}

// ---- TVkID3SimpleListFrame ----

QChar TVkID3SimpleListFrame::GetSeparator() const
{
    // While a tag is read its own version decides how the values are stored.
    TVkID3Version version = ive2_3;
    // Without a controller the separators of 2.3 apply.
    if (FController)
        version = FController->State().Contains(icsReading) ? FController->GetReadVersion()
                                                             : FController->GetWriteVersion();
    // In 2.4 every list is null-separated, and languages are in all versions. Elsewhere the
    // content type uses ';' and the others use '/'.
    if (version == ive2_4) return QChar();
    if (FFrameID == fiContentType) return QLatin1Char(';');
    if (FFrameID == fiLanguage) return QChar();
    return QLatin1Char('/');
}

QString TVkID3SimpleListFrame::GetText() const
{
    const QChar sep = GetSeparator();
    // With a null separator the values are joined with nothing in between, so this text cannot be
    // split back into its values.
    return sep.isNull() ? FList.join(QString()) : FList.join(sep);
}

void TVkID3SimpleListFrame::SetText(const QString& text)
{
    QStringList items;
    // Fixed-width splitting wins over any separator. Without either, the whole non-empty text
    // becomes a single value.
    if (GetFixedStringLength() > 0) SplitFixedWidth(text, GetFixedStringLength(), items);
    else if (!GetSeparator().isNull()) SplitAtChar(GetSeparator(), text, items);
    else if (!text.isEmpty()) items.append(text);
    // An unchanged list signals no change.
    if (items == FList) return;
    FList = items;
    ListChanged();
}

void TVkID3SimpleListFrame::SetList(const QStringList& list)
{
    if (list == FList) return;
    FList = list;
    ListChanged();
}

void TVkID3SimpleListFrame::ListChanged()
{
    // Values set while a tag is read are not reported as changes.
    if (FController && FController->State().Contains(icsReading)) return;
    Changed();
}

void TVkID3SimpleListFrame::ReadFrame()
{
    // With a visible separator the frame is one string read through the base.
    if (!GetIsNullSeparator()) {
        TVkID3CustomTextFrame::ReadFrame();
        return;
    }
    ReadEncoding();
    TVkID3Stream& s = GetStream();
    QStringList items;
    // Every value is read, also a last one of one or two characters; a
    // terminator after the last value ends the list.
    while (s.GetBytesTillEndOfFrame() > 0) {
        QString item;
        // A read that consumes no bytes ends the loop, so it cannot spin at the frame's end.
        if (s.ReadStringEnc(item) == 0) break;
        items.append(item);
    }
    // FList is set directly, so nothing is signalled while reading.
    FList = items;
}

void TVkID3SimpleListFrame::WriteFrame()
{
    // An empty list writes nothing, and its size is 0 to match.
    if (FList.isEmpty()) return;
    if (!GetIsNullSeparator()) {
        TVkID3CustomTextFrame::WriteFrame();
        return;
    }
    WriteEncoding();
    TVkID3Stream& s = GetStream();
    for (int i = 0; i < FList.size(); ++i) {
        s.WriteStringEnc(FList[i]);
        // Terminators go only between values, so ["eng","ger"] in ISO-8859-1 is written as eng 00
        // ger.
        if (i + 1 < FList.size()) s.WriteTerminatorEnc();
    }
}

quint32 TVkID3SimpleListFrame::GetFrameSize(TVkID3Encoding encoding) const
{
    if (FList.isEmpty()) return 0;
    if (!GetIsNullSeparator()) return EncodedTextSize(GetText(), encoding) + 1;
    quint32 size = 1;
    for (const QString& item : FList) size += EncodedTextSize(item, encoding);
    // The same count: encoding byte, values and one terminator fewer than there are values.
    // ["eng","ger"] with a one-byte terminator gives 1 + 3 + 3 + 1 = 8.
    return size + quint32(FList.size() - 1) * TerminatorSize(encoding);
}

bool TVkID3SimpleListFrame::CheckFrame(TVkID3HandleError mode)
{
    // The checks work on a copy, which only auto-correction keeps.
    QStringList list = FList;
    const bool valid = FFrameID == fiLanguage ? CheckLanguageList(this, list, mode)
                                              : CheckListChars(this, list, GetSeparator(), mode);
    if (valid) return true;
    if (mode == heAutoCorrect) {
        FList = list;
        UpdateFrameSize();
        return true;
    }
    return false;
}

TVkID3SimpleListFrame* TVkID3SimpleListFrame::Find(TVkID3Controller* c, TVkID3FrameID id)
{
    return FindFrameOf<TVkID3SimpleListFrame>(c, id);
}

TVkID3SimpleListFrame* TVkID3SimpleListFrame::FindOrCreate(TVkID3Controller* c, TVkID3FrameID id)
{
    return FindOrCreateFrameOf<TVkID3SimpleListFrame>(c, id, TVkID3FrameClass::SimpleList);
}

// ---- TVkID3NumberFrame ----

QString TVkID3NumberFrame::GetText() const
{
    // A packed year is shown as a date: 20120531 gives "2012-05-31" and 201205 gives "2012-05".
    if (FFrameID == fiYear && FValue > 9999) {
        if (FValue > 10000000)
            return Format(QStringLiteral("%.4d-%.2d-%.2d"), {FValue / 10000, FValue % 10000 / 100, FValue % 100});
        return Format(QStringLiteral("%.4d-%.2d"), {FValue / 100, FValue % 100});
    }
    if (FFrameID == fiYear || FFrameID == fiOrigYear) return Format(QStringLiteral("%.4d"), {FValue});
    return QString::number(FValue);
}

void TVkID3NumberFrame::SetText(const QString& text)
{
    // For the year the separators are cut out, so "2012-05-31" becomes "20120531", "2012-05"
    // becomes "201205" and "2012" stays "2012". Text that is no number stores 0.
    const QString digits = FFrameID == fiYear ? text.mid(0, 4) + text.mid(5, 2) + text.mid(8, 2) : text;
    bool ok = false;
    const quint32 v = digits.toUInt(&ok, 10);
    FValue = ok ? v : 0;
    UpdateFrameSize();
}

void TVkID3NumberFrame::SetValue(quint32 value)
{
    SetAndChange(FValue, value);
}

bool TVkID3NumberFrame::GetIsEmpty() const
{
    // The year frames are empty at 0, whatever text that would show.
    if (FFrameID == fiOrigYear || FFrameID == fiYear) return FValue == 0;
    return TVkID3CustomTextFrame::GetIsEmpty();
}

bool TVkID3NumberFrame::CheckFrame(TVkID3HandleError mode)
{
    // Only the original year is checked, and only values of 10000 and up fail.
    if (FFrameID != fiOrigYear || FValue < 10000) return true;
    switch (mode) {
    case heAutoCorrect: FValue = 0; return true;
    case heRaise: ErrorFmt(QStringLiteral("'%d' is an invalid value. Value is too big"), {FValue});
    case heBoolean: return false;
    }
    return false;
}

void TVkID3NumberFrame::ChangeToVersion(TVkID3Version version)
{
    if (version != ive2_4 || !FController) return;
    if (FFrameID == fiYear) {
        ConvertDatesToV24(FController);
    } else if (FFrameID == fiOrigYear && FValue >= 1 && FValue <= 9999 && !FController->HasFrame(fiOrigReleaseTime)) {
        TVkID3TimestampFrame::FindOrCreate(FController, fiOrigReleaseTime)->SetText(Format(QStringLiteral("%.4d"), {FValue}));
    }
}

TVkID3NumberFrame* TVkID3NumberFrame::Find(TVkID3Controller* c, TVkID3FrameID id)
{
    return FindFrameOf<TVkID3NumberFrame>(c, id);
}

TVkID3NumberFrame* TVkID3NumberFrame::FindOrCreate(TVkID3Controller* c, TVkID3FrameID id)
{
    return FindOrCreateFrameOf<TVkID3NumberFrame>(c, id, TVkID3FrameClass::Number);
}

// ---- TVkID3TimestampFrame ----

QString TVkID3TimestampFrame::GetText() const
{
    // Zero marks text that did not parse; it is given back as it was set, trimmed.
    if (FValue == 0) return FRawText;
    int y, m, d, hh, mm, ss;
    ID3DecodeDate(FValue, y, m, d);
    ID3DecodeTime(FValue, hh, mm, ss);
    y = std::min(y, 9999);
    int fields = FFields;
    // A stamp at exactly midnight is shown as a date, so 2012-05-31T00:00:00 becomes "2012-05-31".
    if (fields >= 6 && hh == 0 && mm == 0 && ss == 0) fields = 3;
    QString r = Format(QStringLiteral("%.4d"), {y});
    if (fields >= 2) r += Format(QStringLiteral("-%.2d"), {m});
    if (fields >= 3) r += Format(QStringLiteral("-%.2d"), {d});
    if (fields >= 4) r += Format(QStringLiteral("T%.2d"), {hh});
    if (fields >= 5) r += Format(QStringLiteral(":%.2d"), {mm});
    if (fields >= 6) r += Format(QStringLiteral(":%.2d"), {ss});
    return r;
}

void TVkID3TimestampFrame::SetText(const QString& text)
{
    // At most the 19 characters of "YYYY-MM-DDTHH:MM:SS" are looked at.
    const QString t = text.left(19);
    // Month and day start at 1, so a year alone still makes a date.
    int numbers[6] = {0, 1, 1, 0, 0, 0};
    int field = 0;
    int current = 0;
    bool open = false;
    int pos = 1;   // 1-based position of the character being looked at
    bool reachedTime = false;
    bool stopped = false;
    for (; pos <= t.size() && field < 6; ++pos) {
        const QChar c = t[pos - 1];
        if (pos >= 12) reachedTime = true;
        // The character at each separator position closes the number before it, so "2012/05"
        // parses like "2012-05".
        if (pos == 5 || pos == 8 || pos == 11 || pos == 14 || pos == 17) {
            numbers[field++] = current;   // the separator closes the number, whatever it is
            current = 0;
            open = false;
            continue;
        }
        // Any other non-digit stops the scan; the fields closed so far stay.
        if (c.unicode() >= '0' && c.unicode() <= '9') {
            current = current * 10 + (c.unicode() - '0');
            open = true;
        } else {
            stopped = true;
            break;
        }
    }
    // An open number counts when the text ended right before the next separator,
    // and the seconds once the scan got past position 17.
    int fields = field;
    // "2012-05" has length 7, so month 5 is kept and there are 2 fields. In "2012-5" the month is
    // dropped, leaving 1 field. "…T14:30:59" ends the loop with pos 20, past 17, so the seconds
    // make 6 fields.
    if (open && field < 6) {
        const int len = int(t.size());
        const bool atBoundary = !stopped && (len == 4 || len == 7 || len == 10 || len == 13 || len == 16);
        const bool seconds = field == 5 && pos > 17;
        if (atBoundary || seconds) {
            numbers[field] = current;
            fields = field + 1;
        }
    }
    // Text with no closed field still counts one field.
    FFields = qBound(1, fields, 6);
    FRawText = text.trimmed();
    TDateTime value = ID3EncodeDate(numbers[0], numbers[1], numbers[2]);
    // A time is added only when the date is nonzero and the scan reached the time part. A zero
    // time voids the whole value unless all three time fields really are 0.
    if (value != 0 && reachedTime) {
        const TDateTime time = ID3EncodeTime(numbers[3], numbers[4], numbers[5]);
        const bool midnight = numbers[3] == 0 && numbers[4] == 0 && numbers[5] == 0;
        value = time == 0 && !midnight ? 0 : value + time;
    }
    FValue = value;
    UpdateFrameSize();
}

void TVkID3TimestampFrame::SetValue(TDateTime value)
{
    // A value set directly shows all six fields, and no raw text is left to fall back to.
    FFields = 6;
    FRawText.clear();
    SetAndChange(FValue, value);
}

void TVkID3TimestampFrame::ChangeToVersion(TVkID3Version version)
{
    // Text that is no time stamp has no year to give.
    if ((version != ive2_2 && version != ive2_3) || !FController || GetIsEmpty() || FValue == 0) return;
    int y, m, d, hh, mm, ss;
    ID3DecodeDate(FValue, y, m, d);
    ID3DecodeTime(FValue, hh, mm, ss);
    if (FFrameID == fiRecordingTime) {
        // An old version frame already present leaves all three as they are.
        if (FController->HasFrame(fiYear) || FController->HasFrame(fiDate) || FController->HasFrame(fiTime)) return;
        // Only the fields the time stamp holds: "2012" makes no date and no
        // time, and a month without a day stays in the year ("2012-05").
        TVkID3NumberFrame::FindOrCreate(FController, fiYear)->SetValue(quint32(FFields == 2 ? y * 100 + m : y));
        if (FFields >= 3)
            TVkID3TextFrame::FindOrCreate(FController, fiDate)->SetText(Format(QStringLiteral("%.2d%.2d"), {d, m}));
        if (FFields >= 4)
            TVkID3TextFrame::FindOrCreate(FController, fiTime)->SetText(Format(QStringLiteral("%.2d%.2d"), {hh, mm}));
    } else if (FFrameID == fiOrigReleaseTime && !FController->HasFrame(fiOrigYear)) {
        // The original release time gives just its year, and only when no original year frame
        // exists.
        TVkID3NumberFrame::FindOrCreate(FController, fiOrigYear)->SetValue(quint32(y));
    }
}

TVkID3TimestampFrame* TVkID3TimestampFrame::Find(TVkID3Controller* c, TVkID3FrameID id)
{
    return FindFrameOf<TVkID3TimestampFrame>(c, id);
}

TVkID3TimestampFrame* TVkID3TimestampFrame::FindOrCreate(TVkID3Controller* c, TVkID3FrameID id)
{
    return FindOrCreateFrameOf<TVkID3TimestampFrame>(c, id, TVkID3FrameClass::Timestamp);
}

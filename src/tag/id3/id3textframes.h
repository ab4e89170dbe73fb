#pragma once
// The T*** frames: one text in the frame's encoding, kept as plain text, a list
// of values, a number or a date and time. The number and time-stamp frames also
// convert dates between the year/date/time frames of versions 2.2 and 2.3 and
// the time stamps of version 2.4.
#include "tag/id3/id3frame.h"

#include <QStringList>

class TVkID3CustomTextFrame : public TVkID3Frame {
public:
    using TVkID3Frame::TVkID3Frame;
    virtual QString GetText() const = 0;
    virtual void SetText(const QString& text) = 0;
    QString Text() const { return GetText(); }

    void ReadFrame() override;
    void WriteFrame() override;
    quint32 GetFrameSize(TVkID3Encoding encoding) const override;
    bool GetIsEmpty() const override;
    bool MustWriteAsUTF() const override { return NeedsUnicode(GetText()); }
    bool SameUniqueIDAs(const TVkID3Frame* other) const override;
    std::optional<QByteArray> UniqueIDKey() const override { return QByteArray(); }
    bool SupportsVersion(TVkID3Version version) const override;
    void Clear() override;
    void Assign(const TVkID3Frame* source) override;
    static bool CanAddFrame(const TVkID3Controller* controller, TVkID3FrameID id);
};

class TVkID3TextFrame : public TVkID3CustomTextFrame {
public:
    using TVkID3CustomTextFrame::TVkID3CustomTextFrame;
    TVkID3FrameClass FrameClass() const override { return TVkID3FrameClass::Text; }
    // In a 2.4 tag several values are joined by U+0000 (see ReadMultiStringEnc).
    QString GetText() const override { return FText; }
    void SetText(const QString& text) override;
    void ReadFrame() override;
    void WriteFrame() override;
    quint32 GetFrameSize(TVkID3Encoding encoding) const override;
    bool CheckFrame(TVkID3HandleError mode) override;
    void ChangeToVersion(TVkID3Version version) override;
    static TVkID3TextFrame* Find(TVkID3Controller* c, TVkID3FrameID id);
    static TVkID3TextFrame* FindOrCreate(TVkID3Controller* c, TVkID3FrameID id);

private:
    QString FText;
};

// A list of texts with GetSeparatedText.
class TVkID3StringList : public QStringList {
public:
    using QStringList::QStringList;
    TVkID3StringList(const QStringList& l) : QStringList(l) {}
    QString GetSeparatedText(const QString& separator) const { return join(separator); }
};

class TVkID3SimpleListFrame : public TVkID3CustomTextFrame {
public:
    using TVkID3CustomTextFrame::TVkID3CustomTextFrame;
    TVkID3FrameClass FrameClass() const override { return TVkID3FrameClass::SimpleList; }
    QString GetText() const override;
    void SetText(const QString& text) override;
    const TVkID3StringList& List() const { return FList; }
    void SetList(const QStringList& list);
    QChar GetSeparator() const;
    int GetFixedStringLength() const { return FFrameID == fiLanguage ? 3 : -1; }
    bool GetIsNullSeparator() const { return GetFixedStringLength() < 0 && GetSeparator().isNull(); }

    void ReadFrame() override;
    void WriteFrame() override;
    quint32 GetFrameSize(TVkID3Encoding encoding) const override;
    bool CheckFrame(TVkID3HandleError mode) override;
    static TVkID3SimpleListFrame* Find(TVkID3Controller* c, TVkID3FrameID id);
    static TVkID3SimpleListFrame* FindOrCreate(TVkID3Controller* c, TVkID3FrameID id);

private:
    TVkID3StringList FList;
    void ListChanged();
};

class TVkID3NumberFrame : public TVkID3CustomTextFrame {
public:
    using TVkID3CustomTextFrame::TVkID3CustomTextFrame;
    TVkID3FrameClass FrameClass() const override { return TVkID3FrameClass::Number; }
    QString GetText() const override;
    void SetText(const QString& text) override;
    quint32 Value() const { return FValue; }
    void SetValue(quint32 value);
    bool GetIsEmpty() const override;
    bool CheckFrame(TVkID3HandleError mode) override;
    void ChangeToVersion(TVkID3Version version) override;
    static TVkID3NumberFrame* Find(TVkID3Controller* c, TVkID3FrameID id);
    static TVkID3NumberFrame* FindOrCreate(TVkID3Controller* c, TVkID3FrameID id);

private:
    quint32 FValue = 0;
};

class TVkID3TimestampFrame : public TVkID3CustomTextFrame {
public:
    using TVkID3CustomTextFrame::TVkID3CustomTextFrame;
    TVkID3FrameClass FrameClass() const override { return TVkID3FrameClass::Timestamp; }
    QString GetText() const override;
    void SetText(const QString& text) override;
    TDateTime Value() const { return FValue; }
    void SetValue(TDateTime value);
    void ChangeToVersion(TVkID3Version version) override;
    static TVkID3TimestampFrame* Find(TVkID3Controller* c, TVkID3FrameID id);
    static TVkID3TimestampFrame* FindOrCreate(TVkID3Controller* c, TVkID3FrameID id);

private:
    TDateTime FValue = 0;
    // A time stamp keeps the precision it was given: "2012" stays a year and
    // "2012-05" a month. Text that is no time stamp is kept as it was.
    int FFields = 6;
    QString FRawText;
};

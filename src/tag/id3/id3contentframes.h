#pragma once
// Comments and unsynchronised lyrics (COMM, USLT: language, description, text)
// and the involved-people lists (IPLS, TIPL, TMCL: pairs of role and name).
#include "platform/stringlist.h"
#include "tag/id3/id3frame.h"

class TVkID3ContentFrame : public TVkID3Frame {
public:
    using TVkID3Frame::TVkID3Frame;
    TVkID3FrameClass FrameClass() const override { return TVkID3FrameClass::Content; }
    const QByteArray& Language() const { return FLanguage; }
    void SetLanguage(const QByteArray& v);
    // True when another frame of this kind and description has the language
    // exactly: giving it to this frame would make the two duplicates, and the
    // check of duplicates would drop one of them.
    bool LanguageOfATwin(const QByteArray& language) const;
    const QString& Text() const { return FText; }
    void SetText(const QString& v);
    const QString& Description() const { return FDescription; }
    void SetDescription(const QString& v);

    void ReadFrame() override;
    void WriteFrame() override;
    quint32 GetFrameSize(TVkID3Encoding encoding) const override;
    bool GetIsEmpty() const override;
    bool MustWriteAsUTF() const override { return NeedsUnicode(FDescription) || NeedsUnicode(FText); }
    QString DescriptionText() const override { return FDescription; }
    bool CheckFrame(TVkID3HandleError mode) override;
    bool SameUniqueIDAs(const TVkID3Frame* other) const override;
    std::optional<QByteArray> UniqueIDKey() const override { return FLanguage + '\0' + FDescription.toUtf8(); }
    void Clear() override;
    void Assign(const TVkID3Frame* source) override;
    static TVkID3ContentFrame* Find(TVkID3Controller* c, TVkID3FrameID id);
    static TVkID3ContentFrame* FindOrCreate(TVkID3Controller* c, TVkID3FrameID id);

private:
    QByteArray FLanguage;
    QString FText;
    QString FDescription;
};

class TVkID3DoubleListFrame : public TVkID3Frame {
public:
    using TVkID3Frame::TVkID3Frame;
    TVkID3FrameClass FrameClass() const override { return TVkID3FrameClass::DoubleList; }
    const TStringList& List() const { return FList; }
    void SetList(const TStringList& list);
    QString GetNames(int i) const;
    QString GetValues(int i) const;

    void ReadFrame() override;
    void WriteFrame() override;
    quint32 GetFrameSize(TVkID3Encoding encoding) const override;
    bool GetIsEmpty() const override;
    bool MustWriteAsUTF() const override { return NeedsUnicode(FList.Text()); }
    bool SameUniqueIDAs(const TVkID3Frame* other) const override;
    std::optional<QByteArray> UniqueIDKey() const override { return QByteArray(); }
    bool SupportsVersion(TVkID3Version version) const override;
    void ChangeToVersion(TVkID3Version version) override;
    void Clear() override;
    void Assign(const TVkID3Frame* source) override;
    static TVkID3DoubleListFrame* Find(TVkID3Controller* c, TVkID3FrameID id);
    static TVkID3DoubleListFrame* FindOrCreate(TVkID3Controller* c, TVkID3FrameID id);

private:
    TStringList FList;
};

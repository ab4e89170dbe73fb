/*
 * Declares the link frame, whose only field is a URL held as bytes, and the user-defined link and
 * text frames, which add a description and report it through DescriptionText. The user frames ask
 * for a Unicode encoding whenever their text fields need it. Link frames are kept unique by their
 * kind plus, for commercial-info and artist links, the URL itself.
 */
#pragma once
// Link frames (W***), user-defined links (WXXX) and user-defined texts (TXXX).
#include "tag/id3/id3frame.h"

class TVkID3URLFrame : public TVkID3Frame {
public:
    using TVkID3Frame::TVkID3Frame;
    TVkID3FrameClass FrameClass() const override { return TVkID3FrameClass::URL; }
    const QByteArray& URL() const { return FURL; }
    void SetURL(const QByteArray& url);
    void ReadFrame() override;
    void WriteFrame() override;
    // Only the URL's bytes are counted, with no encoding byte, so a 20-byte link gives 20.
    quint32 GetFrameSize(TVkID3Encoding) const override { return quint32(FURL.size()); }
    bool GetIsEmpty() const override { return FURL.isEmpty(); }
    bool SameUniqueIDAs(const TVkID3Frame* other) const override;
    std::optional<QByteArray> UniqueIDKey() const override
    {
        // Other link kinds return an empty key that is present, not std::nullopt.
        return FFrameID == fiWWWCommercialInfo || FFrameID == fiWWWArtist ? FURL : QByteArray();
    }
    void Clear() override;
    void Assign(const TVkID3Frame* source) override;
    static bool CanAddFrame(const TVkID3Controller* controller, TVkID3FrameID id);
    static TVkID3URLFrame* Find(TVkID3Controller* c, TVkID3FrameID id);
    static TVkID3URLFrame* FindOrCreate(TVkID3Controller* c, TVkID3FrameID id);

private:
    QByteArray FURL;
};

class TVkID3URLUserFrame : public TVkID3Frame {
public:
    using TVkID3Frame::TVkID3Frame;
    TVkID3FrameClass FrameClass() const override { return TVkID3FrameClass::URLUser; }
    const QString& Description() const { return FDescription; }
    const QByteArray& URL() const { return FURL; }
    void SetDescription(const QString& d);
    void SetURL(const QByteArray& url);
    void ReadFrame() override;
    void WriteFrame() override;
    quint32 GetFrameSize(TVkID3Encoding encoding) const override;
    // The frame counts as empty only when both the link and the description are empty.
    bool GetIsEmpty() const override { return FURL.isEmpty() && FDescription.isEmpty(); }
    // Only the description is encoded text. The URL is single-byte, so it plays no part here.
    bool MustWriteAsUTF() const override { return NeedsUnicode(FDescription); }
    QString DescriptionText() const override { return FDescription; }
    void Clear() override;
    void Assign(const TVkID3Frame* source) override;
    // The WXXX frame at a position among the tag's WXXX frames.
    static TVkID3URLUserFrame* Find(TVkID3Controller* c, int index);
    static TVkID3URLUserFrame* FindOrCreate(TVkID3Controller* c, int index);

private:
    QString FDescription;
    QByteArray FURL;
};

class TVkID3UserFrame : public TVkID3Frame {
public:
    using TVkID3Frame::TVkID3Frame;
    TVkID3FrameClass FrameClass() const override { return TVkID3FrameClass::User; }
    const QString& Description() const { return FDescription; }
    const QString& Value() const { return FValue; }
    void SetDescription(const QString& d);
    void SetValue(const QString& v);
    void ReadFrame() override;
    void WriteFrame() override;
    quint32 GetFrameSize(TVkID3Encoding encoding) const override;
    bool GetIsEmpty() const override { return FValue.isEmpty() && FDescription.isEmpty(); }
    // Either field needing Unicode is enough, since both share the frame's one encoding byte.
    bool MustWriteAsUTF() const override { return NeedsUnicode(FValue) || NeedsUnicode(FDescription); }
    QString DescriptionText() const override { return FDescription; }
    void Clear() override;
    void Assign(const TVkID3Frame* source) override;
    static TVkID3UserFrame* Find(TVkID3Controller* c, int index);
    static TVkID3UserFrame* FindOrCreate(TVkID3Controller* c, int index);

private:
    // In a 2.4 tag this may hold several values joined by U+0000, as ReadFrame builds them.
    QString FValue;
    QString FDescription;
};

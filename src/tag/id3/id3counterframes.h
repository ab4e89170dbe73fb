/*
 * Declares the four frame classes over TVkID3Frame. Each class overrides reading, writing, sizing,
 * emptiness and identity, so the controller can treat them alike. UniqueIDKey and SameUniqueIDAs
 * decide how many frames of a kind a tag may hold, and GetFrameSize must agree with what
 * WriteFrame emits. The static Find and FindOrCreate members reach the frames through a
 * controller.
 */
#pragma once
// Small fixed-layout frames: play counter (PCNT), popularimeter (POPM: owner,
// rating, play counter), ownership (OWNE) and terms of use (USER).
#include "tag/id3/id3frame.h"

class TVkID3PlayCounterFrame : public TVkID3Frame {
public:
    using TVkID3Frame::TVkID3Frame;
    TVkID3FrameClass FrameClass() const override { return TVkID3FrameClass::PlayCounter; }
    quint32 Counter() const { return FCounter; }
    void SetCounter(quint32 v);
    void ReadFrame() override;
    void WriteFrame() override;
    // Fixed at the 4-byte counter WriteFrame emits, though ReadFrame accepts longer counters.
    quint32 GetFrameSize(TVkID3Encoding) const override { return 4; }
    // Never empty, so a counter of zero still counts as a frame with content.
    bool GetIsEmpty() const override { return false; }
    bool SameUniqueIDAs(const TVkID3Frame* other) const override;
    // The empty key gives every play counter the same identity: one per tag.
    std::optional<QByteArray> UniqueIDKey() const override { return QByteArray(); }
    void Clear() override;
    void Assign(const TVkID3Frame* source) override;
    static TVkID3PlayCounterFrame* Find(TVkID3Controller* c);
    static TVkID3PlayCounterFrame* FindOrCreate(TVkID3Controller* c);

private:
    quint32 FCounter = 0;
};

class TVkID3PopularimeterFrame : public TVkID3Frame {
public:
    using TVkID3Frame::TVkID3Frame;
    TVkID3FrameClass FrameClass() const override { return TVkID3FrameClass::Popularimeter; }
    const QByteArray& EMailAddress() const { return FEMailAddress; }
    void SetEMailAddress(const QByteArray& v);
    quint8 Rating() const { return FRating; }
    void SetRating(quint8 v);
    quint32 Counter() const { return FCounter; }
    void SetCounter(quint32 v);
    bool IsWMP() const;
    void ReadFrame() override;
    void WriteFrame() override;
    quint32 GetFrameSize(TVkID3Encoding) const override;
    bool GetIsEmpty() const override { return FRating == 0 && FCounter == 0 && FEMailAddress.isEmpty(); }
    bool SameUniqueIDAs(const TVkID3Frame* other) const override;
    // Keyed by the owner bytes: one popularimeter per owner.
    std::optional<QByteArray> UniqueIDKey() const override { return FEMailAddress; }
    void Clear() override;
    void Assign(const TVkID3Frame* source) override;
    static TVkID3PopularimeterFrame* Find(TVkID3Controller* c);
    // The first popularimeter whose owner equals `identity`; nullptr when none matches or the
    // controller is missing or inactive.
    static TVkID3PopularimeterFrame* Find(TVkID3Controller* c, const QByteArray& identity);
    static TVkID3PopularimeterFrame* FindOrCreate(TVkID3Controller* c);
    // Like the plain FindOrCreate, but a frame appended here carries `identity` as its owner.
    static TVkID3PopularimeterFrame* FindOrCreate(TVkID3Controller* c, const QByteArray& identity);

private:
    quint8 FRating = 0;
    quint32 FCounter = 0;
    QByteArray FEMailAddress;
};

class TVkID3OwnershipFrame : public TVkID3Frame {
public:
    using TVkID3Frame::TVkID3Frame;
    TVkID3FrameClass FrameClass() const override { return TVkID3FrameClass::Ownership; }
    const QByteArray& PricePayed() const { return FPricePayed; }
    void SetPricePayed(const QByteArray& v);
    const QString& Seller() const { return FSeller; }
    void SetSeller(const QString& v);
    TDateTime DateOfPurch() const { return FDateOfPurch; }
    void SetDateOfPurch(TDateTime v);
    void ReadFrame() override;
    void WriteFrame() override;
    quint32 GetFrameSize(TVkID3Encoding encoding) const override;
    bool GetIsEmpty() const override { return FPricePayed.isEmpty() && FSeller.isEmpty() && FDateOfPurch == 0; }
    // The seller is the only text that may need a Unicode encoding; the price is always written
    // with WriteStringA.
    bool MustWriteAsUTF() const override { return NeedsUnicode(FSeller); }
    bool SameUniqueIDAs(const TVkID3Frame* other) const override;
    std::optional<QByteArray> UniqueIDKey() const override { return QByteArray(); }
    // Accepted only for versions 2.3 and 2.4, not for 2.2.
    bool SupportsVersion(TVkID3Version v) const override { return v == ive2_3 || v == ive2_4; }
    void Clear() override;
    void Assign(const TVkID3Frame* source) override;
    static TVkID3OwnershipFrame* Find(TVkID3Controller* c);
    static TVkID3OwnershipFrame* FindOrCreate(TVkID3Controller* c);

private:
    QByteArray FPricePayed;
    QString FSeller;
    // 0 stands for no date: GetIsEmpty treats it as unset and Clear restores it.
    TDateTime FDateOfPurch = 0;
};

class TVkID3TermsOfUseFrame : public TVkID3Frame {
public:
    using TVkID3Frame::TVkID3Frame;
    TVkID3FrameClass FrameClass() const override { return TVkID3FrameClass::TermsOfUse; }
    const QString& Text() const { return FText; }
    void SetText(const QString& v);
    const QByteArray& Language() const { return FLanguage; }
    void SetLanguage(const QByteArray& v);
    void ReadFrame() override;
    void WriteFrame() override;
    // Text in the chosen encoding plus 4: one encoding byte and the 3-byte language code.
    quint32 GetFrameSize(TVkID3Encoding encoding) const override { return EncodedTextSize(FText, encoding) + 4; }
    bool GetIsEmpty() const override { return FText.isEmpty() && FLanguage.isEmpty(); }
    bool MustWriteAsUTF() const override { return NeedsUnicode(FText); }
    // May correct the language under heAutoCorrect; it never rejects the frame.
    bool CheckFrame(TVkID3HandleError mode) override;
    bool SameUniqueIDAs(const TVkID3Frame* other) const override;
    std::optional<QByteArray> UniqueIDKey() const override { return QByteArray(); }
    bool SupportsVersion(TVkID3Version v) const override { return v == ive2_3 || v == ive2_4; }
    void Clear() override;
    void Assign(const TVkID3Frame* source) override;
    static TVkID3TermsOfUseFrame* Find(TVkID3Controller* c);
    static TVkID3TermsOfUseFrame* FindOrCreate(TVkID3Controller* c);

private:
    QString FText;
    QByteArray FLanguage;
};

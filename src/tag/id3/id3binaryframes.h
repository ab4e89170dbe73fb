/*
 * Frame classes whose body ends in a raw byte block kept in FData. The base class reads and writes
 * that block whole, and each subclass puts its own typed fields in front of it. Each class reports
 * its FrameClass, the byte count GetFrameSize gives for what it writes, and when it counts as
 * empty. UniqueIDKey and SameUniqueIDAs are what frames are compared by when asked whether two are
 * the same, and the static Find/FindOrCreate look frames up on a controller. The picture frame
 * keeps its type byte raw, so a value outside the named types survives a load and save.
 */
#pragma once
// Frames whose body ends in a block of bytes: MCDI, frames kept as they are
// (unknown kinds and kinds without a class of their own), pictures (APIC/PIC),
// encapsulated objects (GEOB) and audio encryption (AENC).
#include "tag/id3/id3frame.h"

#include <QImage>

// Bytes of the frame body kept as they are. ReadFrame takes FFrameSize bytes through ReadData and
// WriteFrame writes them back through WriteData. The size written is exactly DataSize, with no
// encoding byte in front.
class TVkID3BinaryFrame : public TVkID3Frame {
public:
    using TVkID3Frame::TVkID3Frame;
    TVkID3FrameClass FrameClass() const override { return TVkID3FrameClass::Binary; }
    quint32 DataSize() const { return quint32(FData.size()); }
    const QByteArray& Data() const { return FData; }
    bool GetData(void* target, quint32 size) const;
    bool SetData(const void* source, quint32 size);
    void SetData(const QByteArray& data) { SetData(data.constData(), quint32(data.size())); }

    virtual void ReadData(qint64 size);
    virtual void WriteData();
    virtual void LoadFromFile(const QString& fileName);
    virtual void SaveToFile(const QString& fileName) const;
    virtual void LoadFromStream(TStream& stream);
    virtual void SaveToStream(TStream& stream) const;

    void ReadFrame() override { ReadData(FFrameSize); }
    void WriteFrame() override { WriteData(); }
    quint32 GetFrameSize(TVkID3Encoding) const override { return DataSize(); }
    bool GetIsEmpty() const override { return FData.isEmpty(); }
    bool SameUniqueIDAs(const TVkID3Frame* other) const override;
    // Only a CDID frame gets a key, and it is the empty one, so every such frame shares it; any
    // other ID answers nullopt.
    std::optional<QByteArray> UniqueIDKey() const override
    {
        return FFrameID == fiCDID ? std::optional<QByteArray>(QByteArray()) : std::nullopt;
    }
    void Clear() override;
    void Assign(const TVkID3Frame* source) override;
    static bool CanAddFrame(const TVkID3Controller* controller, TVkID3FrameID id);
    static TVkID3BinaryFrame* Find(TVkID3Controller* c, TVkID3FrameID id);
    static TVkID3BinaryFrame* FindOrCreate(TVkID3Controller* c, TVkID3FrameID id);

protected:
    // For the subclasses this is the block after their own fields, as the audio-encryption
    // GetFrameSize shows by adding DataSize to the size of those fields.
    QByteArray FData;
};

// Keeps the bytes of a frame as read under a frame class of its own; of the shown members, only
// the version change differs from the plain binary frame.
class TVkID3SkipFrame : public TVkID3BinaryFrame {
public:
    using TVkID3BinaryFrame::TVkID3BinaryFrame;
    TVkID3FrameClass FrameClass() const override { return TVkID3FrameClass::Skip; }
    void ChangeToVersion(TVkID3Version version) override;
};

// The values run from 0 to 20 in declaration order, so ptPublisherLogotype (20) is the highest
// named one, and PictureType relies on that order.
enum TVkID3PictureType {
    ptOther, ptFileIcon, ptOtherFileIcon, ptCoverFront, ptCoverBack, ptLeafletPage, ptMedia,
    ptLeadArtist, ptArtist, ptConductor, ptBand, ptComposer, ptLyricist, ptRecordingLocation,
    ptDuringRecording, ptDuringPerformance, ptMovieVideoScreenCapture, ptBrightColouredFish,
    ptIllustration, ptBandLogotype, ptPublisherLogotype
};

// The MIME type of a picture frame that holds the address of an image instead of its bytes.
inline const QByteArray ID3LinkMIMEType = QByteArrayLiteral("-->");

class TVkID3PictureFrame : public TVkID3BinaryFrame {
public:
    using TVkID3BinaryFrame::TVkID3BinaryFrame;
    TVkID3FrameClass FrameClass() const override { return TVkID3FrameClass::Picture; }
    const QByteArray& MIMEType() const { return FMIMEType; }
    void SetMIMEType(const QByteArray& mime);
    // The type as named; a byte above the named ones reads as ptOther.
    TVkID3PictureType PictureType() const
    {
        // Example: a stored byte of 21 reads as ptOther here, while PictureTypeByte still answers
        // 21.
        return FPictureType > ptPublisherLogotype ? ptOther : TVkID3PictureType(FPictureType);
    }
    // The type byte as the frame holds it, written back unchanged.
    quint8 PictureTypeByte() const { return FPictureType; }
    void SetPictureType(TVkID3PictureType t) { FPictureType = quint8(t); }
    void SetPictureTypeByte(quint8 t) { FPictureType = t; }
    const QString& Description() const { return FDescription; }
    void SetDescription(const QString& d);
    const QByteArray& URL() const { return FURL; }
    void SetURL(const QByteArray& url);
    // True for a picture that only points to an image: it has no bytes but a non-empty URL.
    bool GetHasOnlyURL() const { return FData.isEmpty() && !FURL.isEmpty(); }
    QString GetInfoString() const;
    // Decodes the picture in memory; false (image untouched) when it cannot.
    bool AssignTo(QImage& image) const;

    void ReadFrame() override;
    void WriteFrame() override;
    quint32 GetFrameSize(TVkID3Encoding encoding) const override;
    bool GetIsEmpty() const override;
    // Only the description is text; the MIME type and URL are byte arrays and play no part in
    // choosing the encoding.
    bool MustWriteAsUTF() const override { return NeedsUnicode(FDescription); }
    bool CheckFrame(TVkID3HandleError mode) override;
    bool SameUniqueIDAs(const TVkID3Frame* other) const override;
    std::optional<QByteArray> UniqueIDKey() const override;
    void Clear() override;
    void Assign(const TVkID3Frame* source) override;
    static TVkID3PictureFrame* Find(TVkID3Controller* c, TVkID3PictureType type);
    static TVkID3PictureFrame* FindOrCreate(TVkID3Controller* c, TVkID3PictureType type);

private:
    QByteArray FMIMEType;
    // The byte as read, also one above the named types, so that a save that
    // does not change the picture keeps it.
    quint8 FPictureType = ptOther;
    QString FDescription;
    QByteArray FURL;
};

// GEOB: MIME type, file name and content description come before the object bytes. Its UniqueIDKey
// is the content description as UTF-8.
class TVkID3GeneralObjFrame : public TVkID3BinaryFrame {
public:
    using TVkID3BinaryFrame::TVkID3BinaryFrame;
    TVkID3FrameClass FrameClass() const override { return TVkID3FrameClass::GeneralObj; }
    const QByteArray& MIMEType() const { return FMIMEType; }
    void SetMIMEType(const QByteArray& mime);
    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& name);
    const QString& ContentDescription() const { return FContentDescription; }
    void SetContentDescription(const QString& d);

    void ReadFrame() override;
    void WriteFrame() override;
    quint32 GetFrameSize(TVkID3Encoding encoding) const override;
    bool GetIsEmpty() const override;
    // Both the file name and the description are text, and either one needing Unicode makes the
    // whole frame written as UTF.
    bool MustWriteAsUTF() const override { return NeedsUnicode(FFileName) || NeedsUnicode(FContentDescription); }
    bool SameUniqueIDAs(const TVkID3Frame* other) const override;
    std::optional<QByteArray> UniqueIDKey() const override { return FContentDescription.toUtf8(); }
    void Clear() override;
    void Assign(const TVkID3Frame* source) override;
    static TVkID3GeneralObjFrame* Find(TVkID3Controller* c);
    static TVkID3GeneralObjFrame* Find(TVkID3Controller* c, const QString& contentDescription);
    static TVkID3GeneralObjFrame* FindOrCreate(TVkID3Controller* c);
    static TVkID3GeneralObjFrame* FindOrCreate(TVkID3Controller* c, const QString& contentDescription);

private:
    QString FContentDescription;
    QByteArray FMIMEType;
    QString FFileName;
};

// AENC: owner identifier, preview start and preview length, then the encryption bytes in FData.
class TVkID3AudioEncryptionFrame : public TVkID3BinaryFrame {
public:
    using TVkID3BinaryFrame::TVkID3BinaryFrame;
    TVkID3FrameClass FrameClass() const override { return TVkID3FrameClass::AudioEncryption; }
    const QByteArray& OwnerID() const { return FOwnerID; }
    void SetOwnerID(const QByteArray& id);
    quint16 PreviewStart() const { return FPreviewStart; }
    void SetPreviewStart(quint16 v);
    quint16 PreviewLength() const { return FPreviewLength; }
    void SetPreviewLength(quint16 v);

    void ReadFrame() override;
    void WriteFrame() override;
    // The 5 is the owner identifier's terminating byte plus the two 16-bit preview fields.
    // Example: owner "abc" with 10 data bytes gives 3 + 10 + 5 = 18. The encoding is ignored
    // because none of these fields is text.
    quint32 GetFrameSize(TVkID3Encoding) const override { return quint32(FOwnerID.size()) + DataSize() + 5; }
    bool GetIsEmpty() const override;
    bool SameUniqueIDAs(const TVkID3Frame* other) const override;
    // Frames are told apart by owner identifier alone, compared as bytes.
    std::optional<QByteArray> UniqueIDKey() const override { return FOwnerID; }
    void Clear() override;
    void Assign(const TVkID3Frame* source) override;
    static TVkID3AudioEncryptionFrame* Find(TVkID3Controller* c, const QByteArray& ownerID);
    static TVkID3AudioEncryptionFrame* FindOrCreate(TVkID3Controller* c, const QByteArray& ownerID);

private:
    QByteArray FOwnerID;
    // Preview start and length stay 0 until read or set; each fits the two bytes the frame gives
    // it.
    quint16 FPreviewStart = 0;
    quint16 FPreviewLength = 0;
};

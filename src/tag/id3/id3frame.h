#pragma once
// The base of every ID3v2 frame: its kind and identifier, the frame header in the
// layouts of versions 2.2, 2.3 and 2.4 (size, flags, group and encryption bytes,
// data length indicator), the encoding the body is written in, per-frame
// unsynchronisation, change notification and errors that name the frame.
// Derived classes read and write only the body.
#include "tag/id3/id3error.h"
#include "tag/id3/id3stream.h"
#include "tag/id3/id3types.h"

#include <QString>
#include <optional>

class TVkID3Controller;
class TVkID3Frames;

const char* FrameClassName(TVkID3FrameClass cls);

class TVkID3Frame {
public:
    explicit TVkID3Frame(TVkID3Controller* controller);
    virtual ~TVkID3Frame();
    // Second step of construction: checks that the kind belongs to this class,
    // then takes the kind and the identifier text.
    // `idFromText`: the caller found `frameID` by looking up `frameIDStr` (a
    // read from a tag), so an id text already in upper case is not looked up again.
    void Init(const QByteArray& frameIDStr, TVkID3FrameID frameID, bool idFromText = false);
    TVkID3Frame(const TVkID3Frame&) = delete;
    TVkID3Frame& operator=(const TVkID3Frame&) = delete;

    virtual TVkID3FrameClass FrameClass() const = 0;

    // Body reading and writing and the questions the frame list asks.
    virtual void ReadFrame() = 0;
    virtual void WriteFrame() = 0;
    virtual void ChangeToVersion(TVkID3Version) {}
    virtual bool SupportsVersion(TVkID3Version version) const;
    virtual bool GetIsEmpty() const { return true; }
    virtual bool SameUniqueIDAs(const TVkID3Frame*) const { return false; }
    // Frames of one kind that SameUniqueIDAs may call equal have equal keys;
    // none for a frame that is never the duplicate of another. Lets the
    // duplicate check compare only frames that may match.
    virtual std::optional<QByteArray> UniqueIDKey() const { return std::nullopt; }
    virtual bool MustWriteAsUTF() const { return false; }
    virtual quint32 GetFrameSize(TVkID3Encoding encoding) const = 0;
    virtual void Changed();
    virtual bool CheckFrame(TVkID3HandleError) { return true; }
    // The description of frames that have one (orders frames for writing).
    virtual QString DescriptionText() const { return {}; }
    virtual void Clear() { Changed(); }
    // Copies flags, encryption and group bytes, sizes and encoding from `source`
    // (null clears); derived classes copy their own fields first.
    virtual void Assign(const TVkID3Frame* source);

    // Reading and writing of the whole frame (header and body).
    void Read();
    void Write();

    // Identity.
    TVkID3FrameID FrameID() const { return FFrameID; }
    void SetFrameID(TVkID3FrameID id);
    QByteArray GetFrameName() const { return GetFrameIDStrForVersion(ive2_3); }
    void SetFrameName(const QByteArray& name);
    QByteArray GetFrameIDStrForVersion(TVkID3Version version) const;
    QByteArray FrameIDStr() const { return FFrameIDStr; }
    // A frame read from a tag is named when its name is first asked for.
    const QString& Name() const;
    void SetName(const QString& name)
    {
        FName = name;
        FNamePending = false;
    }
    void MarkNamePending() { FNamePending = true; }

    TVkID3Controller* Controller() const { return FController; }
    TVkID3Frames* Frames() const { return FFrames; }
    void SetFramesList(TVkID3Frames* frames) { FFrames = frames; }
    // Where the list last saw the frame (checked before it is trusted).
    int ListIndexHint() const { return FListIndexHint; }
    void SetListIndexHint(int index) const { FListIndexHint = index; }
    // Where the controller that owns the frame keeps it (-1: not owned).
    int OwnerSlot() const { return FOwnerSlot; }
    void SetOwnerSlot(int slot) { FOwnerSlot = slot; }
    int GetIndex() const;
    void SetIndex(int index);

    quint32 FrameSize() const { return FFrameSize; }
    TVkID3Encoding Encoding() const { return FEncoding; }
    void SetEncoding(TVkID3Encoding encoding);
    TVkID3FrameHeaderFlags Flags() const { return FFlags; }
    void SetFlags(TVkID3FrameHeaderFlags flags);
    quint8 GroupID() const { return FGroupID; }
    void SetGroupID(quint8 id) { FGroupID = id; }
    quint8 EncryptionID() const { return FEncryptionID; }
    quint32 DataLengthIndicator() const { return FDataLengthIndicator; }
    bool IsEmpty() const { return !FOpaque && GetIsEmpty(); }
    bool IsOpaque() const { return FOpaque; }
    bool CheckIsUnique() const;

    void UpdateFrameSize();
    void DataChanged();

    [[noreturn]] void Error(const QString& message) const;
    [[noreturn]] void ErrorFmt(const QString& format, std::initializer_list<QVariant> args) const;

protected:
    // Stores a changed value and reports the change (every property setter).
    template <class T>
    void SetAndChange(T& field, const T& value)
    {
        if (field == value) return;
        field = value;
        Changed();
    }
    TVkID3Stream& GetStream() const;
    void ReadEncoding();
    void WriteEncoding();
    // The tag version being read (for layouts that differ by version).
    TVkID3Version TagVersion() const;
    void CheckFrameID(TVkID3FrameID id) const;

    TVkID3Controller* FController = nullptr;
    TVkID3Frames* FFrames = nullptr;
    mutable int FListIndexHint = -1;
    int FOwnerSlot = -1;
    TVkID3FrameID FFrameID = fiUnknownFrame;
    QByteArray FFrameIDStr;
    quint32 FFrameSize = 0;
    quint32 FDataLengthIndicator = 0;
    quint32 FDecompressedSize = 0;
    TVkID3Encoding FEncoding = ienISO_8859_1;
    quint8 FEncryptionID = 0;
    TVkID3FrameHeaderFlags FFlags;
    quint8 FGroupID = 0;
    QString FName;
    bool FNamePending = false;   // read from a tag and not named yet (see TVkID3Controller)
    // A compressed or encrypted frame is not decoded: its body is kept as read
    // and written back unchanged, with its header fields, in the version it came from.
    bool FOpaque = false;
    QByteArray FOpaqueBody;
    TVkID3Version FOpaqueVersion = ive2_3;

private:
    void ReadFrameHeader();
    void WriteFrameHeader(quint32 size, bool unsynchronised);
    // Whether the body is unsynchronised in a tag of `version` (only 2.4 frames are).
    bool IsUnsynchronisedIn(TVkID3Version version) const;
    static void EndUnsynchronisedBody(TVkID3Stream& body);
    void WriteID(const QByteArray& id);
    void WriteOpaque(TVkID3Version version);
    void CheckFrameIDStr(const QByteArray& text) const;
};

// The frame class of a kind (kinds without a class of their own are skipped frames).
TVkID3FrameClass ID3FrameClassOf(TVkID3FrameID id);

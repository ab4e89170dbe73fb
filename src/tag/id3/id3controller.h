#pragma once
// The ID3v2 tag of one MP3 file as an object: opens the file and reads the tag
// into a header, an extended header and a list of frames; finds, adds, changes
// and removes frames; converts to another version; commits the tag back into the
// file (in place, or through a rewritten file when it outgrows its area); copies
// the basic fields to and from the ID3v1 tag.
#include "tag/id3/id3framelist.h"
#include "tag/id3/id3header.h"
#include "tag/id3/id3stream.h"
#include "tag/id3/id3types.h"
#include "tag/id3/mpeginfo.h"
#include "platform/stringhash.h"

#include <QHash>
#include <QSet>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class TVkID3Frame;

enum TVkID3ControllerState { icsReading, icsWriting, icsUsingTempStream };
using TVkID3ControllerStates = TEnumSet<TVkID3ControllerState>;
enum TVkID3ControllerOption { coAutoCorrect, coRemoveEmptyFrames };
using TVkID3ControllerOptions = TEnumSet<TVkID3ControllerOption>;
enum TVkID3Event { ideFrameChange, ideFrameListChange, ideID3Change };

// Padding of a tag that must grow: at least this much, and the grown area is a
// multiple of it.
constexpr quint32 ID3MinPadding = 2048;

class TVkID3Controller {
public:
    TVkID3Controller();
    virtual ~TVkID3Controller();
    TVkID3Controller(const TVkID3Controller&) = delete;
    TVkID3Controller& operator=(const TVkID3Controller&) = delete;

    // Component name (prefixes error texts when not empty).
    const QString& Name() const { return FName; }
    void SetName(const QString& name) { FName = name; }

    // Opening and closing.
    void Open() { SetActive(true); }
    // Opens reading `file`, which the caller opened on FileName() already (it
    // looked at the first bytes); the stream is read only during the call.
    void OpenFrom(TStream& file);
    void Close() { SetActive(false); }
    bool Active() const { return FActive; }
    void SetActive(bool value);
    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& name);
    void LoadFromStream(TStream& stream);
    // Raises EJvID3Error, writing nothing, when the file read holds neither a
    // tag nor MPEG audio (HoldsTagOrAudio).
    void Commit();
    void Erase();
    void SaveToFile(const QString& fileName);
    bool Modified() const { return FModified; }
    // Whether the file read is empty or holds an ID3v2 tag, an MPEG audio
    // frame or an ID3v1 tag. A file with none of them (a text under an MP3
    // name) is no audio file: a tag written into it would spoil it.
    bool HoldsTagOrAudio() const { return FHoldsTagOrAudio; }
    void SetModified(bool value) { FModified = value; }

    // Frames.
    TVkID3FrameClass GetFrameClass(TVkID3FrameID id) const;
    // Creates a frame of the kind's class and appends it; while reading a
    // failure gives nullptr instead of an error.
    // `idFromText`: `id` was looked up from `idText` (a frame read from a tag).
    TVkID3Frame* AddFrame(TVkID3FrameID id, const QByteArray& idText = QByteArray(), bool idFromText = false);
    bool CanAddFrame(TVkID3FrameID id) const;
    void CheckFrameClass(TVkID3FrameClass cls, TVkID3FrameID id) const;
    bool FindFirstFrame(TVkID3FrameID id, TVkID3Frame*& frame) const;
    bool FindNextFrame(TVkID3FrameID id, TVkID3Frame*& frame) const;
    int GetFrameCount() const { return FFrames.GetCount(); }
    int GetFrameCountFor(TVkID3FrameID id) const;
    bool HasFrame(TVkID3FrameID id) const { return FFrames.FindFrame(id) != nullptr; }
    void EnsureExists(const QVector<TVkID3FrameID>& ids);
    // Takes a frame out of its list and destroys it.
    void FreeFrame(TVkID3Frame* frame);
    bool IsComponentNameUsed(const QString& name) const;
    // The first of prefix, prefix2, prefix3 … that no frame of the controller
    // is named; remembers where the search ended, so that naming N frames of
    // one kind takes N steps, not N² (a freed name is found again).
    QString FreeComponentName(const QString& prefix) const;
    // Names the frames a read added, in the order read, as they would have
    // been named when added. A read is followed by a name only when something
    // asks for one (a frame's name, a new name, a frame freed), so reading the
    // values of a tag never builds them.
    void NamePendingFrames() const;

    TVkID3Frames& Frames() { return FFrames; }
    const TVkID3Frames& Frames() const { return FFrames; }
    TVkID3Header& Header() { return FHeader; }
    TVkID3ExtendedHeader& ExtendedHeader() { return FExtendedHeader; }
    TVkID3FileInfo& FileInfo() { return FFileInfo; }
    quint32 TagSize() const { return FActive ? FHeader.Size() : 0; }

    // Versions and encodings.
    TVkID3Version GetVersion() const { return MajorToVersion(FHeader.MajorVersion()); }
    void SetVersion(TVkID3Version version);
    void ChangeToVersion(TVkID3Version version);
    TVkID3Version GetReadVersion() const;
    TVkID3Version GetWriteVersion() const;
    TVkID3ForceEncoding ReadEncodingAs() const { return FReadEncodingAs; }
    TVkID3ForceEncoding WriteEncodingAs() const { return FWriteEncodingAs; }
    TVkID3ForceVersion ReadVersionAs() const { return FReadVersionAs; }
    TVkID3ForceVersion WriteVersionAs() const { return FWriteVersionAs; }
    void SetReadEncodingAs(TVkID3ForceEncoding e);
    void SetWriteEncodingAs(TVkID3ForceEncoding e);
    void SetReadVersionAs(TVkID3ForceVersion v);
    void SetWriteVersionAs(TVkID3ForceVersion v);
    TVkID3ControllerOptions Options() const { return FOptions; }
    void SetOptions(TVkID3ControllerOptions o) { FOptions = o; }

    // ID3v1.
    bool CopyFromID3v1(bool overwrite);
    bool CopyToID3v1(bool overwrite);

    // Events.
    virtual void ID3Event(TVkID3Event event, TVkID3Frame* frame);
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    using TActivateEvent = std::function<void(TVkID3Controller*, bool)>;
    void RegisterClient(void* client, TActivateEvent callback);
    void UnRegisterClient(void* client);
    bool Destroying() const { return FDestroying; }

    // Services for the tag parts and frames.
    TVkID3ControllerStates State() const { return FState; }
    TVkID3Stream& GetStream();
    void BeginReading();
    void EndReading();
    void BeginWriting();
    void EndWriting();
    void BeginUseTempStream();
    void EndUseTempStream();
    qint64 GetTempStreamSize() const;
    void WriteTempStream();
    void RemoveUnsynchronisationSchemeToTempStream(qint64 count);
    void ApplyUnsynchronisationSchemeOnCurrentStream();

protected:
    virtual void DoOpen();
    virtual void DoClose();

private:
    TVkID3ControllerStates FState;
    std::unique_ptr<TVkID3Stream> FStream;
    std::unique_ptr<TVkID3Stream> FTempStream;
    TStream* FOpenedFile = nullptr;   // what DoOpen reads instead of opening the file, during OpenFrom
    // Frames read and not named yet, with the id they had when added.
    struct TPendingName {
        TVkID3Frame* Frame;
        TVkID3FrameID Id;
        QByteArray IdText;   // the id's text for an unknown id
    };
    mutable std::vector<TPendingName> FPendingNames;
    // Every frame the controller made, also those taken out of the list; each
    // frame knows its slot (OwnerSlot), so none needs a node of its own.
    std::vector<std::unique_ptr<TVkID3Frame>> FOwned;
    TVkID3Frames FFrames;
    TVkID3Header FHeader;
    TVkID3ExtendedHeader FExtendedHeader;
    std::vector<std::pair<void*, TActivateEvent>> FClients;
    TVkID3FileInfo FFileInfo;
    // Where the frames read from the file end, counted from the file's first
    // byte (in the unsynchronised bytes of a tag unsynchronised as a whole);
    // -1 when there is no tag.
    qint64 FReadFramesEnd = -1;
    bool FActive = false;
    QString FFileName;
    QString FName;
    bool FModified = false;
    bool FHoldsTagOrAudio = false;
    TVkID3ControllerOptions FOptions{coAutoCorrect, coRemoveEmptyFrames};
    TVkID3ForceEncoding FWriteEncodingAs = ifeAuto;
    TVkID3ForceEncoding FReadEncodingAs = ifeAuto;
    TVkID3ForceVersion FReadVersionAs = ifvDontCare;
    TVkID3ForceVersion FWriteVersionAs = ifvDontCare;
    int FUpdateCount = 0;
    bool FDestroying = false;
    // Looked up for every frame read: hashed with TStringHash, not Qt's seeded hash.
    std::unordered_set<QString, TStringHash> FComponentNames;
    mutable std::unordered_map<QString, int, TStringHash> FNameHints;   // prefix -> lowest number that may be free
    mutable std::unordered_map<QString, std::pair<QString, int>, TStringHash> FNameOrigins;   // name -> prefix and number

    void CheckActive() const;
    // Destroys an owned frame (one this controller did not make stays).
    void destroyOwned(TVkID3Frame* frame);
    void WriteTagToStream();
};

// The controller as the tag model uses it: one per operation on a file.
class TVkTagID3v2 : public TVkID3Controller {
public:
    TVkTagID3v2() = default;
};

// Tag area helpers (tag area, padding and rewrite).
// Bytes of the tag area at the stream's position: 0 without "ID3".
quint32 ReadTagSize(TStream& stream);
quint32 CalcTagPadding(quint32 oldArea, quint32 newTag);
// Removes the tag area and the ID3v2 tags right behind it: what is left starts
// with the audio. `framesEnd`, where the tag's frames end (-1 when unknown),
// finds audio that a damaged tag size claims for the tag: that audio stays.
void RemoveTagAreas(const QString& fileName, qint64 framesEnd = -1);
void GetID3v2Version(const QString& fileName, bool& hasTag, TVkID3Version& version);

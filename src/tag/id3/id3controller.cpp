/*
 * Holds one ID3v2 tag of a file: it opens the tag by reading header, extended header and frames
 * into memory, tracks whether anything changed, and writes the tag back on Commit. Frames are
 * owned through FOwned, each knowing its slot there, while FFrames keeps their order. Frames read
 * from a file get their component names only when a name is first asked for. Reading and writing
 * run between BeginReading/EndReading or BeginWriting/EndWriting, which set the state, make a
 * fresh in-memory stream and hold an update count; a temp stream can stand in during a frame's
 * write or unsynchronisation.
 */
#include "tag/id3/id3controller.h"

#include "tag/id3/id3frame.h"
#include "tag/id3/id3framefactory.h"
#include "tag/id3/id3genretext.h"

TVkID3Controller::TVkID3Controller() : FFrames(this), FHeader(this), FExtendedHeader(this) {}

TVkID3Controller::~TVkID3Controller()
{
    FDestroying = true;
    FPendingNames.clear();   // nobody can ask for these names any more
    // The frame list lets go of the frames before FOwned destroys them.
    FFrames.DetachAll();
    FOwned.clear();
}

void TVkID3Controller::CheckActive() const
{
    if (!FActive) ID3Error(id3msg::NotActive);
}

// ---- opening and closing ----

void TVkID3Controller::SetActive(bool value)
{
    // Setting the same state again does nothing, and clients hear of nothing.
    if (value == FActive) return;
    if (value) DoOpen();
    else DoClose();
    // Clients are told only after a successful open or close; if DoOpen throws, this loop is
    // skipped and the tag stays inactive.
    for (auto& [client, callback] : FClients)
        if (callback) callback(this, value);
}

void TVkID3Controller::OpenFrom(TStream& file)
{
    // DoOpen reads from this stream instead of opening FFileName. The pointer is cleared on every
    // path, so no later open uses a stream the caller has let go.
    FOpenedFile = &file;
    try {
        SetActive(true);
    } catch (...) {
        FOpenedFile = nullptr;
        throw;
    }
    FOpenedFile = nullptr;
}

void TVkID3Controller::DoOpen()
{
    if (FOpenedFile) {
        LoadFromStream(*FOpenedFile);
    } else {
        TFileStream file(FFileName, fmOpenRead | fmShareDenyWrite);
        LoadFromStream(file);
    }
    FActive = true;
    // A forced read version converts the frames right after loading, while the tag already counts
    // as active.
    if (FReadVersionAs != ifvDontCare) FFrames.ChangeToVersion(ForceVersionToVersion(FReadVersionAs));
    // Cleared after the conversion, whose change events come outside reading, so an open never
    // leaves the tag marked modified.
    FModified = false;
}

void TVkID3Controller::DoClose()
{
    FPendingNames.clear();   // the names go with the frames: none is built
    // Every frame goes: the names, hints and owners are dropped as a whole
    // instead of frame by frame.
    FFrames.DetachAll();
    FOwned.clear();
    FComponentNames.clear();
    FNameHints.clear();
    FNameOrigins.clear();
    FFileInfo.Reset();
    FHoldsTagOrAudio = false;
    FActive = false;
    FModified = false;
}

void TVkID3Controller::SetFileName(const QString& name)
{
    // The same name changes nothing. A new name closes the old file, and the new one is opened
    // only if a file was open before.
    if (name == FFileName) return;
    const bool wasActive = FActive;
    Close();
    FFileName = name;
    if (wasActive) Open();
}

void TVkID3Controller::LoadFromStream(TStream& stream)
{
    // BeginReading fails if a read or write is already running. EndReading runs on both paths
    // below, so the state is always reset.
    BeginReading();
    try {
        FHeader.Reset();
        FExtendedHeader.Reset();
        FFrames.Clear();
        // Stays -1 when no frames are read from this stream.
        FReadFramesEnd = -1;
        stream.SetPosition(0);
        // At least the 10 header bytes are needed; a shorter file gets no header, frames or file
        // info read.
        if (stream.Size() > 9) {
            FStream->ReadFromStream(stream, 10);
            FHeader.Read();
            const TVkID3Version v = GetVersion();
            // A tag of another version keeps its header but has no frames read, and Commit then
            // refuses to overwrite it.
            if (FHeader.HasTag() && (v == ive2_2 || v == ive2_3 || v == ive2_4)) {
                FStream->InitAllowedEncodings(GetReadVersion());
                FStream->SetPosition(0);
                FStream->SetSize(0);
                // In 2.4 each frame is unsynchronised on its own (its size counts
                // the unsynchronised bytes); earlier versions unsynchronise the
                // whole tag after the header.
                const bool wholeTagUnsync = FHeader.Flags().Contains(hfUnsynchronisation) && v != ive2_4;
                if (wholeTagUnsync) {
                    // The unsynchronised tag must lie wholly in the file; otherwise the read fails
                    // instead of decoding a short tag.
                    if (stream.Remaining() < FHeader.Size()) ID3Error(id3msg::CouldNotRead);
                    RemoveUnsyncToStream(stream, *FStream, FHeader.Size());
                } else {
                    FStream->ReadFromStream(stream, FHeader.Size());
                }
                FStream->SetPosition(0);
                if (FHeader.Flags().Contains(hfExtendedHeader)) FExtendedHeader.Read();
                FFrames.Read();
                // Without unsynchronisation the tag's bytes are the file's;
                // with it, the file holds more of them than were read.
                if (wholeTagUnsync) {
                    stream.SetPosition(10);
                    // Maps the decoded end of the frames back to a count of file bytes after the
                    // 10-byte header.
                    FReadFramesEnd = 10 + UnsynchronisedLength(stream, FHeader.Size(), FFrames.ReadEnd());
                } else {
                    // Example: frames ending 500 bytes into the tag body give 510, an offset from
                    // the start of the file.
                    FReadFramesEnd = 10 + FFrames.ReadEnd();
                }
            }
            // Audio is looked for after the tag, at header size plus the 10 header bytes, or from
            // 0 when there is no tag.
            FFileInfo.Read(stream, FHeader.HasTag() ? qint64(FHeader.Size()) + 10 : 0);
        }
        // An empty file counts too, so a tag can be written into a new file.
        FHoldsTagOrAudio = stream.Size() == 0 || FHeader.HasTag() || FFileInfo.GetIsValid() ||
                           FFileInfo.EndsWithID3v1Tag();
    } catch (...) {
        EndReading();
        throw;
    }
    EndReading();
}

void TVkID3Controller::Commit()
{
    CheckActive();
    if (!FHoldsTagOrAudio) ID3Error(QStringLiteral("Neither a tag nor MPEG audio found"), FName);
    // A tag of a version this code cannot parse was read without its frames;
    // writing over it would lose them. SetVersion first to replace it knowingly.
    const TVkID3Version read = GetVersion();
    if (FHeader.HasTag() && read != ive2_2 && read != ive2_3 && read != ive2_4)
        ID3Error(QStringLiteral("Version not supported"), FName);
    // Empty frames go before the check, so they cannot fail it. With autocorrect the values are
    // repaired; otherwise a bad value raises and nothing is saved.
    if (FOptions.Contains(coRemoveEmptyFrames)) FFrames.RemoveEmptyFrames();
    FFrames.CheckFrames(FOptions.Contains(coAutoCorrect) ? heAutoCorrect : heRaise);
    SaveToFile(FFileName);
    FModified = false;
}

void TVkID3Controller::Erase()
{
    const bool wasActive = FActive;
    // Where the frames end tells audio that a damaged tag size claims for the
    // tag; a tag that cannot be read is removed as its header says.
    if (!wasActive) {
        // Only std::exception is swallowed. A file that fails to open is still erased, and
        // framesEnd then stays -1.
        try {
            Open();
        } catch (const std::exception&) {
        }
    }
    const qint64 framesEnd = FActive ? FReadFramesEnd : -1;
    Close();
    RemoveTagAreas(FFileName, framesEnd);
    if (wasActive) {
        Open();
        // Reopening reads the file without its tag, and the controller then counts as modified.
        FModified = true;
    }
}

// ---- frames ----

TVkID3FrameClass TVkID3Controller::GetFrameClass(TVkID3FrameID id) const
{
    return ID3FrameClassOf(id);
}

TVkID3Frame* TVkID3Controller::AddFrame(TVkID3FrameID id, const QByteArray& idText, bool idFromText)
{
    // While reading, frames may be added to a tag that is not yet active, and CanAddFrame lets
    // every ID through.
    const bool reading = FState.Contains(icsReading);
    if (!FActive && !reading) ID3Error(id3msg::NotActive, FName);
    // The class comes from the ID. The unique_ptr holds the frame until FOwned takes it, so a
    // throw before that point frees it.
    std::unique_ptr<TVkID3Frame> frame = CreateID3Frame(GetFrameClass(id), this);
    try {
        frame->Init(idText, id, idFromText);
        // A frame read from a tag is named later, and only if a name is asked for.
        if (reading) frame->MarkNamePending();
        else frame->SetName(CreateUniqueName(this, frame->GetFrameName(), frame->FrameClass()));
        TVkID3Frame* raw = frame.get();
        // The slot is the index the frame is about to get in FOwned, and destroyOwned relies on
        // it.
        raw->SetOwnerSlot(int(FOwned.size()));
        FOwned.push_back(std::move(frame));
        try {
            FFrames.Add(raw);
        } catch (...) {
            // Undoes the ownership if the list refuses the frame, so FOwned never keeps a frame
            // the list did not take.
            FOwned.pop_back();
            throw;
        }
        if (reading)
            FPendingNames.push_back({raw, raw->FrameID(), raw->FrameID() == fiUnknownFrame ? raw->GetFrameName() : QByteArray()});
        else
            FComponentNames.insert(raw->Name());
        return raw;
    } catch (const EJvID3Error&) {
        // A frame that fails while reading is dropped and freed, and the read goes on; outside
        // reading, the error reaches the caller.
        if (reading) return nullptr;
        throw;
    }
}

void TVkID3Controller::NamePendingFrames() const
{
    if (FPendingNames.empty()) return;
    std::vector<TPendingName> pending;
    // The list is swapped out first, so any call made while naming finds nothing pending and names
    // no frame twice.
    pending.swap(FPendingNames);
    auto* self = const_cast<TVkID3Controller*>(this);
    // Every pending frame is alive: FreeFrame names the pending frames before
    // it frees one, and closing drops the pending list before the frames.
    for (const TPendingName& p : pending) {
        // Known frames are named by the four-character form of their ID.
        const QByteArray id = p.IdText.isEmpty() ? ID3_FrameIDToString(p.Id, 4) : p.IdText;
        p.Frame->SetName(CreateUniqueName(this, id, p.Frame->FrameClass()));
        self->FComponentNames.insert(p.Frame->Name());
    }
}

bool TVkID3Controller::IsComponentNameUsed(const QString& name) const
{
    NamePendingFrames();
    return FComponentNames.contains(name);
}

QString TVkID3Controller::FreeComponentName(const QString& prefix) const
{
    NamePendingFrames();
    // Example with prefix "Comment": the first name is "Comment", then "Comment2", "Comment3";
    // number 1 gets no suffix.
    const auto nameOf = [&prefix](int n) { return n == 1 ? prefix : prefix + QString::number(n); };
    // The hint per prefix starts the search where the last one ended, so each call skips names
    // already known to be taken.
    int& n = FNameHints[prefix];
    if (n < 1) n = 1;
    while (FComponentNames.count(nameOf(n))) ++n;
    const QString name = nameOf(n);
    // Records which prefix and number made the name, so FreeFrame can lower the hint and that
    // number is offered again.
    FNameOrigins.insert_or_assign(name, std::pair<QString, int>{prefix, n});
    return name;
}

bool TVkID3Controller::CanAddFrame(TVkID3FrameID id) const
{
    // Reading takes every frame the tag holds; only frames added outside reading are checked by
    // class.
    if (FState.Contains(icsReading)) return true;
    return ID3ClassCanAddFrame(GetFrameClass(id), this, id);
}

void TVkID3Controller::CheckFrameClass(TVkID3FrameClass cls, TVkID3FrameID id) const
{
    if (cls != GetFrameClass(id))
        ID3ErrorFmt(QStringLiteral("Frame class '%0:s' cannot be used to represent frame ID '%1:s'"),
                    {QString::fromLatin1(FrameClassName(cls)), QString::fromLatin1(ID3_FrameIDToString(id, 4))},
                    FName);
}

bool TVkID3Controller::FindFirstFrame(TVkID3FrameID id, TVkID3Frame*& frame) const
{
    frame = nullptr;
    return FindNextFrame(id, frame);
}

bool TVkID3Controller::FindNextFrame(TVkID3FrameID id, TVkID3Frame*& frame) const
{
    const int start = frame ? FFrames.IndexOf(frame) + 1 : 0;
    for (int i = start; i < FFrames.GetCount(); ++i) {
        if (FFrames.GetFrame(i)->FrameID() == id) {
            frame = FFrames.GetFrame(i);
            return true;
        }
    }
    // With no match the cursor becomes null, so a FindNextFrame loop ends, and a further call
    // starts again from the first frame.
    frame = nullptr;
    return false;
}

int TVkID3Controller::GetFrameCountFor(TVkID3FrameID id) const
{
    int n = 0;
    for (int i = 0; i < FFrames.GetCount(); ++i)
        if (FFrames.GetFrame(i)->FrameID() == id) ++n;
    return n;
}

void TVkID3Controller::EnsureExists(const QVector<TVkID3FrameID>& ids)
{
    CheckActive();
    // The IDs are taken once, before any are added; IDs of the Skip class are never created.
    const QVector<TVkID3FrameID> present = FFrames.GetFrameIDs();
    for (TVkID3FrameID id : ids)
        if (GetFrameClass(id) != TVkID3FrameClass::Skip && !present.contains(id)) AddFrame(id);
}

void TVkID3Controller::FreeFrame(TVkID3Frame* frame)
{
    if (!frame) return;
    // Pending frames are named first, so the pending list never holds a freed frame.
    NamePendingFrames();
    if (frame->Frames()) frame->Frames()->Remove(frame);
    FComponentNames.erase(frame->Name());
    const auto origin = FNameOrigins.find(frame->Name());
    if (origin != FNameOrigins.end()) {
        int& hint = FNameHints[origin->second.first];
        // Example: freeing "Comment2" while the hint for "Comment" stands at 5 sets the hint to 2,
        // and the next FreeComponentName("Comment") returns "Comment2".
        hint = std::min(hint, origin->second.second);
    }
    destroyOwned(frame);
}

void TVkID3Controller::destroyOwned(TVkID3Frame* frame)
{
    const int slot = frame->OwnerSlot();
    // A frame not found at its own slot is left alone, so freeing one twice, or one FOwned does
    // not hold, does nothing here.
    if (slot < 0 || slot >= int(FOwned.size()) || FOwned[size_t(slot)].get() != frame) return;
    std::unique_ptr<TVkID3Frame> doomed = std::move(FOwned[size_t(slot)]);
    // Swap and pop: the last frame moves into the freed slot and learns its new index, which keeps
    // every slot correct in constant time.
    if (size_t(slot) + 1 != FOwned.size()) {
        FOwned[size_t(slot)] = std::move(FOwned.back());
        FOwned[size_t(slot)]->SetOwnerSlot(slot);
    }
    FOwned.pop_back();
}

// ---- versions and encodings ----

void TVkID3Controller::SetVersion(TVkID3Version version)
{
    // Versions out of range are clamped to the nearest one supported.
    if (version == iveLowerThan2_2) version = ive2_2;
    if (version == iveHigherThan2_4) version = ive2_4;
    if (version != GetVersion()) ChangeToVersion(version);
}

void TVkID3Controller::ChangeToVersion(TVkID3Version version)
{
    // The frames convert first, then the header and extended header take the new version.
    FFrames.ChangeToVersion(version);
    FHeader.ChangeToVersion(version);
    FExtendedHeader.ChangeToVersion(version);
}

TVkID3Version TVkID3Controller::GetReadVersion() const
{
    switch (FReadVersionAs) {
    // Unforced reads follow the tag's own version, clamped to 2.2..2.4.
    case ifvDontCare: {
        const TVkID3Version v = GetVersion();
        if (v == iveLowerThan2_2) return ive2_2;
        if (v == iveHigherThan2_4) return ive2_4;
        return v;
    }
    case ifv2_2:
    case ifv2_3:
    case ifv2_4: return ForceVersionToVersion(FReadVersionAs);
    }
    // Reached only for a value outside the enum's named cases.
    ID3Error(id3msg::UnknownVersion, FName);
}

TVkID3Version TVkID3Controller::GetWriteVersion() const
{
    switch (FWriteVersionAs) {
    case ifvDontCare: {
        const TVkID3Version v = GetVersion();
        // A tag of unsupported or unknown version is written as 2.3.
        return v == ive2_2 || v == ive2_3 || v == ive2_4 ? v : ive2_3;
    }
    case ifv2_2:
    case ifv2_3:
    case ifv2_4: return ForceVersionToVersion(FWriteVersionAs);
    }
    ID3Error(id3msg::UnknownVersion, FName);
}

namespace {
// UTF-16BE and UTF-8 exist only in 2.4.
bool OnlyInV24(TVkID3ForceEncoding e) { return e == ifeUTF_16BE || e == ifeUTF_8; }
bool BeforeV24(TVkID3ForceVersion v) { return v == ifv2_2 || v == ifv2_3; }
} // namespace

void TVkID3Controller::SetReadEncodingAs(TVkID3ForceEncoding e)
{
    // Refuses an encoding the forced version cannot hold; with ifvDontCare or 2.4, any encoding is
    // accepted.
    if (BeforeV24(FReadVersionAs) && OnlyInV24(e)) ID3Error(QStringLiteral("Encoding not supported in this version"), FName);
    FReadEncodingAs = e;
}

void TVkID3Controller::SetWriteEncodingAs(TVkID3ForceEncoding e)
{
    if (BeforeV24(FWriteVersionAs) && OnlyInV24(e)) ID3Error(QStringLiteral("Encoding not supported in this version"), FName);
    FWriteEncodingAs = e;
}

void TVkID3Controller::SetReadVersionAs(TVkID3ForceVersion v)
{
    FReadVersionAs = v;
    // Forcing an older version after the encoding turns a 2.4-only encoding into UTF-16 instead of
    // raising.
    if (BeforeV24(v) && OnlyInV24(FReadEncodingAs)) FReadEncodingAs = ifeUTF_16;
}

void TVkID3Controller::SetWriteVersionAs(TVkID3ForceVersion v)
{
    FWriteVersionAs = v;
    if (BeforeV24(v) && OnlyInV24(FWriteEncodingAs)) FWriteEncodingAs = ifeUTF_16;
}

// ---- events ----

void TVkID3Controller::ID3Event(TVkID3Event event, TVkID3Frame*)
{
    // Changes made by reading or writing do not count as modifications.
    if ((event == ideFrameChange || event == ideFrameListChange) && !FState.Contains(icsReading)
        && !FState.Contains(icsWriting))
        FModified = true;
}

void TVkID3Controller::EndUpdate()
{
    // Extra EndUpdate calls at zero are ignored, and the last call of a nested run sends
    // ideID3Change.
    if (FUpdateCount > 0 && --FUpdateCount == 0) ID3Event(ideID3Change, nullptr);
}

void TVkID3Controller::RegisterClient(void* client, TActivateEvent callback)
{
    FClients.emplace_back(client, std::move(callback));
}

void TVkID3Controller::UnRegisterClient(void* client)
{
    // Drops every registration of the client.
    std::erase_if(FClients, [client](const auto& c) { return c.first == client; });
}

// ---- streams ----

TVkID3Stream& TVkID3Controller::GetStream()
{
    // While the temp stream is in use, every frame read or write goes to it.
    if (FState.Contains(icsUsingTempStream)) {
        if (!FTempStream) ID3Error(id3msg::NoTempStream, FName);
        return *FTempStream;
    }
    // Created on demand when no read or write has made one yet.
    if (!FStream) FStream = std::make_unique<TVkID3Stream>();
    return *FStream;
}

void TVkID3Controller::BeginReading()
{
    // Reading and writing never nest or overlap.
    if (!FState.Empty()) ID3Error(QStringLiteral("Already reading or writing"), FName);
    FState.Include(icsReading);
    // A fresh stream each time, so nothing of an earlier read remains.
    FStream = std::make_unique<TVkID3Stream>();
    BeginUpdate();
}

void TVkID3Controller::EndReading()
{
    if (!FState.Contains(icsReading)) ID3Error(QStringLiteral("Not reading"), FName);
    // Clears every state flag, temp stream use included, so an exception in the middle of a frame
    // cannot leave a flag set.
    FState = {};
    FStream.reset();
    FTempStream.reset();
    EndUpdate();
}

void TVkID3Controller::BeginWriting()
{
    if (!FState.Empty()) ID3Error(QStringLiteral("Already reading or writing"), FName);
    FState.Include(icsWriting);
    FStream = std::make_unique<TVkID3Stream>();
    BeginUpdate();
}

void TVkID3Controller::EndWriting()
{
    if (!FState.Contains(icsWriting)) ID3Error(QStringLiteral("Not writing"), FName);
    FState = {};
    FStream.reset();
    FTempStream.reset();
    EndUpdate();
}

void TVkID3Controller::BeginUseTempStream()
{
    if (FState.Contains(icsUsingTempStream)) ID3Error(QStringLiteral("Already using temp stream"), FName);
    // Taken before the flag is set, so this is the main stream, whose encodings the temp stream
    // copies.
    TVkID3Stream& main = GetStream();
    FState.Include(icsUsingTempStream);
    if (!FTempStream) FTempStream = std::make_unique<TVkID3Stream>();
    // Only the position is reset. GetTempStreamSize and WriteTempStream count up to the position,
    // so leftover bytes beyond it are never used.
    FTempStream->SetPosition(0);
    FTempStream->CopyEncodingsFrom(main);
}

void TVkID3Controller::EndUseTempStream()
{
    if (!FState.Contains(icsUsingTempStream)) ID3Error(QStringLiteral("Not using temp stream"), FName);
    FState.Exclude(icsUsingTempStream);
}

qint64 TVkID3Controller::GetTempStreamSize() const
{
    if (!FTempStream) ID3Error(id3msg::NoTempStream, FName);
    return FTempStream->Position();
}

void TVkID3Controller::WriteTempStream()
{
    if (!FTempStream) ID3Error(id3msg::NoTempStream, FName);
    // Must follow EndUseTempStream, because before that GetStream returns the temp stream itself.
    GetStream().WriteBuffer(FTempStream->Memory(), FTempStream->Position());
}

void TVkID3Controller::RemoveUnsynchronisationSchemeToTempStream(qint64 count)
{
    if (FState.Contains(icsUsingTempStream)) ID3Error(QStringLiteral("Already using temp stream"), FName);
    if (!FTempStream) FTempStream = std::make_unique<TVkID3Stream>();
    FTempStream->SetPosition(0);
    FTempStream->SetSize(0);
    // Fills the emptied temp stream from count bytes of the main stream.
    RemoveUnsyncToStream(*FStream, *FTempStream, count);
}

void TVkID3Controller::ApplyUnsynchronisationSchemeOnCurrentStream()
{
    // Works from a copy, because the output is written over the same stream.
    TVkID3Stream source;
    if (FState.Contains(icsUsingTempStream)) {
        if (!FTempStream) ID3Error(id3msg::NoTempStream, FName);
        const qint64 n = FTempStream->Position();
        source.WriteBuffer(FTempStream->Memory(), n);
        source.SetPosition(0);
        FTempStream->SetPosition(0);
        FTempStream->SetSize(0);
        ApplyUnsyncToStream(source, *FTempStream, n);
    } else {
        // The first 10 bytes, the header, stay as they are. Example: a 110-byte stream has its 100
        // bytes after the header rewritten.
        const qint64 n = FStream->Size() - 10;
        if (n <= 0) return;
        source.WriteBuffer(FStream->Memory() + 10, n);
        source.SetPosition(0);
        FStream->SetSize(10);
        FStream->SetPosition(10);
        ApplyUnsyncToStream(source, *FStream, n);
    }
}

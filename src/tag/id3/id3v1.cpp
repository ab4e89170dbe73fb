/*
 * Finds, reads, writes and removes the fixed 128-byte block that starts with "TAG" at the end of a
 * file, and exposes its fields through TJvID3v1. The free functions look for that block at size -
 * 128 and then copy it out, overwrite it in place or truncate it away. TJvID3v1 loads the decoded
 * fields when it becomes active and packs them back in Commit. HasTag caches its answer and
 * re-reads the file only after a file name change, a commit or an erase sets FNeedUpdateHasTag.
 */
#include "tag/id3/id3v1.h"

#include "platform/fileops.h"
#include "platform/streams.h"
#include "tag/id3/id3error.h"
#include "tag/id3/id3genres.h"
#include "tag/id3/id3termfinder.h"

#include <QFileInfo>
#include <cstring>

namespace {

QByteArray Field(const char* p, int width)
{
    // Fields are zero-padded rather than terminated. "Abc" followed by 27 zeros in a 30-byte field
    // gives "Abc", while 30 letters give all 30.
    const char* zero = static_cast<const char*>(std::memchr(p, 0, width));
    return QByteArray(p, zero ? zero - p : width);
}

void PutField(char* p, int width, const QByteArray& text)
{
    // The whole field is cleared before copying, so shorter text leaves zero padding and longer
    // text is cut at width.
    std::memset(p, 0, width);
    std::memcpy(p, text.constData(), std::min<qsizetype>(width, text.size()));
}

bool LastBytesAreTag(TFileStream& f, TID3v1Tag* tag)
{
    const qint64 size = f.Size();
    // A file under 128 bytes cannot hold the block. With a null tag, only the check is made.
    if (size < 128) return false;
    TID3v1Tag buf;
    f.SetPosition(size - 128);
    if (f.Read(&buf, 128) != 128 || std::memcmp(buf.Identifier, "TAG", 3) != 0) return false;
    if (tag) *tag = buf;
    return true;
}

} // namespace

bool FileHasID3v1Tag(const QString& fileName)
{
    // An Exception while opening or reading, for example for a missing file, is reported as no
    // tag.
    try {
        TFileStream f(fileName, fmOpenRead | fmShareDenyWrite);
        return LastBytesAreTag(f, nullptr);
    } catch (const Exception&) {
        return false;
    }
}

bool ReadID3v1TagFromFile(const QString& fileName, TID3v1Tag& tag)
{
    try {
        TFileStream f(fileName, fmOpenRead | fmShareDenyWrite);
        return LastBytesAreTag(f, &tag);
    } catch (const Exception&) {
        return false;
    }
}

void RemoveID3v1TagFromFile(const QString& fileName)
{
    PrepareFileWrite(fileName);
    TFileStream f(fileName, fmOpenReadWrite | fmShareDenyWrite);
    // Unlike the other helpers, this one lets exceptions propagate. The file shrinks by exactly
    // 128 bytes, and only when a tag is present.
    if (LastBytesAreTag(f, nullptr)) f.SetSize(f.Size() - 128);
    f.Close();
}

bool WriteID3v1TagToFile(const QString& fileName, const TID3v1Tag& tag)
{
    if (!QFileInfo::exists(fileName)) return false;
    try {
        PrepareFileWrite(fileName);
        TFileStream f(fileName, fmOpenReadWrite | fmShareExclusive);
        // An existing tag is overwritten in place. Otherwise the block is appended and the file
        // grows by 128 bytes.
        if (LastBytesAreTag(f, nullptr)) f.SetPosition(f.Size() - 128);
        else f.SetPosition(f.Size());
        f.WriteBuffer(&tag, 128);
        f.Close();
        return true;
    } catch (const Exception&) {
        return false;
    }
}

// ---- TJvID3v1 ----

void TJvID3v1::CheckActive() const
{
    if (!FActive) throw EJVCLException(QStringLiteral("Not active"));
}

void TJvID3v1::SetActive(bool value)
{
    // Setting the current value again does nothing, so a repeated activation does not re-read the
    // file.
    if (value == FActive) return;
    FActive = value;
    if (value) DoOpen();
    else DoClose();
}

void TJvID3v1::SetFileName(const QString& name)
{
    if (name == FFileName) return;
    const bool wasActive = FActive;
    Close();
    FNeedUpdateHasTag = true;
    FFileName = name;
    // The object reopens under the new name only if it was active before.
    if (wasActive) Open();
}

void TJvID3v1::DoOpen()
{
    CheckActive();
    TID3v1Tag tag;
    FHasTag = ReadID3v1TagFromFile(FFileName, tag);
    FNeedUpdateHasTag = false;
    // Without a tag the fields are cleared but the object stays active, so Commit can still write
    // a new tag.
    if (!FHasTag) {
        DoClose();
        return;
    }
    SongName = Field(tag.SongName, 30);
    Artist = Field(tag.Artist, 30);
    Album = Field(tag.Album, 30);
    Year = Field(tag.Year, 4);
    Comment = Field(tag.Comment, 30);
    Genre = tag.Genre;
    // A zero at comment byte 28 means byte 29 holds the track. Bytes 0 and 7 give track 7, while a
    // nonzero byte 28 gives track 0.
    AlbumTrack = tag.Comment[28] == 0 ? quint8(tag.Comment[29]) : 0;
}

void TJvID3v1::DoClose()
{
    SongName.clear();
    Artist.clear();
    Album.clear();
    Year.clear();
    Comment.clear();
    Genre = 255;
}

void TJvID3v1::Refresh()
{
    CheckActive();
    DoOpen();
}

bool TJvID3v1::Commit()
{
    CheckActive();
    FNeedUpdateHasTag = true;
    TID3v1Tag tag;
    std::memset(&tag, 0, sizeof tag);
    std::memcpy(tag.Identifier, "TAG", 3);
    PutField(tag.SongName, 30, SongName);
    PutField(tag.Artist, 30, Artist);
    PutField(tag.Album, 30, Album);
    PutField(tag.Year, 4, Year);
    PutField(tag.Comment, 30, Comment);
    tag.Genre = Genre;
    // The track is stored only if the comment left byte 28 zero, that is, with 28 characters or
    // fewer. A 29-character comment keeps byte 29 as text and drops the track.
    if (tag.Comment[28] == 0) tag.Comment[29] = char(AlbumTrack);
    return WriteID3v1TagToFile(FFileName, tag);
}

void TJvID3v1::Erase()
{
    FNeedUpdateHasTag = true;
    const bool wasActive = FActive;
    Close();
    // If removal throws, the object is reopened before the exception leaves, so its fields again
    // reflect the file.
    try {
        RemoveID3v1TagFromFile(FFileName);
    } catch (...) {
        if (wasActive) Open();
        throw;
    }
    if (wasActive) Open();
}

bool TJvID3v1::HasTag()
{
    if (FNeedUpdateHasTag) {
        FNeedUpdateHasTag = false;
        FHasTag = FileHasID3v1Tag(FFileName);
    }
    return FHasTag;
}

QString TJvID3v1::GenreAsString() const
{
    return ID3_IDToGenre(Genre, true);
}

void TJvID3v1::SetGenreAsString(const QString& name)
{
    Genre = quint8(TJvID3TermFinder::Instance().ID3GenreToID(name, true));
}

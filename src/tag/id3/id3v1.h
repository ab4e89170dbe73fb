#pragma once
// The 128-byte ID3v1 tag at the end of an MPEG audio file: free functions to
// test for, read, remove and write it, and TJvID3v1 holding its fields for one file.
#include <QByteArray>
#include <QString>

struct TID3v1Tag {
    char Identifier[3];
    char SongName[30];
    char Artist[30];
    char Album[30];
    char Year[4];
    char Comment[30];   // 28 bytes, a zero and the track number in the v1.1 form
    quint8 Genre;
};
static_assert(sizeof(TID3v1Tag) == 128);

bool FileHasID3v1Tag(const QString& fileName);
bool ReadID3v1TagFromFile(const QString& fileName, TID3v1Tag& tag);
void RemoveID3v1TagFromFile(const QString& fileName);
bool WriteID3v1TagToFile(const QString& fileName, const TID3v1Tag& tag);

class TJvID3v1 {
public:
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    bool Active() const { return FActive; }
    void SetActive(bool value);
    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& name);
    void Refresh();
    bool Commit();
    void Erase();
    bool HasTag();

    // Texts are 8-bit, in the ANSI code page.
    QByteArray SongName, Artist, Album, Year, Comment;
    quint8 Genre = 255;
    quint8 AlbumTrack = 0;
    QString GenreAsString() const;
    void SetGenreAsString(const QString& name);

protected:
    virtual void DoOpen();
    virtual void DoClose();

private:
    QString FFileName;
    bool FActive = false;
    bool FHasTag = false;
    bool FNeedUpdateHasTag = true;
    void CheckActive() const;
};

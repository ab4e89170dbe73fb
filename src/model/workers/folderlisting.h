#pragma once
// Listing a folder for the folder-reading thread: its entries read, their
// names decoded and sorted as a listing shows them. The walk lists every
// folder it enters, and listing is most of what the walking thread does when
// the files come from the tag cache; so the folders the walk will enter next
// are listed ahead on the decoder threads while it hands out the files of the
// folders before them.
#include "model/filetimes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <deque>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

class TDecodePool;

// An open folder, closed when its last holder lets it go.
struct TOpenFolder {
    explicit TOpenFolder(int fd) : Fd(fd) {}
    ~TOpenFolder();
    TOpenFolder(const TOpenFolder&) = delete;
    TOpenFolder& operator=(const TOpenFolder&) = delete;
    const int Fd;
};

// What a query tells of an entry: its kind, its size and the time stamps the
// tag cache is asked with and a model shows.
struct TEntryQuery {
    quint16 Mode = 0;   // as stat gives it
    qint64 Size = 0;
    TFileStamps Stamps;
};

struct TFolderListing {
    struct TName {
        QString Name;
        // The name's bytes where they are not its text in ASCII; empty for
        // an ASCII name (most names), which saves making them for each file.
        QByteArray Raw;
        unsigned char Type = DT_UNKNOWN;   // as the listing tells it
        bool HaveStat = false;             // queried (Stat holds the answer)
        TEntryQuery Stat;
    };
    // The open folder (null: it could not be opened). Its files are queried
    // relative to it.
    std::shared_ptr<const TOpenFolder> Dir;
    // Which folder it is, to tell a folder reached again through links.
    bool HaveId = false;
    dev_t Device = 0;
    ino_t Inode = 0;
    // Entries in name order; hidden entries (and "." and "..") are left out,
    // as are names that are not valid UTF-8 (counted here).
    std::vector<TName> Names;
    int BadNames = 0;
    // Its sub-folders are expected already (TListingAhead::Prime).
    bool Entered = false;
};

// Lists the folder (its path in the file system's bytes).
TFolderListing ListFolder(const QByteArray& folderBytes);

// The entry's name in the file system's bytes.
QByteArray BytesOf(const TFolderListing::TName& entry);

// Takes out of a folder's names (the folder's path `folder` ends with "/")
// the cue sheets whose FLAC image is among them and passes the extension list
// (`extensionLines`): the walk reads that image under its own name, and kind
// detection gives a sheet beside its image that image, which would be read a
// second time, the two models racing for one node. True when the names held
// a cue sheet at all (taken out or not).
bool DropSheetsOfListedImages(std::vector<TFolderListing::TName>& names, const QString& folder,
                              const QStringList& extensionLines);

// One query gives the kind, the size and every time stamp the model shows: a
// file rebuilt from the cache needs no second one.
bool QueryEntry(const TOpenFolder& folder, const TFolderListing::TName& entry, TEntryQuery& query);

// The walking thread's listings made ahead on the decoders. Used from the
// walking thread only; the decoders touch only the listings they were given.
// The folders to list ahead are kept in walk order, and only a few of them
// are listed (and held open) at a time. A decoder that lists a folder ahead
// also queries its plain files (the size and time stamps the tag cache is
// asked with): decoders are idle while the walk has no files for them yet,
// above all as a reading starts, and the query is most of what a file read
// from the cache costs.
class TListingAhead {
public:
    // `pool` runs the listings; it must have decoder threads.
    explicit TListingAhead(TDecodePool& pool);
    // The folder the walk will start with, listed here and entered, so that
    // its sub-folders are listed while the walking thread starts. Called by
    // the thread that makes the walking thread, before it starts it.
    void Prime(const QByteArray& folderBytes);
    // The folder was entered: its sub-folders come next in the walk, before
    // what was expected so far.
    void Entered(const QByteArray& folderBytes, const TFolderListing& listing);
    // The folder's listing: made ahead (waited for while a decoder makes
    // it), or made here when it was not asked for or not yet started.
    TFolderListing Take(const QByteArray& folderBytes);

private:
    struct TSlot;
    void listAhead();

    TDecodePool& FPool;
    // The folders the walk is expected to enter, in walk order; the first
    // few of them are listed ahead.
    std::deque<std::shared_ptr<TSlot>> FExpected;
    size_t FListedAhead = 0;   // of those, handed to the decoders
};

#pragma once
// The format object of one FLAC file: reads the metadata block list, gives the
// stream information, the comments and the pictures, and saves through a
// background writer (flacwriter.h).
#include "tag/flac/flacblock.h"

#include <QString>
#include <memory>
#include <vector>

class flacMETADATA_BLOCK_STREAMINFO;
class flacMETADATA_BLOCK_VORBIS_COMMENT;
class flacMETADATA_BLOCK_PICTURE;

// Read modes of TVkTagFLAC::LoadFromFile.
enum : int {
    flacReadTags = 0,       // the tag list reads the tags
    flacReadForSave = 1,    // the file is read to be changed and saved
    flacReadPictures = 2,   // only the pictures are wanted
};

class TVkTagFLAC {
public:
    TVkTagFLAC();
    virtual ~TVkTagFLAC();
    TVkTagFLAC(const TVkTagFLAC&) = delete;
    TVkTagFLAC& operator=(const TVkTagFLAC&) = delete;

    void Clear();
    // Stores the file name once; false (and nothing changes) when one is set.
    bool SetFileName(const QString& fileName);
    // Reads the block list. False when there is no file name, the file cannot be
    // opened or is not a FLAC file. A damaged FLAC file (a block running past
    // the end, metadata without its last block, no STREAMINFO first, audio that
    // does not start with a frame) raises EFormatError naming the file; the file
    // itself is never changed by reading. `opened`: the file, opened by the
    // caller already (it looked at the first bytes), read instead of opening it.
    bool LoadFromFile(int readMode, TFileStream* opened = nullptr);

    flacMETADATA_BLOCK* AddBlock(int blockType);
    void DeleteBlock(int index);              // EListError for a bad index
    void RemoveBlock(flacMETADATA_BLOCK* item);   // EListError when not in the list
    flacMETADATA_BLOCK* CopyBlock(flacMETADATA_BLOCK& source);
    void DeletePictures();
    // The n-th picture (1-based); appends a new PICTURE block when there are
    // fewer than n (and always for n <= 0).
    flacMETADATA_BLOCK_PICTURE* GetPicture(int n);
    QString GetPictureInfo() const;
    int GetTrackCount() const;
    int GetDuration() const;
    QString GetBitrateText() const;
    // Starts the writer thread for this object and returns at once. The object
    // must stay untouched until WM_TAGWRITER_DONE with `ownerItem` arrives.
    bool Save(void* ownerItem, int resultCode);

    int BlockCount() const { return int(Blocks.size()); }
    flacMETADATA_BLOCK* Block(int index) const { return Blocks.at(size_t(index)).get(); }

    QString FileName;
    char Signature[4] = {0, 0, 0, 0};
    qint64 AudioOffset = 0;   // first audio byte: behind the metadata and any zero bytes
    qint64 PaddingTotal = 0;  // PADDING blocks with their headers, plus the zero bytes
    qint64 FileSize = 0;      // when read; 0 when a pictures-only read used a rewrite's new file
    bool Modified = false;
    // Why the last write failed, as the writer met it (empty after a success).
    QString WriteError;
    flacMETADATA_BLOCK_VORBIS_COMMENT* VorbisComment = nullptr;
    flacMETADATA_BLOCK_STREAMINFO* StreamInfo = nullptr;
    std::vector<std::unique_ptr<flacMETADATA_BLOCK>> Blocks;
    // While set, a save rewrites the file when the room before the audio is
    // 32,768 bytes or more above what the metadata needs.
    bool LimitSpareRoom = true;

private:
    void ClearBlocks();
    void ResetReferences();
    void ReadBlocks(TStream& file, int readMode);
};

// True when the file begins with "fLaC". Raises EFOpenError when it cannot be opened.
bool IsFlacFile(const QString& fileName);

#pragma once
// The tags of one MP4/M4A/M4B/M4V file in memory: item-list lines, cover
// pictures, chapters, stream information, and the layout facts the MP4 writer
// needs. One object serves one action on one file and one thread at a time:
// SetFileName, LoadFromFile, then the fields and queries, then Close.
//
// Load modes: 0 = everything,
// 1 = what a save writes back: everything but the top-level facts (brand,
// free space) that only the information panel shows,
// 2 = cover pictures only (falls back to FileName + ".new_mp4" when the file
// cannot be opened, as happens while the writer swaps files).
#include "platform/encoding.h"
#include "platform/streams.h"
#include "platform/stringlist.h"
#include "tag/mp4/mp4picture.h"

#include <QHash>
#include <QString>
#include <QVector>
#include <memory>
#include <vector>

class TVkTagMP4 {
public:
    TVkTagMP4();
    ~TVkTagMP4();
    TVkTagMP4(const TVkTagMP4&) = delete;
    TVkTagMP4& operator=(const TVkTagMP4&) = delete;

    QString FileName;
    qint64 FileSize = 0;
    quint32 UdtaSize = 0;
    quint32 FreeSpaceSize = 0;
    QString CodecInfoText;
    QString SamplingRateText;
    quint32 Channels = 0;
    double DurationMs[2] = {0, 0};   // by stream kind: 0 video, 1 audio
    quint32 Bitrate[2] = {0, 0};
    bool Modified = false;
    // Why the last write failed, as the writer met it.
    QString WriteError;
    TStringList Chapters;            // "hh:mm:ss.fff=title", in file order
    QVector<quint32> TrackIds;       // every "tkhd" track ID seen (may repeat)
    quint32 ChapterTrackId = 0;
    quint64 ChapterDataOffset = 0;   // first chapter sample in the file; 0 = none
    quint64 ChapterDataSize = 0;     // bytes spanned by the chapter samples
    quint32 Timescale = 1000;
    double FrameRate = 0;
    quint32 MediaTime = 0;
    quint64 MovieDuration = 0;       // "mvhd" duration in Timescale units
    quint16 Language = 0;
    TMemoryStream WorkStream;
    const TEncoding* Latin1Encoding;
    TStringList WorkList;
    TStringList Tags;                // the tag exchange list: name=value lines
    // The bytes of text items that their line does not give back (not valid
    // UTF-8, or holding a lone CR that reads as CR LF), under their line as it
    // reads, in file order when several read alike: a save writes them back
    // while the line is unchanged.
    QHash<QString, QList<QByteArray>> RawTexts;
    // The item atoms of a name read with several values (several "data"
    // atoms or several items), whole and in file order, under the name; Line
    // is the line JoinMultiValues made of them. While that line stays as it
    // is (the user did not edit the item) a save writes the atoms back as
    // they were read instead of one item with the values joined.
    struct TItemsAsRead {
        QString Line;
        QByteArray Atoms;
    };
    QHash<QString, TItemsAsRead> RepeatedItems;
    std::vector<std::unique_ptr<mp4METADATA_PICTURE>> Pictures;

    bool SetFileName(const QString& name);
    // False when there is no name or the file cannot be opened. A damaged file
    // raises EReadError or EFormatError with a message naming the fault.
    // `opened`: the file, opened by the caller already (it looked at the first
    // bytes), read instead of opening it.
    bool LoadFromFile(int LoadMode, bool PreferApple, TFileStream* opened = nullptr);
    void Close() { FileName.clear(); }

    void DeletePictures();
    QString GetFirstValue(const QString& names) const;
    void JoinMultiValues(const QString& delimiter);
    // The atoms as read of the item that Tags line `index` stands for, when
    // the line is still the one JoinMultiValues made of them; else empty.
    QByteArray ItemAtomsAsRead(int index) const;
    quint32 GetPlayLength() const;
    QString GetDurationText() const;
    QString GetBitrateText() const;

    // Hands the object to a background writer that saves the file; the outcome
    // arrives as WM_TAGWRITER_DONE with `owner` and `index` (0: failed). The
    // object must stay untouched until then. Always true.
    bool Save(void* owner, int index);

    // Pictures.
    int PictureCount() const { return int(Pictures.size()); }
    mp4METADATA_PICTURE* GetPicture(int index);
    void AddPicture(mp4METADATA_PICTURE* picture);
    QString GetPictureInfoText() const;

    // Tag values before writing.
    // Sets `value` under every name of the "|"-separated list; sets Modified
    // when anything changed.
    void SetValues(const QString& names, const QString& value);
    // Puts every entry of a joined value on a line of its own (same name, same
    // place). Line breaks count as entry boundaries except for the names in
    // `keepLineBreaks` (all names when it is null). "chpl" stays whole.
    void SplitMultiValues(const QString& delimiter, const TStringList* keepLineBreaks);

    // Writes `text` cut to `maxLength` UTF-16 code units (0: no limit) in
    // `encoding`, line breaks as CR LF, after a big-endian byte count of
    // `countWidth` bytes (0: none). The text is cut further, at a character
    // boundary, when its bytes would not fit the count. Returns the byte count;
    // WorkStream holds the encoded bytes afterwards.
    quint32 WriteAtomText(const QString& text, const TEncoding* encoding, TStream* destination, quint32 maxLength,
                          quint16 countWidth);

    // User-data copy and merge.
    bool CopyUserData(TStream& destination);
    void Assign(const TVkTagMP4& other);
    static bool PicturesEqual(const mp4METADATA_PICTURE& a, const mp4METADATA_PICTURE& b);

private:
    // Reading steps (itemlist.cpp, chaptertrack.cpp, nero.cpp).
    void ReadTopLevelAtoms(int loadMode, TMemoryStream& moov, TStream& file);
    void ReadItemList(TMemoryStream& moov, bool picturesOnly);
    QString ReadItemValue(TMemoryStream& moov, const QString& name, quint32 dataClass, qint64 end);
    void CopyMoov(TStream& file, qint64 start, TMemoryStream& moov);
    void ReadMovieHeader(TMemoryStream& moov);
    void ReadTracks(TMemoryStream& moov, TStream* file);
    bool IsChapterTrack(TMemoryStream& moov, qint64 trackStart);
    bool ReadChapterTrack(TMemoryStream& moov, qint64 trackStart, TStream* file);
    void ReadStreamInfo(TMemoryStream& moov, qint64 trackStart);
    void ReadNeroData(TMemoryStream& moov, bool preferApple);
    void ReadNeroChapters(TMemoryStream& moov, bool preferApple);
    void ReadNeroTags(TMemoryStream& moov, bool preferApple);
    void SetChapterLine();
    // Reads `count` bytes as text; raises EReadError when they reach past `limit`.
    QString ReadText(TStream& stream, qint64 count, const TEncoding* encoding, qint64 limit);
};

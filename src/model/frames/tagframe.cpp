/*
 * Builds the definition of one tag-table column from its id. The constructor turns the id into a
 * frame number with ID3_StringToFrameID and takes that number's display name. It then picks the
 * value kind and editability from one of three places: the pseudoRows list for ids that map to
 * fiErrorFrame, vkUnknownFrame for fiUnknownFrame, or the lazily built kindTable for every other
 * number. FrameDisplayName then gives the key the frame stands under in a tag model.
 */
#include "model/frames/tagframe.h"
#include "model/frames/framenames.h"
#include "tag/id3/id3types.h"

#include <QHash>

namespace {

// A column that is not an ID3 frame: its id as the table knows it, the display name that replaces
// the frame library's one, whether cells may be edited, and its value kind.
struct PseudoRow {
    const char* id;
    const char* name;
    bool editable;
    int32_t kind;
};

// Pseudo frames and the two MP4-only frames, in the order they are tested.
const PseudoRow pseudoRows[] = {
    {"chpl", "チャプターリスト(MP4のみ)", true, vkPairList},
    {"shwm", "クラシック用楽章表示(iTunes MP4のみ)", true, vkFlag},
    {"File_Dir", "フォルダー名", true, vkText},
    {"File_Name", "ファイル名", true, vkText},
    {"File_Ext", "ファイル拡張子", true, vkText},
    {"Tag_Style", "タグタイプ、バージョン", false, vkText},
    {"Tag_Size", "タグサイズ(Pad領域含む)", false, vkNumber},
    {"Pad_Size", "Pad領域サイズ(approx)", false, vkNumber},
    {"ID3v2_Unsync", "ID3v2非同期化フラグ", false, vkText},
    {"ID3v2_Encoding", "ID3v2文字コード", false, vkText},
    {"Codec_Info", "コーデック情報", false, vkText},
    {"Bitrate", "ビットレート kbit/s", false, vkNumber},
    {"ChannelMode", "チャンネル", false, vkText},
    {"FrameCount", "フレームカウント frames", false, vkNumber},
    {"SamplingRate", "サンプルレート Hz", false, vkNumber},
    {"File_Size", "ファイルサイズ bytes", false, vkNumber},
    {"File_Sec", "時間", false, vkText},
    {"STAT_MTIME", "更新日時", true, vkDateTime},
    {"STAT_CTIME", "作成日時", true, vkDateTime},
};

// One value kind and editability shared by every id in `ids`. A kind appears in two rows when some
// of its frames are read-only, such as TSSE beside the other vkText frames.
struct KindRow {
    int32_t kind;
    bool editable;
    const char* ids;   // blank-separated 4-character ids
};

// Were an id listed in two rows, the later row would win, because QHash::insert replaces an
// existing key.
const KindRow kindRows[] = {
    {vkNone, false, "ASPI COMR ENCR EQU2 EQUA ETCO GRID LINK MLLT PRIV POSS RBUF RVA2 RVAD RVRB SEEK SIGN SYLT "
                    "SYTC UFID"},
    {vkText, true, "TALB TBPM TCOP TDAT TENC TFLT TIME TIT1 TIT2 TIT3 TKEY TMED TMOO TOAL TOFN TOWN TPE2 TPE3 "
                   "TPE4 TPOS TPRO TPUB TRCK TRDA TRSN TRSO TSOA TSOP TSOT TSRC TSST TSO2 TSOC GRP1 MVIN MVNM"},
    {vkText, false, "TSSE"},
    {vkTextList, true, "TCOM TCON TEXT TLAN TOLY TOPE TPE1"},
    {vkFlag, true, "TCMP"},
    {vkNumber, true, "TDLY TORY TYER"},
    {vkNumber, false, "TLEN TSIZ"},
    {vkDateTime, true, "TDEN TDOR TDRC TDRL TDTG"},
    {vkUrl, true, "WCOM WOAF WOAR WOAS WORS WPUB"},
    {vkUrl, false, "WCOP WPAY"},
    {vkMultiLine, true, "COMM USLT"},
    {vkAudioCrypto, false, "AENC"},
    {vkRawData, false, "MCDI"},
    {vkPairList, true, "IPLS TIPL TMCL"},
    {vkObject, false, "GEOB"},
    {vkOwnership, false, "OWNE"},
    {vkPicture, false, "APIC"},
    {vkCounter, false, "PCNT"},
    {vkRating, true, "POPM"},
    {vkTermsOfUse, false, "USER"},
    {vkUserUrl, true, "WXXX"},
    {vkUserText, true, "TXXX"},
};

// The value stored per frame number in kindTable.
struct KindOf {
    int32_t kind;
    bool editable;
};

// Value kind and editability by frame kind number.
const QHash<int, KindOf>& kindTable()
{
    // A function-local static is built on the first call only, and C++ makes that first
    // initialisation thread-safe.
    static const QHash<int, KindOf> table = [] {
        QHash<int, KindOf> t;
        // Each row's id list is split on single blanks, and each 4-character id is mapped to its
        // frame number before it is inserted.
        for (const KindRow& r : kindRows)
            for (const QByteArray& id : QByteArray(r.ids).split(' '))
                t.insert(ID3_StringToFrameID(id), KindOf{r.kind, r.editable});
        // The ID3v2.2-only meta frames have no 4-character identifier.
        t.insert(fiMetaCrypto, KindOf{vkNone, false});
        // Both meta frames get vkNone and read-only, like the other frames of the first row.
        t.insert(fiMetaCompression, KindOf{vkNone, false});
        return t;
    }();
    return table;
}

} // namespace

// The same 17 ids as pseudoRows without chpl and shwm, but in column order, not lookup order.
const char* const PseudoFrameIds[17] = {
    "File_Dir", "File_Name", "File_Ext", "STAT_MTIME", "STAT_CTIME", "File_Size", "File_Sec", "Tag_Size", "Pad_Size",
    "ChannelMode", "SamplingRate", "Tag_Style", "ID3v2_Unsync", "ID3v2_Encoding", "Codec_Info", "Bitrate",
    "FrameCount",
};

// Shorter names are padded with blanks, e.g. "gen" becomes "gen " and "" becomes four blanks;
// longer names are kept whole.
void SetTagFrameMp4Box(TTagFrame& frame, const QString& name)
{
    QString box = name;
    while (box.size() < 4) box += QChar(' ');
    if (box != frame.Mp4Box) frame.Mp4Box = box;
}

TTagFrame::TTagFrame(const QString& id, const QString& description, const QString& flacName,
                     const QString& cueName, const QString& mp4Box, bool forceMultiLine)
    : Id(id), Description(description), FlacName(flacName), CueName(cueName)
{
    SetTagFrameMp4Box(*this, mp4Box);
    // Characters outside Latin-1 cannot match any frame id.
    FrameID = ID3_StringToFrameID(id.toLatin1());
    DisplayName = ID3FrameDisplayName(FrameID);
    // Starts read-only, so a fiErrorFrame id missing from pseudoRows stays read-only with vkNone.
    Editable = false;
    if (FrameID == fiErrorFrame) {
        for (const PseudoRow& r : pseudoRows)
            if (Id == QLatin1String(r.id)) {
                DisplayName = QString::fromUtf8(r.name);
                Editable = r.editable;
                ValueKind = r.kind;
                break;
            }
    } else if (FrameID == fiUnknownFrame) {
        ValueKind = vkUnknownFrame;
    } else {
        // A frame number absent from the table falls back to vkNone and read-only.
        const KindOf k = kindTable().value(FrameID, KindOf{vkNone, false});
        ValueKind = k.kind;
        Editable = k.editable;
    }
    // Applied last, so it overrides the kind from every branch, pseudo frames included;
    // editability is left as found.
    if (forceMultiLine) ValueKind = vkMultiLine;
}

// Any id whose characters 2 to 4 are "XXX" gets the suffix: "TXXX" with description "" gives
// "TXXX;". Ids shorter than 4 characters give a shorter view and never match.
QString FrameDisplayName(const TTagFrame& frame)
{
    // Looked at without a copy: the readers ask for the name of every frame of the table for every file.
    if (QStringView(frame.Id).mid(1, 3) == QLatin1String("XXX")) return frame.Id + QChar(';') + frame.Description;
    return frame.Id;
}

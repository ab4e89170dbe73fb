/*
 * Translates between frame kinds and their identifier texts, and maps forced-version values and
 * header major bytes to tag versions. A table indexed by the frame-kind enumeration holds, for
 * each kind, the three-character identifier of version 2.2 and the four-character identifier of
 * later versions. Lookups by kind read that table directly, while lookups by text go through the
 * term finder's shared instance. An empty entry marks a kind that a version lacks, and the first
 * three rows belong to the error, padding and unknown kinds.
 */
#include "tag/id3/id3types.h"

#include "tag/id3/id3error.h"
#include "tag/id3/id3termfinder.h"

#include <algorithm>

namespace {

// One row per frame kind: short3 answers size 3 and long4 answers size 4.
struct FrameIDRow { const char* short3; const char* long4; };

// Indexed by TVkID3FrameID; "" where a version has no such frame.
constexpr FrameIDRow FrameIDTable[ID3FrameIDCount] = {
    {"", ""}, {"", ""}, {"", ""},
    {"CRA", "AENC"}, {"PIC", "APIC"}, {"", "ASPI"}, {"COM", "COMM"}, {"", "COMR"}, {"", "ENCR"},
    {"", "EQU2"}, {"EQU", "EQUA"}, {"ETC", "ETCO"}, {"GEO", "GEOB"}, {"", "GRID"}, {"IPL", "IPLS"},
    {"LNK", "LINK"}, {"MCI", "MCDI"}, {"MLL", "MLLT"}, {"", "OWNE"}, {"", "PRIV"}, {"CNT", "PCNT"},
    {"POP", "POPM"}, {"", "POSS"}, {"BUF", "RBUF"}, {"", "RVA2"}, {"RVA", "RVAD"}, {"REV", "RVRB"},
    {"", "SEEK"}, {"", "SIGN"}, {"SLT", "SYLT"}, {"STC", "SYTC"}, {"TAL", "TALB"}, {"TBP", "TBPM"},
    {"TCM", "TCOM"}, {"TCO", "TCON"}, {"TCR", "TCOP"}, {"TDA", "TDAT"}, {"", "TDEN"}, {"TDY", "TDLY"},
    {"", "TDOR"}, {"", "TDRC"}, {"", "TDRL"}, {"", "TDTG"}, {"", "TIPL"}, {"TEN", "TENC"},
    {"TXT", "TEXT"}, {"TFT", "TFLT"}, {"TIM", "TIME"}, {"TT1", "TIT1"}, {"TT2", "TIT2"},
    {"TT3", "TIT3"}, {"TKE", "TKEY"}, {"TLA", "TLAN"}, {"TLE", "TLEN"}, {"", "TMCL"}, {"TMT", "TMED"},
    {"", "TMOO"}, {"TOT", "TOAL"}, {"TOF", "TOFN"}, {"TOL", "TOLY"}, {"TOA", "TOPE"}, {"TOR", "TORY"},
    {"", "TOWN"}, {"TP1", "TPE1"}, {"TP2", "TPE2"}, {"TP3", "TPE3"}, {"TP4", "TPE4"}, {"TPA", "TPOS"},
    {"", "TPRO"}, {"TPB", "TPUB"}, {"TRK", "TRCK"}, {"TRD", "TRDA"}, {"TRN", "TRSN"}, {"TRO", "TRSO"},
    {"TSI", "TSIZ"}, {"TSA", "TSOA"}, {"TSP", "TSOP"}, {"TST", "TSOT"}, {"TRC", "TSRC"}, {"", "TSSE"},
    {"TSS", "TSST"}, {"TXX", "TXXX"}, {"TYE", "TYER"}, {"UFI", "UFID"}, {"", "USER"}, {"ULT", "USLT"},
    {"WCM", "WCOM"}, {"WCP", "WCOP"}, {"WAF", "WOAF"}, {"WAR", "WOAR"}, {"WAS", "WOAS"},
    {"WRA", "WORS"}, {"WPY", "WPAY"}, {"WPB", "WPUB"}, {"WXX", "WXXX"}, {"CRM", ""}, {"CDM", ""},
    {"TCP", "TCMP"}, {"TS2", "TSO2"}, {"TSC", "TSOC"}, {"GP1", "GRP1"}, {"MVI", "MVIN"}, {"MVN", "MVNM"},
};

} // namespace

TVkID3Version ForceVersionToVersion(TVkID3ForceVersion v)
{
    // ifvDontCare, and any value other than the three named versions, falls to iveLowerThan2_2.
    switch (v) {
    case ifv2_2: return ive2_2;
    case ifv2_3: return ive2_3;
    case ifv2_4: return ive2_4;
    default: return iveLowerThan2_2;
    }
}

TVkID3Version MajorToVersion(int major)
{
    // A major byte of 0 or 1 gives iveLowerThan2_2 and 5 or more gives iveHigherThan2_4; for
    // example, a header byte of 3 yields ive2_3.
    if (major < 2) return iveLowerThan2_2;
    if (major == 2) return ive2_2;
    if (major == 3) return ive2_3;
    if (major == 4) return ive2_4;
    return iveHigherThan2_4;
}

QByteArray ID3_FrameIDToString(TVkID3FrameID id, int size)
{
    // id must be below ID3FrameIDCount. Asking for size 3 of a kind that exists only in 2.4, such
    // as fiAudioSeekPoint, returns an empty array rather than an error.
    if (size == 3) return QByteArray(FrameIDTable[id].short3);
    if (size == 4) return QByteArray(FrameIDTable[id].long4);
    throw EJVCLException(QStringLiteral("Frame ID size can only be 3 or 4"));
}

TVkID3FrameID ID3_StringToFrameID(const QByteArray& text)
{
    if (text.isEmpty()) return fiPaddingFrame;
    // An all-zero identifier counts as padding, like the empty text. Only lengths 3 and 4 are
    // tested, so two zero bytes fall through to fiErrorFrame.
    if ((text.size() == 3 || text.size() == 4) && std::all_of(text.cbegin(), text.cend(), [](char c) { return c == 0; }))
        return fiPaddingFrame;
    const TVkID3TermFinder& finder = TVkID3TermFinder::Instance();
    if (text.size() == 3) return finder.ID3ShortTextToFrameID(text);
    if (text.size() == 4) return finder.ID3LongTextToFrameID(text);
    // Any other length, such as five characters, is malformed.
    return fiErrorFrame;
}

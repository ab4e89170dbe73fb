/*
 * Two independent helpers for MP4 file types. One maps the four-byte major brand of an "ftyp" atom
 * to a readable description through a linear search of a fixed table. The other checks whether a
 * file's first atom is "ftyp" by reading its type field. Neither keeps any state between calls.
 */
#include "tag/mp4/brands.h"

#include "platform/streams.h"

#include <cstring>

namespace {

// Code is always four characters, padded with spaces where shorter. Only its first four bytes are
// compared.
struct TBrand {
    const char* Code;
    const char* Description;
};

// Because the search is linear and exact, the order of the rows does not matter, but trailing
// spaces and case do. For example "qt  " has two spaces, and "M4A " differs from "m4a ".
const TBrand MP4BrandTable[] = {
    {"3g2a", "3GPP2 Media (.3G2) compliant with 3GPP2 C.S0050-0 V1.0"},
    {"3g2b", "3GPP2 Media (.3G2) compliant with 3GPP2 C.S0050-A V1.0.0"},
    {"3g2c", "3GPP2 Media (.3G2) compliant with 3GPP2 C.S0050-B v1.0"},
    {"3ge6", "3GPP Release 6 MBMS Extended Presentations"},
    {"3ge7", "3GPP Release 7 MBMS Extended Presentations"},
    {"3gg6", "3GPP Release 6 General Profile"},
    {"3gp1", "3GPP Release 1"},
    {"3gp2", "3GPP Release 2"},
    {"3gp3", "3GPP Release 3"},
    {"3gp4", "3GPP Release 4"},
    {"3gp5", "3GPP Release 5"},
    {"3gp6", "3GPP Release 6 Basic Profile"},
    {"3gs7", "3GPP Release 7 Streaming Servers"},
    {"avc1", "MP4 Base w/ AVC ext [ISO 14496-12:2005]"},
    {"CAEP", "Canon Digital Camera"},
    {"caqv", "Casio Digital Camera"},
    {"CDes", "Convergent Design"},
    {"da0a", "DMB MAF w/ MPEG Layer II aud, MOT slides, DLS, JPG/PNG/MNG images"},
    {"da0b", "DMB MAF, extending DA0A, with 3GPP timed text, DID, TVA, REL, IPMP"},
    {"da1a", "DMB MAF audio with ER-BSAC audio, JPG/PNG/MNG images"},
    {"da1b", "DMB MAF, extending da1a, with 3GPP timed text, DID, TVA, REL, IPMP"},
    {"da2a", "DMB MAF aud w/ HE-AAC v2 aud, MOT slides, DLS, JPG/PNG/MNG images"},
    {"da2b", "DMB MAF, extending da2a, with 3GPP timed text, DID, TVA, REL, IPMP"},
    {"da3a", "DMB MAF aud with HE-AAC aud, JPG/PNG/MNG images"},
    {"da3b", "DMB MAF, extending da3a w/ BIFS, 3GPP timed text, DID, TVA, REL, IPMP"},
    {"dmb1", "DMB MAF supporting all the components of the DMB format"},
    {"dmpf", "Digital Media Project"},
    {"drc1", "Dirac (wavelet compression), encapsulated in ISO base media (MP4)"},
    {"dv1a", "DMB MAF vid w/ AVC vid, ER-BSAC aud, BIFS, JPG/PNG/MNG images, TS"},
    {"dv1b", "DMB MAF, extending dv1a, with 3GPP timed text, DID, TVA, REL, IPMP"},
    {"dv2a", "DMB MAF vid w/ AVC vid, HE-AAC v2 aud, BIFS, JPG/PNG/MNG images, TS"},
    {"dv2b", "DMB MAF, extending dv2a, with 3GPP timed text, DID, TVA, REL, IPMP"},
    {"dv3a", "DMB MAF vid w/ AVC vid, HE-AAC aud, BIFS, JPG/PNG/MNG images, TS"},
    {"dv3b", "DMB MAF, extending dv3a, with 3GPP timed text, DID, TVA, REL, IPMP"},
    {"dvr1", "DVB (.DVB) over RTP"},
    {"dvt1", "DVB (.DVB) over MPEG-2 Transport Stream"},
    {"F4V ", "Flash Player 9+ (.F4V)"},
    {"F4P ", "Flash Player 9+ (.F4P)"},
    {"F4A ", "Flash Player 9+ (.F4A)"},
    {"F4B ", "Flash Player 9+ (.F4B)"},
    {"isc2", "ISMACryp 2.0 Encrypted File"},
    {"iso2", "MP4 Base Media v2"},
    {"isom", "MP4 Base Media v1"},
    {"JP2 ", "JPEG 2000 Image (.JP2) [ISO 15444-1 ]"},
    {"JP20", "Unknown, from GPAC samples (prob non-existent)"},
    {"jpm ", "JPEG 2000 Compound Image (.JPM) [ISO 15444-6]"},
    {"jpx ", "JPEG 2000 w/ extensions (.JPX) [ISO 15444-2]"},
    {"KDDI", "3GPP2 EZmovie for KDDI 3G cellphones"},
    {"M4A ", "iTunes AAC-LC (.M4A) Audio"},
    {"M4B ", "iTunes AAC-LC (.M4B) Audio Book"},
    {"M4P ", "iTunes AAC-LC (.M4P) AES Protected Audio"},
    {"M4V ", "iTunes Video (.M4V) Video"},
    {"M4VH", "Apple TV (.M4V)"},
    {"M4VP", "iPhone (.M4V)"},
    {"mj2s", "Motion JPEG 2000 [ISO 15444-3] Simple Profile"},
    {"mjp2", "Motion JPEG 2000 [ISO 15444-3] General Profile"},
    {"mmp4", "MPEG-4/3GPP Mobile Profile (.MP4 / .3GP) (for NTT)"},
    {"mp21", "MPEG-21 [ISO/IEC 21000-9]"},
    {"mp41", "MP4 v1 [ISO 14496-1:ch13]"},
    {"mp42", "MP4 v2 [ISO 14496-14]"},
    {"mp71", "MP4 w/ MPEG-7 Metadata [per ISO 14496-12]"},
    {"MPPI", "Photo Player, MAF [ISO/IEC 23000-3]"},
    {"mqt ", "Sony / Mobile QuickTime (.MQV) US Patent 7,477,830 (Sony Corp)"},
    {"MSNV", "MPEG-4 (.MP4) for SonyPSP"},
    {"NDAS", "MP4 v2 [ISO 14496-14] Nero Digital AAC Audio"},
    {"NDSC", "MPEG-4 (.MP4) Nero Cinema Profile"},
    {"NDSH", "MPEG-4 (.MP4) Nero HDTV Profile"},
    {"NDSM", "MPEG-4 (.MP4) Nero Mobile Profile"},
    {"NDSP", "MPEG-4 (.MP4) Nero Portable Profile"},
    {"NDSS", "MPEG-4 (.MP4) Nero Standard Profile"},
    {"NDXC", "H.264/MPEG-4 AVC (.MP4) Nero Cinema Profile"},
    {"NDXH", "H.264/MPEG-4 AVC (.MP4) Nero HDTV Profile"},
    {"NDXM", "H.264/MPEG-4 AVC (.MP4) Nero Mobile Profile"},
    {"NDXP", "H.264/MPEG-4 AVC (.MP4) Nero Portable Profile"},
    {"NDXS", "H.264/MPEG-4 AVC (.MP4) Nero Standard Profile"},
    {"odcf", "OMA DCF DRM Format 2.0 (OMA-TS-DRM-DCF-V2_0-20060303-A)"},
    {"opf2", "OMA PDCF DRM Format 2.1 (OMA-TS-DRM-DCF-V2_1-20070724-C)"},
    {"opx2", "OMA PDCFDRM + XBS extensions (OMA-TS-DRM_XBS-V1_0-20070529-C)"},
    {"pana", "Panasonic Digital Camera"},
    {"qt  ", "Apple QuickTime (.MOV/QT)"},
    {"ROSS", "Ross Video"},
    {"sdv ", "SD Memory Card Video"},
    {"ssc1", "Samsung stereoscopic, single stream (patent pending, see notes)"},
    {"ssc2", "Samsung stereoscopic, dual stream (patent pending, see notes)"},
};

} // namespace

QString GetMP4BrandDescription(const char brand[4])
{
    // Every known code is plain ASCII, so an exact byte comparison is the same
    // as comparing the texts in the ANSI code page.
    for (const TBrand& b : MP4BrandTable)
        if (std::memcmp(b.Code, brand, 4) == 0) return QString::fromLatin1(b.Description);
    // A brand that is not found gives the literal text "unknown", never an empty string.
    return QStringLiteral("unknown");
}

bool HasMP4FileTypeAtom(const QString& fileName)
{
    // fmShareDenyWrite lets other readers keep the file open while it is checked.
    TFileStream f(fileName, fmOpenRead | fmShareDenyWrite);
    // Skips the four-byte size field of the first atom; its type comes right after.
    f.SetPosition(4);
    char type[4];
    // A file shorter than eight bytes gives a short read and false. The comparison runs only after
    // a full read, so bytes left unset in type are never looked at.
    return f.Read(type, 4) == 4 && std::memcmp(type, "ftyp", 4) == 0;
}

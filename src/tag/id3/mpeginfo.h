#pragma once
// MPEG audio information behind the tag: the first frame header after the tag,
// its Xing/Info or VBRI header, and what follows from them (audio size, bit
// rate, frame count, play length).
#include "platform/streams.h"
#include "tag/id3/id3types.h"

enum TVkMPEGBit { mbProtection, mbPrivate, mbCopyrighted, mbOriginal };
using TVkMPEGBits = TEnumSet<TVkMPEGBit>;
enum TVkMPEGChannelMode { mcStereo, mcJointStereo, mcDualChannel, mcSingleChannel };
enum TVkMPEGEmphasis { meNone, me5015ms, meReserved, meCCITJ17 };
enum TVkMPEGLayer { mlNotDefined, mlLayerIII, mlLayerII, mlLayerI };
enum TVkMPEGModeExtension { meModeExt0, meModeExt1, meModeExt2, meModeExt3 };
enum TVkMPEGVersion { mvVersion25, mvReserved, mvVersion2, mvVersion1 };

class TVkID3FileInfo {
public:
    // Reads the information of the audio expected at `offset` of `stream` (the file).
    void Read(TStream& stream, qint64 offset);
    void Reset();
    bool GetIsValid() const;
    void Calc();

    qint64 AudioSize() const { return FAudioSize; }
    int Bitrate() const { return FBitrate; }
    TVkMPEGBits Bits() const { return FBits; }
    TVkMPEGChannelMode ChannelMode() const { return FChannelMode; }
    TVkMPEGEmphasis Emphasis() const { return FEmphasis; }
    qint64 FileSize() const { return FFileSize; }
    int FrameCount() const { return FFrameCount; }
    int FrameLengthInBytes() const { return FFrameLengthInBytes; }
    bool HasID3v1Tag() const { return FHasID3v1Tag; }
    // Whether the stream read ends with an ID3v1 tag ("TAG" 128 bytes before
    // its end), known once Read ran whatever the audio frames held: saves
    // opening the file again to ask.
    bool EndChecked() const { return FEndChecked; }
    bool EndsWithID3v1Tag() const { return FEndsWithID3v1Tag; }
    qint64 HeaderFoundAt() const { return FHeaderFoundAt; }
    bool IsVBR() const { return FIsVBR; }
    TVkMPEGLayer Layer() const { return FLayer; }
    int LengthInSec() const { return FLengthInSec; }
    // The play length in milliseconds (finer than LengthInSec).
    qint64 LengthInMSec() const { return FLengthInMSec; }
    TVkMPEGModeExtension ModeExtension() const { return FModeExtension; }
    int PaddingLength() const { return FPaddingLength; }
    int SamplingRateFrequency() const { return FSamplingRateFrequency; }
    TVkMPEGVersion Version() const { return FVersion; }

private:
    qint64 FAudioSize = 0;
    int FBitrate = 0;
    TVkMPEGBits FBits;
    TVkMPEGChannelMode FChannelMode = mcStereo;
    TVkMPEGEmphasis FEmphasis = meNone;
    qint64 FFileSize = 0;
    int FFrameCount = 0;
    int FFrameLengthInBytes = 0;
    bool FHasID3v1Tag = false;
    bool FEndChecked = false;
    bool FEndsWithID3v1Tag = false;
    qint64 FHeaderFoundAt = -1;
    bool FIsVBR = false;
    TVkMPEGLayer FLayer = mlNotDefined;
    int FLengthInSec = 0;
    qint64 FLengthInMSec = 0;
    TVkMPEGModeExtension FModeExtension = meModeExt0;
    int FPaddingLength = 0;
    int FSamplingRateFrequency = 0;
    TVkMPEGVersion FVersion = mvVersion25;

    void ParseMPEGTag(const quint8* header);
    void ParseVbrTag(const quint8* frame);
    int SamplesPerFrame() const;
};

#pragma once
// What a frame's values may hold for a given file: line breaks, several values
// joined by the multi-value delimiter, and the length limit in MP4 files.
#include <cstdint>

class TTagFrame;
class TTagList;

bool IsMultiLineFrame(const TTagFrame& frame, const TTagList* model);
bool IsMultiValueFrame(const TTagFrame& frame, const TTagList* model);
// The length limit of a value in an MP4 file; 0 or below means no limit.
int32_t GetMp4FrameMaxLength(const TTagFrame& frame, const TTagList& model);

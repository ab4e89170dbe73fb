#pragma once
// Creates frame objects by class and answers the class-level question whether
// another frame of a kind may be added to a tag.
#include "tag/id3/id3frame.h"

#include <memory>

std::unique_ptr<TVkID3Frame> CreateID3Frame(TVkID3FrameClass cls, TVkID3Controller* controller);
bool ID3ClassCanAddFrame(TVkID3FrameClass cls, const TVkID3Controller* controller, TVkID3FrameID id);

#pragma once
// Display names of frames and pseudo frames, shown to the user.
#include <QString>

// Name of the ID3v2 frame kind with this number (0 to 102).
QString ID3FrameDisplayName(int frameId);

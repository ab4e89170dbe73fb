// MP4/M4A files: the atom tree, the item list with its cover pictures, chapter
// tracks and Nero chapters and tags, stream information, read as the program
// opens a file, and in the load modes of a save and of the picture views.
#include "fuzzsupport.h"

#include "platform/exceptions.h"
#include "tag/mp4/tagmp4.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    const QString path = WriteInputFile(data, size, QStringLiteral(".m4a"));
    OpenAsTagModel(path, qint64(size));
    // Whether Apple or Nero data wins, chosen by the input's last byte.
    const bool preferApple = size == 0 || (data[size - 1] & 1) == 0;
    for (int mode : {1, 2}) {
        TVkTagMP4 mp4;
        mp4.SetFileName(path);
        try {
            if (!mp4.LoadFromFile(mode, preferApple)) continue;
            (void)mp4.GetPictureInfoText();
            (void)mp4.GetDurationText();
            (void)mp4.GetBitrateText();
            (void)mp4.GetPlayLength();
            mp4.JoinMultiValues(QStringLiteral("; "));
        } catch (const Exception&) {
        }
    }
    return 0;
}

// MPEG audio files: the ID3v2 tag (2.2, 2.3, 2.4 with unsynchronisation,
// compressed and encrypted frames, extended headers), the ID3v1 tag at the
// end, and the MPEG frame information, read as the program opens a file; then
// the tag object read on its own with each forced read version and encoding.
#include "fuzzsupport.h"

#include "platform/exceptions.h"
#include "tag/id3/id3controller.h"
#include "tag/id3/id3v1.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    const QString path = WriteInputFile(data, size, QStringLiteral(".mp3"));
    OpenAsTagModel(path, qint64(size));
    try {
        TJvID3v1 v1;
        v1.SetFileName(path);
        v1.Open();
        (void)v1.GenreAsString();
    } catch (const Exception&) {
    }
    // Forced read versions and encodings, chosen by the input's first byte.
    TVkTagID3v2 id3;
    id3.SetFileName(path);
    const quint8 pick = size > 0 ? data[0] : 0;
    try {
        id3.SetReadVersionAs(TVkID3ForceVersion(pick % 4));
        id3.SetReadEncodingAs(TVkID3ForceEncoding((pick / 4) % 6));
        id3.Open();
        id3.NamePendingFrames();
        (void)id3.GetReadVersion();
    } catch (const Exception&) {
    }
    return 0;
}

// FLAC files: the metadata blocks (stream information, Vorbis comments with an
// embedded cue sheet, pictures, seek tables, cue sheet blocks, application
// blocks), read as the program opens a file, and in the read modes of a save
// and of the picture views.
#include "fuzzsupport.h"

#include "platform/exceptions.h"
#include "tag/flac/flacpicture.h"
#include "tag/flac/tagflac.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    const QString path = WriteInputFile(data, size, QStringLiteral(".flac"));
    OpenAsTagModel(path, qint64(size));
    for (int mode : {flacReadForSave, flacReadPictures}) {
        TVkTagFLAC flac;
        flac.SetFileName(path);
        try {
            if (!flac.LoadFromFile(mode)) continue;
            (void)flac.GetPictureInfo();
            (void)flac.GetTrackCount();
            (void)flac.GetBitrateText();
            for (int i = 0; i < flac.BlockCount(); ++i)
                if (auto* pic = dynamic_cast<flacMETADATA_BLOCK_PICTURE*>(flac.Block(i)->Data.get()))
                    (void)pic->PictureData();
        } catch (const Exception&) {
        }
    }
    return 0;
}

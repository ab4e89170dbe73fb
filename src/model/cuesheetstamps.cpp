/*
 * Takes the cue sheet's modification time and size with stat and compares them with the stamps
 * recorded when the image was read.
 */
#include "model/cuesheetstamps.h"

#include "tag/flac/cuelist.h"

#include <QFile>
#include <sys/stat.h>

TCueSheetStamps ReadCueSheetStamps(const QString& audioFileName)
{
    // A missing sheet, or one that is not a regular file, yields the asked-but-unknown stamps.
    TCueSheetStamps stamps = NoCueSheet();
    struct stat st;
    if (::stat(QFile::encodeName(CueFileNameFor(audioFileName)).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return stamps;
    stamps.MTimeMSecs = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    stamps.Size = qint64(st.st_size);
    return stamps;
}

bool CueSheetChangedSince(const QString& audioFileName, const TCueSheetStamps& atRead)
{
    return atRead.Asked && ReadCueSheetStamps(audioFileName) != atRead;
}

// APIC, Tag_Size, Pad_Size and File_Size from a tag object that has just read
// or written the file.
#include "model/taglist.h"
#include "tag/flac/tagflac.h"
#include "tag/id3/id3controller.h"
#include "tag/id3/id3helpers.h"
#include "tag/mp4/tagmp4.h"

void TTagList::SetTagInfoValues(TVkTagID3v2& id3)
{
    SetValues(QStringLiteral("APIC"), GetID3v2PictureInfo(&id3));
    SetValues(QStringLiteral("Tag_Size"), QString::number(id3.Header().Size()));
    SetValues(QStringLiteral("Pad_Size"), QString::number(Id3FreePadding(&id3)));
    SetValues(QStringLiteral("File_Size"), QString::number(id3.FileInfo().FileSize()));
}

void TTagList::SetTagInfoValues(TVkTagFLAC& flac)
{
    SetValues(QStringLiteral("APIC"), flac.GetPictureInfo());
    SetValues(QStringLiteral("Tag_Size"), QString::number(flac.AudioOffset));
    SetValues(QStringLiteral("Pad_Size"), QString::number(flac.PaddingTotal));
    if (flac.FileSize != 0) SetValues(QStringLiteral("File_Size"), QString::number(quint64(flac.FileSize)));
}

void TTagList::SetTagInfoValues(TVkTagMP4& mp4)
{
    SetValues(QStringLiteral("APIC"), mp4.GetPictureInfoText());
    SetValues(QStringLiteral("Tag_Size"), QString::number(quint64(mp4.UdtaSize) + mp4.FreeSpaceSize));
    SetValues(QStringLiteral("Pad_Size"), QString::number(mp4.FreeSpaceSize));
    if (mp4.FileSize != 0) SetValues(QStringLiteral("File_Size"), QString::number(quint64(mp4.FileSize)));
}

void TTagList::SetTagInfoValues()
{
    if (!KeptFormatObject) return;
    switch (Kind & 0xFF) {
    case 2: SetTagInfoValues(*static_cast<TVkTagFLAC*>(KeptFormatObject)); break;
    case 4: SetTagInfoValues(*static_cast<TVkTagMP4*>(KeptFormatObject)); break;
    default: break;
    }
}

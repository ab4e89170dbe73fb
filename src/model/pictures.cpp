// The embedded pictures of a file: listed, replaced all at once, or one added
// or replaced from a picture file. Pictures go straight to the file through the
// format class; ID3 tags are written at once, FLAC and MP4 files by their
// writer threads. Every change ends with WM_TAGWRITER_DONE: 2 when written, 0
// when it failed (never a failure reported as success).
#include "model/pictures.h"
#include "model/taglist.h"
#include "platform/messages.h"
#include "settings/optionstore.h"
#include "tag/flac/flacpicture.h"
#include "tag/flac/tagflac.h"
#include "tag/id3/id3binaryframes.h"
#include "tag/id3/id3controller.h"
#include "tag/id3/id3genretext.h"
#include "tag/id3/id3helpers.h"
#include "tag/mp4/mp4picture.h"
#include "tag/mp4/tagmp4.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QStringList>
#include <memory>
#include <utility>

QString PictureTypeName(int type)
{
    static const QStringList names{
        "Other", "32x32 pixels 'file icon' (PNG only)", "Other file icon", "Cover (front)", "Cover (back)",
        "Leaflet page", "Media (e.g. label side of CD)", "Lead artist/lead performer/soloist", "Artist/performer",
        "Conductor", "Band/Orchestra", "Composer", "Lyricist/text writer", "Recording Location", "During recording",
        "During performance", "Movie/video screen capture", "A bright coloured fish", "Illustration",
        "Band/artist logotype", "Publisher/Studio logotype"};
    return type >= 0 && type < names.size() ? names[type] : QString();
}

namespace {

// The item's encoded bytes, or its image encoded as PNG when it has none.
QByteArray encodedBytes(const TPictureListItem& item)
{
    if (!item.Data.isEmpty()) return item.Data;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    item.Picture.save(&buffer, "PNG");
    return png;
}

QString mimeOf(const TPictureListItem& item)
{
    if (!item.MimeText.isEmpty() && !item.Data.isEmpty()) return item.MimeText;
    return QStringLiteral("image/png");
}

void addItem(QList<TPictureListItem>& list, const QByteArray& data, int type, const QString& mime,
             const QString& description)
{
    TPictureListItem item;
    item.Data = data;
    item.Picture.loadFromData(data);
    item.Position = int(list.size());
    item.PictureType = type;
    item.ByteSize = int(data.size());
    item.MimeText = mime;
    item.Description = description;
    list.append(item);
}

} // namespace

void TTagList::GetPictures(QList<TPictureListItem>& list) const
{
    // The export worker calls this on its own thread: the name and kind are
    // copied under the lock, the file is read outside it.
    QString fileName;
    quint16 kind;
    {
        std::shared_lock lock(Lock);
        fileName = FileName;
        kind = Kind;
    }
    try {
        switch (kind & 0xFF) {
        case 1: {
            TVkTagID3v2 id3;
            id3.SetFileName(fileName);
            id3.Open();
            TVkID3Frame* frame = nullptr;
            if (id3.GetFrameCount() > 0 && id3.FindFirstFrame(fiPicture, frame)) {
                do {
                    auto* pic = static_cast<TVkID3PictureFrame*>(frame);
                    // A linked picture is listed with its address as its bytes, as FLAC holds it.
                    addItem(list, pic->GetHasOnlyURL() ? pic->URL() : pic->Data(), int(pic->PictureTypeByte()),
                            QString::fromLatin1(pic->MIMEType()), pic->Description());
                } while (id3.FindNextFrame(fiPicture, frame));
            }
            id3.Close();
            break;
        }
        case 2: {
            TVkTagFLAC flac;
            flac.SetFileName(fileName);
            if (!flac.LoadFromFile(flacReadPictures)) break;
            for (int i = 0; i < flac.BlockCount(); ++i) {
                flacMETADATA_BLOCK* b = flac.Block(i);
                if (b->BlockType != flacPICTURE || !b->Data) continue;
                auto* pic = static_cast<flacMETADATA_BLOCK_PICTURE*>(b->Data.get());
                addItem(list, pic->PictureData(), int(pic->PictureType), pic->MIMEType, pic->Description);
            }
            break;
        }
        case 4: {
            TVkTagMP4 mp4;
            mp4.SetFileName(fileName);
            if (mp4.LoadFromFile(2, CurrentOptions()->MP4Read == 0))
                for (int i = 0; i < mp4.PictureCount(); ++i) {
                    mp4METADATA_PICTURE* pic = mp4.GetPicture(i);
                    addItem(list, pic->Data.Bytes(), 0, pic->MimeType(), QString());
                }
            mp4.Close();
            break;
        }
        default: break;
        }
    } catch (const std::exception&) {
        // What was listed before the failure stays in the list.
    }
}

bool TTagList::writePictures(const std::function<bool(TVkTagID3v2&)>& id3Work,
                             const std::function<bool(TVkTagFLAC&)>& flacWork,
                             const std::function<bool(TVkTagMP4&)>& mp4Work)
{
    if (!TryBeginWrite()) return false;   // the running write posts its own message
    int code = 0;
    try {
        switch (Kind & 0xFF) {
        case 1: {
            TVkTagID3v2 id3;
            id3.SetFileName(FileName);
            id3.Open();
            // A file without an ID3v2 tag gets one (version 2.3, as a tag the
            // model makes for such a file), unless nothing is to be written.
            const bool hadTag = id3.GetVersion() != iveLowerThan2_2;
            if (!hadTag) id3.SetVersion(ive2_3);
            if (id3Work(id3)) {
                ConvertFramesOutsideVersion(&id3);
                if (hadTag || id3.GetFrameCount() > 0) id3.Commit();
                changeOnMain([&] { SetTagInfoValues(id3); });
                code = 2;
            }
            id3.Close();
            break;
        }
        case 2: {
            auto flac = std::make_unique<TVkTagFLAC>();
            flac->SetFileName(FileName);
            if (flac->LoadFromFile(flacReadForSave) && flacWork(*flac)) {
                KeptFormatObject = flac.get();
                if (flac->Save(this, 2)) {
                    flac.release();   // the writer posts the message
                    return true;
                }
                KeptFormatObject = nullptr;
            }
            break;
        }
        case 4: {
            auto mp4 = std::make_unique<TVkTagMP4>();
            mp4->SetFileName(FileName);
            if (mp4->LoadFromFile(1, CurrentOptions()->MP4Read == 0) && mp4Work(*mp4)) {
                KeptFormatObject = mp4.get();
                if (mp4->Save(this, 2)) {
                    mp4.release();
                    return true;
                }
                KeptFormatObject = nullptr;
            }
            break;
        }
        default: code = 2; break;   // nothing to write for other kinds
        }
    } catch (const std::exception&) {
        code = 0;
    }
    KeptFormatObject = nullptr;
    PostMessage(nullptr, WM_TAGWRITER_DONE, this, code);
    return code == 2;
}

bool TTagList::SetPictures(const QList<TPictureListItem>* list)
{
    const QList<TPictureListItem> items = list ? *list : QList<TPictureListItem>();
    // An ID3v2 picture's type is a byte (one above the named types is kept as
    // the file held it); a FLAC picture keeps whatever type it has.
    const quint16 kind = Kind & 0xFF;
    for (const TPictureListItem& item : items)
        if ((kind == 1 && (item.PictureType < 0 || item.PictureType > 0xFF)) || (kind == 2 && item.PictureType < 0)) {
            // A picture type that cannot be written: nothing is.
            if (!TryBeginWrite()) return false;   // the running write posts its own message
            PostMessage(nullptr, WM_TAGWRITER_DONE, this, 0);
            return false;
        }
    return writePictures(
        [&](TVkTagID3v2& id3) {
            // A compressed or encrypted picture is kept unread and listed without
            // bytes: an item without bytes at its place stands for that frame,
            // which goes back as the file holds it.
            QVector<TVkID3Frame*> held;
            for (TVkID3Frame* f = nullptr; id3.FindNextFrame(fiPicture, f);) held.append(f);
            RemoveID3v2Pictures(&id3);
            for (const TPictureListItem& item : items) {
                const bool unread = item.Data.isEmpty() && item.Picture.isNull() && item.Position >= 0 &&
                                    item.Position < held.size() && held[item.Position] && held[item.Position]->IsOpaque();
                if (unread) {
                    id3.Frames().Add(std::exchange(held[item.Position], nullptr));
                    continue;
                }
                auto* frame = static_cast<TVkID3PictureFrame*>(id3.AddFrame(fiPicture));
                if (!frame) return false;
                const QByteArray mime = mimeOf(item).toLatin1();
                if (mime == ID3LinkMIMEType) frame->SetURL(item.Data);
                else frame->SetData(encodedBytes(item));
                frame->SetMIMEType(mime);
                frame->SetPictureTypeByte(quint8(item.PictureType));
                frame->SetDescription(item.Description);
            }
            return true;
        },
        [&](TVkTagFLAC& flac) {
            flac.DeletePictures();
            for (const TPictureListItem& item : items) {
                auto* pic = static_cast<flacMETADATA_BLOCK_PICTURE*>(flac.AddBlock(flacPICTURE)->Data.get());
                // The bytes as the file held them, also when they do not decode.
                pic->SetPictureBytes(encodedBytes(item));
                pic->MIMEType = mimeOf(item);
                pic->PictureType = quint32(item.PictureType);
                pic->Description = item.Description;
            }
            return true;
        },
        [&](TVkTagMP4& mp4) {
            mp4.DeletePictures();
            for (const TPictureListItem& item : items) {
                auto* pic = new mp4METADATA_PICTURE();
                TMemoryStream bytes(encodedBytes(item));
                pic->LoadFromStream(bytes, 0);
                const int type = mp4METADATA_PICTURE::DataTypeOfMime(mimeOf(item));
                if (type >= 0) pic->DataType = type;
                mp4.AddPicture(pic);
            }
            return true;
        });
}

bool TTagList::ChangePicture(const QString& pictureFile, int pictureType, const QString& description, int position)
{
    const QString mime = ExtToMIMEType(QFileInfo(pictureFile).suffix().prepend(QChar('.')));
    return writePictures(
        [&](TVkTagID3v2& id3) {
            TVkID3PictureFrame* frame = GetID3v2Picture(&id3, position);
            if (!frame) return false;
            // A type from another format that no ID3v2 byte holds reads as "Other".
            frame->SetPictureTypeByte(pictureType >= 0 && pictureType <= 0xFF ? quint8(pictureType) : quint8(ptOther));
            frame->SetDescription(description);
            frame->SetMIMEType(mime.toLatin1());
            frame->LoadFromFile(pictureFile);
            return true;
        },
        [&](TVkTagFLAC& flac) {
            flacMETADATA_BLOCK_PICTURE* pic = flac.GetPicture(position < 0 ? 0 : position + 1);
            pic->PictureType = quint32(pictureType);
            pic->Description = description;
            pic->MIMEType = mime;
            pic->LoadFromFile(pictureFile);
            return true;
        },
        [&](TVkTagMP4& mp4) {
            mp4.GetPicture(position)->LoadFromFile(pictureFile);   // a new one past the last
            return true;
        });
}

// Copying the basic fields between the ID3v2 tag of a controller and the
// file's ID3v1 tag.
#include "platform/codepage.h"
#include "platform/strutils.h"
#include "tag/id3/id3contentframes.h"
#include "tag/id3/id3controller.h"
#include "tag/id3/id3genres.h"
#include "tag/id3/id3genretext.h"
#include "tag/id3/id3textframes.h"
#include "tag/id3/id3v1.h"

namespace {

constexpr int ID3v1TextWidth = 30;

// The first frame of a kind, or a new one; nullptr when the field must be skipped.
template <class T>
T* TargetFrame(TVkID3Controller* c, TVkID3FrameID id, bool overwrite)
{
    if (TVkID3Frame* existing = c->Frames().FindFrame(id)) return overwrite ? dynamic_cast<T*>(existing) : nullptr;
    return static_cast<T*>(c->AddFrame(id));
}

QByteArray ToV1Text(const QString& text)
{
    return AnsiEncode(text.left(ID3v1TextWidth));
}

} // namespace

bool TVkID3Controller::CopyFromID3v1(bool overwrite)
{
    CheckActive();
    TJvID3v1 v1;
    v1.SetFileName(FFileName);
    v1.Open();
    if (!v1.HasTag()) return false;

    auto setText = [&](TVkID3FrameID id, const QByteArray& value) {
        if (auto* f = TargetFrame<TVkID3CustomTextFrame>(this, id, overwrite)) f->SetText(AnsiDecode(value));
    };
    setText(fiTitle, v1.SongName);
    setText(fiLeadArtist, v1.Artist);
    setText(fiAlbum, v1.Album);

    bool ok = false;
    const int year = v1.Year.trimmed().toInt(&ok);
    if (ok && year != 0) {
        if (GetVersion() == ive2_4) {
            if (auto* f = TargetFrame<TVkID3TimestampFrame>(this, fiRecordingTime, overwrite))
                f->SetText(Format(QStringLiteral("%.4d"), {year}));
        } else if (auto* f = TargetFrame<TVkID3NumberFrame>(this, fiYear, overwrite)) {
            f->SetText(QString::number(year));
        }
    }
    if (auto* f = TargetFrame<TVkID3ContentFrame>(this, fiComment, overwrite)) f->SetText(AnsiDecode(v1.Comment));
    if (auto* f = TargetFrame<TVkID3CustomTextFrame>(this, fiContentType, overwrite))
        f->SetText(v1.Genre == ID3GenreNone ? QString() : QStringLiteral("(%1)").arg(v1.Genre));
    if (v1.AlbumTrack != 0)
        if (auto* f = TargetFrame<TVkID3CustomTextFrame>(this, fiTrackNum, overwrite))
            f->SetText(QString::number(v1.AlbumTrack));
    return true;
}

bool TVkID3Controller::CopyToID3v1(bool overwrite)
{
    CheckActive();
    TJvID3v1 v1;
    v1.SetFileName(FFileName);
    v1.Open();
    if (overwrite) {
        // The ID3v1 tag mirrors the ID3v2 tag: a field whose frame is gone is
        // emptied, or other players would still show the removed value.
        v1.SongName.clear();
        v1.Artist.clear();
        v1.Album.clear();
        v1.Year.clear();
        v1.Comment.clear();
        v1.Genre = ID3GenreNone;
        v1.AlbumTrack = 0;
    }
    bool commentDone = false, yearDone = false;
    for (int i = 0; i < FFrames.GetCount(); ++i) {
        TVkID3Frame* frame = FFrames.GetFrame(i);
        // ID3v1 holds one text per field. The values of an ID3v2.4 list frame
        // are kept apart by NULs, which GetText runs together ("AlphaBeta"),
        // so they are joined with "/" as ID3v2.3 joins them.
        auto text = [frame] {
            if (auto* list = dynamic_cast<TVkID3SimpleListFrame*>(frame))
                if (list->GetIsNullSeparator()) return list->List().join(QLatin1Char('/'));
            auto* t = dynamic_cast<TVkID3CustomTextFrame*>(frame);
            return t ? t->GetText() : QString();
        };
        // The one genre ID3v1 has room for: the first of a list of genres.
        auto firstGenre = [frame, &text] {
            if (auto* list = dynamic_cast<TVkID3SimpleListFrame*>(frame)) return list->List().value(0);
            return text();
        };
        switch (frame->FrameID()) {
        case fiComment:
            if (commentDone) break;
            commentDone = true;
            if (overwrite || v1.Comment.isEmpty())
                if (auto* c = dynamic_cast<TVkID3ContentFrame*>(frame)) v1.Comment = ToV1Text(c->Text());
            break;
        case fiAlbum:
            if (overwrite || v1.Album.isEmpty()) v1.Album = ToV1Text(text());
            break;
        case fiTitle:
            if (overwrite || v1.SongName.isEmpty()) v1.SongName = ToV1Text(text());
            break;
        case fiLeadArtist:
            if (overwrite || v1.Artist.isEmpty()) v1.Artist = ToV1Text(text());
            break;
        case fiContentType:
            if (overwrite || v1.Genre == ID3GenreNone) v1.Genre = quint8(ID3_LongGenreToID(GenreToNiceGenre(firstGenre()), true));
            break;
        case fiRecordingTime:
        case fiYear: {
            if (yearDone) break;
            yearDone = true;
            if (!(overwrite || v1.Year.isEmpty())) break;
            int y = 0;
            if (auto* ts = dynamic_cast<TVkID3TimestampFrame*>(frame)) {
                if (ts->Value() == 0) break;   // text that is no time stamp: no year to copy
                int m, d;
                ID3DecodeDate(ts->Value(), y, m, d);
            } else if (auto* n = dynamic_cast<TVkID3NumberFrame*>(frame)) {
                y = int(n->Value());
                if (y > 10000000) y /= 10000;
                else if (y > 100000) y /= 100;
            }
            v1.Year = Format(QStringLiteral("%.4d"), {y}).toLatin1().left(4);
            break;
        }
        case fiTrackNum:
            if (overwrite || v1.AlbumTrack == 0) {
                const QString t = text();
                const int slash = int(t.indexOf(QLatin1Char('/')));
                bool ok = false;
                const int n = (slash >= 0 ? t.left(slash) : t).toInt(&ok);
                v1.AlbumTrack = ok && n >= 0 && n <= 255 ? quint8(n) : 0;
            }
            break;
        default: break;
        }
    }
    return v1.Commit();
}

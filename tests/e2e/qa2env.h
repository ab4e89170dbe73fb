#pragma once
// Real files made by ffmpeg for the picture, drop and conversion sessions, and
// independent looks into them: the pictures as mutagen reads them and the
// audio bytes themselves (everything but the tags), which no save may change.
#include "e2eenv.h"

#include "ui/picturedialog/modpicturedlg.h"
#include "ui/pictures/artworkpanel.h"

#include <QButtonGroup>
#include <QTimer>

// An album of three songs, one per format, each with the same JPEG cover:
// "a.mp3" (ID3v2.3), "b.flac", "c.m4a".
struct AlbumFolder {
    QTemporaryDir dir;
    QString root;
    QStringList names{"a.mp3", "b.flac", "c.m4a"};
    QMap<QString, QString> audio;   // the audio bytes' MD5 of each file as made

    AlbumFolder()
    {
        root = dir.path() + "/Band/Disc";
        QDir().mkpath(root);
        const QString cover = dir.path() + "/cover.jpg";
        RunProcess("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240", "-frames:v", "1",
                              "-q:v", "3", cover});
        const QStringList codecs[] = {{"-c:a", "libmp3lame", "-b:a", "32k", "-id3v2_version", "3"},
                                      {"-c:a", "flac"},
                                      {"-c:a", "aac", "-b:a", "32k"}};
        for (int i = 0; i < 3; ++i) {
            QStringList args{"-v", "error", "-y", "-f", "lavfi", "-i",
                             "sine=frequency=440:sample_rate=22050:duration=2", "-i", cover, "-map", "0", "-map", "1"};
            args << codecs[i] << QStringList{"-c:v", "copy", "-disposition:v", "attached_pic", "-metadata",
                                             QStringLiteral("title=Song %1").arg(QChar('A' + i)), "-metadata",
                                             "artist=Band", "-metadata", "album=Disc", "-metadata",
                                             QStringLiteral("track=%1").arg(i + 1), Path(names[i])};
            RunProcess("ffmpeg", args);
            audio[names[i]] = AudioBytesMd5(Path(names[i]));
        }
    }
    QString Path(const QString& name) const { return root + "/" + name; }

    // MD5 of the audio bytes: an MP3's frames between its ID3v2 tag and an
    // ID3v1 tag, a FLAC file's frames after its metadata blocks, an MP4's mdat
    // payloads in order.
    static QString AudioBytesMd5(const QString& path)
    {
        const ProcessResult r = RunPython(
            "import hashlib,struct,sys\n"
            "d=open(sys.argv[1],'rb').read()\n"
            "p=sys.argv[1].lower()\n"
            "if p.endswith('.mp3'):\n"
            "  s=0\n"
            "  if d[:3]==b'ID3':\n"
            "    n=0\n"
            "    for b in d[6:10]: n=n*128+b\n"
            "    s=10+n+(10 if d[5]&0x10 else 0)\n"
            "  e=len(d)-128 if d[-128:-125]==b'TAG' else len(d)\n"
            "  a=d[s:e]\n"
            "elif p.endswith('.flac'):\n"
            "  i=4\n"
            "  while True:\n"
            "    h=d[i]; n=int.from_bytes(d[i+1:i+4],'big'); i+=4+n\n"
            "    if h&0x80: break\n"
            "  a=d[i:]\n"
            "else:\n"
            "  a=b''; i=0\n"
            "  while i+8<=len(d):\n"
            "    n,t=struct.unpack('>I4s',d[i:i+8]); h=8\n"
            "    if n==1: n=struct.unpack('>Q',d[i+8:i+16])[0]; h=16\n"
            "    if n==0: n=len(d)-i\n"
            "    if t==b'mdat': a+=d[i+h:i+n]\n"
            "    i+=n\n"
            "print(hashlib.md5(a).hexdigest(), len(a))\n",
            {path});
        return QString::fromUtf8(r.out).trimmed();
    }
};

// Runs `inside` once the picture dialog shows (as the user meets it), while
// `open` runs the command that shows it; true when the dialog came up.
inline bool WithPictureDialog(TFormMain& form, const std::function<void()>& open,
                              const std::function<void(TModPictureDlg&)>& inside)
{
    TModPictureDlg* dialog = TModPictureDlg::Of(form);
    bool shown = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (shown || !dialog->isVisible()) return;
        shown = true;
        poll.stop();
        PumpUntil([&] { return !dialog->Encoding(); });
        inside(*dialog);
        PumpUntil([&] { return !dialog->isVisible(); }, 5000);
        if (dialog->isVisible()) dialog->reject();
    });
    poll.start();
    open();
    return shown;
}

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
};

// Runs `inside` once the picture dialog shows (as the user meets it), while
// `open` runs the command that shows it; true when the dialog came up.
inline bool WithPictureDialog(TFormMain& form, const std::function<void()>& open,
                              const std::function<void(TModPictureDlg&)>& inside)
{
    TModPictureDlg* dialog = TModPictureDlg::Of(form);
    return WhenShown(dialog, open, [&] {
        PumpUntil([&] { return !dialog->Encoding(); });
        inside(*dialog);
        PumpUntil([&] { return !dialog->isVisible(); }, 5000);
        if (dialog->isVisible()) dialog->reject();
    });
}

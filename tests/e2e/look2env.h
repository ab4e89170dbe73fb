#pragma once
// A folder of files whose names and tags are long Japanese texts, for the
// checks of how the window shows them.
#include "e2eenv.h"

// Copies of the fixtures with Japanese names, each tagged by mutagen with a
// long Japanese title, artist, album and genre.
struct JapaneseFolder {
    QTemporaryDir dir;
    QString root;
    QStringList names{"01 夜明けの街角で君を待つ〜春夏秋冬の物語〜(完全版).mp3", "02 ぎゅっと抱きしめて.mp3",
                      "03 遥かなる旅路の果てに見た景色.flac", "04 夢見る少女の囁き.m4a"};

    JapaneseFolder()
    {
        root = dir.path() + "/音楽/とても長い名前のアルバム・フォルダ";
        QDir().mkpath(root);
        const char* fixtures[] = {"id3v23.mp3", "id3v24_v1.mp3", "tagged.flac", "tagged.m4a"};
        for (int i = 0; i < names.size(); ++i) {
            QFile::copy(FixturePath(fixtures[i]), Path(names[i]));
            QFile::setPermissions(Path(names[i]), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        }
        const ProcessResult r = RunPython(
            "import mutagen,sys\n"
            "for i,p in enumerate(sys.argv[1:]):\n"
            "  f=mutagen.File(p,easy=True)\n"
            "  if f.tags is None: f.add_tags()\n"
            "  f['title']='夜明けの街角で君を待つ〜春夏秋冬の物語〜(完全版) 第%d楽章 ぎゅっと抱きしめて' % (i+1)\n"
            "  f['artist']='山田太郎と東京フィルハーモニー交響楽団 feat. 鈴木花子'\n"
            "  f['album']='遥かなる旅路の果てに見た景色 〜ベスト・コレクション 1998-2024〜'\n"
            "  f['genre']='ジャパニーズ・ポップス'\n"
            "  f.save()\n",
            [this] {
                QStringList paths;
                for (const QString& n : names) paths << Path(n);
                return paths;
            }());
        if (r.exitCode != 0) qWarning() << r.err;
    }
    QString Path(const QString& name) const { return root + "/" + name; }
};

#pragma once
// Helpers of the eighth QA round: a folder of many tagged files made in one
// go, and the table's selection read back as the commands see it.
#include "qa4env.h"

#include <optional>

// `count` MP3 files "00000.mp3", "00001.mp3", ... in one folder, each an
// ID3v2.3 copy of one fixture: title "Song NNNNN" (its number), artist
// "Band K" and album and genre "Disc K" with K = number % 10, track K + 1.
// The files are written from one template by patching its tag's bytes, so 10,000 of
// them take a moment, not the minutes tagging each one would.
struct BigFolder {
    QTemporaryDir dir;
    QString root;
    int count;
    QString audio;   // decoded audio MD5, the same for every file

    explicit BigFolder(int files) : count(files)
    {
        root = dir.path() + "/big";
        QDir().mkpath(root);
        const QString plain = CopyFixtureTo("plain.mp3", dir.path() + "/plain.mp3");
        audio = DecodedAudioMd5(plain);
        const ProcessResult r = RunPython(
            "import sys\n"
            "from mutagen.id3 import ID3,TIT2,TPE1,TALB,TCON,TRCK\n"
            "root,plain,n=sys.argv[1],sys.argv[2],int(sys.argv[3])\n"
            "t=ID3()\n"
            "for F,v in ((TIT2,'Song @@@@@'),(TPE1,'Band #'),(TALB,'Disc #'),(TCON,'Disc #'),(TRCK,'$')):\n"
            "  t.add(F(encoding=0,text=[v]))\n"
            "t.save(plain,v2_version=3)\n"
            "d=open(plain,'rb').read()\n"
            "size=0\n"
            "for b in d[6:10]: size=size*128+b\n"
            "tag,audio=d[:10+size],d[10+size:]\n"
            "for i in range(n):\n"
            "  k=b'%d'%(i%10)\n"
            "  b=tag.replace(b'@@@@@',b'%05d'%i).replace(b'#',k).replace(b'$',b'%d'%(i%10+1))\n"
            // Track 10 is one character longer than its placeholder: its
            // frame's size grows by one and the padding gives up that byte,
            // or the frames after it would be lost to every reader.
            "  if len(b)>len(tag):\n"
            "    j=b.index(b'TRCK')\n"
            "    b=b[:j+4]+(int.from_bytes(b[j+4:j+8],'big')+1).to_bytes(4,'big')+b[j+8:-1]\n"
            "  open('%s/%05d.mp3'%(root,i),'wb').write(b+audio)\n",
            {root, plain, QString::number(files)});
        if (r.exitCode != 0) throw std::runtime_error("making the files failed: " + r.err.toStdString());
    }
    QString Path(int i) const { return QStringLiteral("%1/%2.mp3").arg(root).arg(i, 5, 10, QChar('0')); }
};

// A new big folder and the window opened on it (messages answered OK);
// Open waits until every file is read and shown in the table.
struct BigSession {
    BigFolder big;
    FormMainEnv env;
    std::optional<E2eWindow> window;

    explicit BigSession(int files) : big(files)
    {
        env.Answer(mrOk);
        window.emplace(env, QStringList{big.root});
    }
    bool Open()
    {
        E2eWindow& w = *window;
        return PumpUntil([&] { return w.browser->Tree().FileCount() == big.count && !w.browser->Opening().IsReading(); },
                         300000) &&
               w.ShowFolder(big.root, big.count);
    }
};

// The selection as the commands see it: "rows a-b (n) cols c-d (m)", the
// lists given as ranges when they are contiguous.
inline QString SelectionOf(E2eWindow& w)
{
    const auto span = [](const QList<int>& v) {
        if (v.isEmpty()) return QStringLiteral("none");
        const bool contiguous = v.last() - v.first() + 1 == v.size();
        const QString range = v.size() == 1 ? QString::number(v.first())
                                            : QStringLiteral("%1-%2").arg(v.first()).arg(v.last());
        return contiguous ? range : QStringLiteral("%1 of %2").arg(v.size()).arg(range);
    };
    const QList<int> rows = w.table->GetSelectedRows(false);
    const QList<int> cols = w.table->GetSelectedCols(false);
    return QStringLiteral("rows %1 cols %2").arg(span(rows), span(cols));
}

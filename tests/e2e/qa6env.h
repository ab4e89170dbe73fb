#pragma once
// Helpers of the sixth QA round: a week's worth of a real collection, its
// files tagged the many ways other programs tag them, and looks into them
// by independent readers.
#include "qa4env.h"

#include "platform/codepage.h"

#include <QMenu>

// Eight files in one folder, each tagged as some other program left it:
//   "a v1only.mp3"  ID3v1 only (genre byte 17)
//   "b v22.mp3"     ID3v2.2, Latin-1 and UTF-16 texts, genre "(17)", track "7/10"
//   "c v23.mp3"     ID3v2.3 in UTF-16: non-BMP title, right-to-left artist,
//                   genre "(13)", TYER/TDAT, a comment of two lines and one with
//                   a description, lyrics, BPM, a URL, a rating, TXXX PERFORMER
//   "d v24.mp3"     ID3v2.4 in UTF-8: two artists, a sort name, a full date,
//                   a title of 1005 characters, a replay-gain TXXX
//   "e sjis.mp3"    ID3v2.3 whose Latin-1 texts hold Shift-JIS bytes
//   "f both.mp3"    ID3v2.3 and ID3v1
//   "g multi.flac"  two artists, two genres, a comment of two lines, lyrics,
//                   a front and a back cover
//   "h free.m4a"    freeform PERFORMER and MOOD, track 3/12, disc 1/2,
//                   compilation, tempo, sort artist, lyrics, a cover
struct MessyWeek {
    QTemporaryDir dir;
    QString root;
    QStringList names{"a v1only.mp3", "b v22.mp3", "c v23.mp3",   "d v24.mp3",
                      "e sjis.mp3",   "f both.mp3", "g multi.flac", "h free.m4a"};
    QMap<QString, QString> audio;   // the audio bytes' MD5 of each file as made

    MessyWeek()
    {
        root = dir.path() + "/week";
        QDir().mkpath(root);
        const ProcessResult r = RunPython(kScript, {root, FixturePath("")});
        if (r.exitCode != 0) throw std::runtime_error("making the files failed: " + r.err.toStdString());
        for (const QString& name : names) audio[name] = AudioBytesMd5(Path(name));
    }
    QString Path(const QString& name) const { return root + "/" + name; }

    static constexpr const char* kScript = R"PY(
import sys, shutil
from mutagen.id3 import (ID3, TIT2, TPE1, TALB, TRCK, TYER, TDAT, TDRC, TCON, COMM, USLT, TBPM, WOAR, POPM, TXXX,
                         TSOP)
from mutagen.flac import FLAC, Picture
from mutagen.mp4 import MP4, MP4Cover, MP4FreeForm
root, fx = sys.argv[1], sys.argv[2]
plain = open(fx + '/plain.mp3', 'rb').read()
png = open(fx + '/cover.png', 'rb').read()
jpg = open(fx + '/cover.jpg', 'rb').read()

def v1(title, artist, album, year, comment, track, genre):
    f = lambda s, n: s.encode('latin1')[:n].ljust(n, b'\0')
    return b'TAG' + f(title, 30) + f(artist, 30) + f(album, 30) + f(year, 4) + f(comment, 28) + b'\0' + bytes([track, genre])

open(root + '/a v1only.mp3', 'wb').write(plain + v1('Old Song', 'Old Band', 'Old Album', '1999', 'v1 comment', 5, 17))

def f22(i, d): return i.encode() + len(d).to_bytes(3, 'big') + d
def t22(s, enc=0): return bytes([enc]) + (s.encode('latin1') if enc == 0 else b'\xff\xfe' + s.encode('utf-16-le'))
body = (f22('TT2', t22('Twenty Two')) + f22('TP1', t22('Band \uff12\uff12', 1)) + f22('TAL', t22('Old Format')) +
        f22('TCO', t22('(17)')) + f22('TRK', t22('7/10')) + f22('TYE', t22('2001')) +
        f22('COM', b'\0eng\0two two comment')) + b'\0' * 64
n = len(body)
open(root + '/b v22.mp3', 'wb').write(b'ID3\x02\x00\x00' + bytes([(n >> 21) & 127, (n >> 14) & 127, (n >> 7) & 127, n & 127]) + body + plain)

p = root + '/c v23.mp3'; open(p, 'wb').write(plain)
t = ID3()
t.add(TIT2(encoding=1, text=['雨の日 🎵']))
t.add(TPE1(encoding=1, text=['مرحبا بالعالم']))
t.add(TALB(encoding=1, text=['Week']))
t.add(TCON(encoding=1, text=['(13)']))
t.add(TRCK(encoding=1, text=['3/12']))
t.add(TYER(encoding=1, text=['1998'])); t.add(TDAT(encoding=1, text=['2503']))
t.add(COMM(encoding=1, lang='eng', desc='', text=['first line\nsecond line']))
t.add(COMM(encoding=1, lang='eng', desc='iTunNORM', text=[' 0000 0001']))
t.add(USLT(encoding=1, lang='jpn', desc='', text='一行目\n二行目'))
t.add(TBPM(encoding=1, text=['120']))
t.add(WOAR(url='http://example.com/artist'))
t.add(POPM(email='Windows Media Player 9 Series', rating=196, count=0))
t.add(TXXX(encoding=1, desc='PERFORMER', text=['Soloist']))
t.save(p, v2_version=3, v1=0)

p = root + '/d v24.mp3'; open(p, 'wb').write(plain)
t = ID3()
t.add(TIT2(encoding=3, text=['Long ' + 'x' * 1000]))
t.add(TPE1(encoding=3, text=['Alpha', 'Beta']))
t.add(TSOP(encoding=3, text=['Alpha, The']))
t.add(TALB(encoding=3, text=['Week']))
t.add(TDRC(encoding=3, text=['2010-05-06']))
t.add(TCON(encoding=3, text=['Jazz']))
t.add(TRCK(encoding=3, text=['1']))
t.add(TXXX(encoding=3, desc='replaygain_track_gain', text=['-6.50 dB']))
t.save(p, v2_version=4, v1=0)

p = root + '/e sjis.mp3'; open(p, 'wb').write(plain)
t = ID3()
sj = lambda s: s.encode('cp932').decode('latin1')
t.add(TIT2(encoding=0, text=[sj('テスト曲')]))
t.add(TPE1(encoding=0, text=[sj('歌手')]))
t.add(TALB(encoding=0, text=['Week']))
t.save(p, v2_version=3, v1=0)

p = root + '/f both.mp3'; open(p, 'wb').write(plain)
t = ID3()
t.add(TIT2(encoding=1, text=['Both Tags'])); t.add(TPE1(encoding=1, text=['Both Band']))
t.add(TALB(encoding=1, text=['Week'])); t.add(TCON(encoding=1, text=['Rock'])); t.add(TRCK(encoding=1, text=['2']))
t.save(p, v2_version=3, v1=2)

p = root + '/g multi.flac'; shutil.copy(fx + '/tagged.flac', p)
f = FLAC(p); f.delete(); f.clear_pictures(); f.save()
f = FLAC(p)
f['TITLE'] = ['Flac \u2713']; f['ARTIST'] = ['First', 'Second']; f['ALBUM'] = ['Week']
f['GENRE'] = ['Rock', 'Pop']; f['COMMENT'] = ['line one\nline two']; f['TRACKNUMBER'] = ['4']
f['LYRICS'] = ['la la\nla']
for kind, mime, data in ((3, 'image/png', png), (4, 'image/jpeg', jpg)):
    pic = Picture(); pic.type = kind; pic.mime = mime; pic.width = 16; pic.height = 16; pic.depth = 24; pic.data = data
    f.add_picture(pic)
f.save()

p = root + '/h free.m4a'; shutil.copy(fx + '/tagged.m4a', p)
m = MP4(p); m.delete(); m = MP4(p)
if m.tags is None: m.add_tags()
m['\xa9nam'] = ['🎶 Emoji Title']; m['\xa9ART'] = ['Mp4 Band']; m['\xa9alb'] = ['Week']
m['trkn'] = [(3, 12)]; m['disk'] = [(1, 2)]; m['cpil'] = True; m['tmpo'] = [128]
m['\xa9gen'] = ['Electronic']; m['\xa9lyr'] = ['la\nla']; m['soar'] = ['Band, Mp4']
m['----:com.apple.iTunes:PERFORMER'] = [MP4FreeForm(b'Guest')]
m['----:com.apple.iTunes:MOOD'] = [MP4FreeForm(b'calm')]
m['covr'] = [MP4Cover(jpg, imageformat=MP4Cover.FORMAT_JPEG)]
m.save()
)PY";
};

// Shows the column of `key` (a frame id, or TXXX;description) through the
// column menu, as a user ticks it; true when the table then has it.
inline bool ShowColumn(E2eWindow& w, const QString& key)
{
    if (w.table->ColumnOfKey(key) >= 2) return true;
    w.table->PopupMenuColPopup();
    for (QAction* item : w.table->FrameMenuItems())
        // A frame's item reads "id; description" ("USLT; UnsyncedLyrics").
        if (item->text() == key || item->text().startsWith(key + "; ")) {
            item->trigger();
            break;
        }
    return w.table->ColumnOfKey(key) >= 2;
}

// The shown (raw) text of the cell of `key` in the row of file `name`.
inline QString CellOf(E2eWindow& w, const QString& name, const char* key)
{
    return w.table->GetCellText(w.Col(key), w.Row(name));
}

// Every ID3v2 frame of an MP3 as mutagen reads it, one "KEY=text" per line
// (texts joined by "|", line breaks shown as "\n"), sorted; the first line
// is the tag's version and the text encoding of its first text frame.
inline QString Id3Frames(const QString& path)
{
    const ProcessResult r = RunPython(
        "import sys\n"
        "from mutagen.id3 import ID3\n"
        "try: t=ID3(sys.argv[1],translate=False)\n"
        "except Exception as e: print('no ID3v2'); sys.exit()\n"
        "out=[]; enc=None\n"
        "for k,f in t.items():\n"
        "  if hasattr(f,'encoding') and enc is None and k.startswith('T'): enc=int(f.encoding)\n"
        "  if k.startswith('APIC'): v='%s %d'%(f.mime,len(f.data))\n"
        "  elif k.startswith('POPM'): v='%s %d'%(f.email,f.rating)\n"
        "  elif hasattr(f,'url'): v=f.url\n"
        "  elif hasattr(f,'text'):\n"
        "    v=f.text if isinstance(f.text,str) else '|'.join(str(x) for x in f.text)\n"
        "  else: v=repr(f)\n"
        "  out.append('%s=%s'%(k,v.replace('\\r','\\\\r').replace('\\n','\\\\n')))\n"
        "print('v2.%d enc=%s'%(t.version[1],enc))\n"
        "print('\\n'.join(sorted(out)))\n",
        {path});
    return QString::fromUtf8(r.out).trimmed() + "\n";
}

// The ID3v1 tag of a file: "title|artist|album|year|comment|track|genre", or "-".
inline QString Id3v1(const QString& path)
{
    const QByteArray d = ReadAll(path);
    if (d.size() < 128 || !d.right(128).startsWith("TAG")) return "-";
    const QByteArray t = d.right(128);
    const auto field = [&](int at, int n) { return QString::fromLatin1(t.mid(at, n)).section(QChar(0), 0, 0).trimmed(); };
    const bool hasTrack = t[125] == 0 && t[126] != 0;
    return QStringList{field(3, 30), field(33, 30), field(63, 30), field(93, 4), field(97, hasTrack ? 28 : 30),
                       hasTrack ? QString::number(quint8(t[126])) : QString(), QString::number(quint8(t[127]))}
        .join('|');
}

// The comments of a FLAC file as metaflac lists them, "NAME=value" lines.
inline QString FlacComments(const QString& path)
{
    return QString::fromUtf8(RunProcess("metaflac", {"--export-tags-to=-", path}).out).trimmed();
}

// The items of an MP4 file as mutagen reads them, "name=value" per line, sorted;
// covers as their count.
inline QString Mp4Items(const QString& path)
{
    const ProcessResult r = RunPython(
        "import sys\n"
        "from mutagen.mp4 import MP4\n"
        "m=MP4(sys.argv[1]); out=[]\n"
        "for k,v in (m.tags or {}).items():\n"
        "  if k=='covr': s='%d covers'%len(v)\n"
        "  else: s='|'.join(x.decode('utf-8','replace') if isinstance(x,bytes) else str(x) for x in (v if isinstance(v,list) else [v]))\n"
        "  out.append('%s=%s'%(k,s.replace('\\r','\\\\r').replace('\\n','\\\\n')))\n"
        "print('\\n'.join(sorted(out)))\n",
        {path});
    return QString::fromUtf8(r.out).trimmed();
}

// Types a text into the focused widget a character at a time, a character
// beyond the basic plane as one key event (as an input method sends it).
inline void TypeText(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        QWidget* w = QApplication::focusWidget();
        if (!w) return;
        const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString c = text.mid(i, n);
        i += n - 1;
        if (c.size() == 1 && c[0].unicode() < 128) {
            QTest::keyClicks(w, c);
        } else {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, c);
            QApplication::sendEvent(w, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, c);
            QApplication::sendEvent(w, &release);
        }
        QApplication::processEvents();
    }
}

// Opens the in-place editor on the cell of `key` in the row of file `name`
// (a click, Ctrl+E) and selects its text; the editor, or null.
// Clicks the cell of `key` in the row of file `name`, scrolling its column
// into view first as the user does with the scroll bar; false when the table
// has no such cell.
inline bool ClickCell(E2eWindow& w, const QString& name, const char* key,
                      Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    const int col = w.Col(key), row = w.Row(name);
    if (col < 2 || row < 1) return false;
    if (w.grid->CellRect(col, row).width() < w.grid->ColWidths(col)) {
        w.grid->SetLeftCol(col);
        QApplication::processEvents();
    }
    w.Click(col, row, mods);
    return true;
}

inline QWidget* OpenEditor(E2eWindow& w, const QString& name, const char* key)
{
    if (!ClickCell(w, name, key)) return nullptr;
    w.Key(Qt::Key_E, Qt::ControlModifier);
    if (!w.form->Edit.CellEditor) return nullptr;
    w.Key(Qt::Key_A, Qt::ControlModifier);
    return QApplication::focusWidget();
}

// Types `lines` over the cell's value, Shift+Enter between them (a line
// break in the cell), and ends the edit with Enter.
inline void EditCell(E2eWindow& w, const QString& name, const char* key, const QStringList& lines)
{
    if (!OpenEditor(w, name, key)) {
        ADD_FAILURE() << "no editor on " << key << " of " << name.toStdString();
        return;
    }
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0) w.Key(Qt::Key_Return, Qt::ShiftModifier);
        TypeText(lines[i]);
    }
    w.Key(Qt::Key_Return);
}
inline void EditCell(E2eWindow& w, const QString& name, const char* key, const QString& text)
{
    EditCell(w, name, key, QStringList{text});
}

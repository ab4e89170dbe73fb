#pragma once
// Helpers of the fourth QA round: cells typed in as a user does, the bytes
// of a file, and grabs of what the user sees.
#include "e2eenv.h"

#include <QClipboard>
#include <QCryptographicHash>

// Types `text` into a cell: a click, Ctrl+E, the old text selected, Enter.
inline void TypeInto(E2eWindow& w, int col, int row, const QString& text)
{
    w.Click(col, row);
    w.Key(Qt::Key_E, Qt::ControlModifier);
    if (!w.form->Edit.CellEditor) return;
    w.Key(Qt::Key_A, Qt::ControlModifier);
    if (text.size() > 200) {
        // A long text comes from the clipboard, as a user would bring it.
        QApplication::clipboard()->setText(text);
        w.Key(Qt::Key_V, Qt::ControlModifier);
    } else {
        w.Type(text);
    }
    w.Key(Qt::Key_Return);
}

// The MD5 of a file's whole content ("" when it cannot be read).
inline QString FileMd5(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5).toHex());
}

// The entries of a folder, hidden ones included, sorted, joined by "|".
inline QString Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)
        .join('|');
}

// Saves a grab of `widget` as <ORV_GRAB>qa4_<name>.png when ORV_GRAB is set.
inline void Grab(QWidget* widget, const QString& name)
{
    if (qEnvironmentVariableIsEmpty("ORV_GRAB")) return;
    widget->grab().save(qEnvironmentVariable("ORV_GRAB") + "qa4_" + name + ".png");
}

// The texts of the message boxes asked so far, joined by "\n----\n".
inline QString AskedTexts(const FormMainEnv& env)
{
    QStringList s;
    for (const TMessageRequest& r : env.Asked) s << r.text;
    return s.join("\n----\n");
}

// Four files of three formats tagged by mutagen: "a.mp3", "b.flac", "c.m4a",
// "d.mp3", with the titles, artists and albums given (empty: none).
struct MixedFormats {
    QTemporaryDir dir;
    QString root;
    QStringList names{"a.mp3", "b.flac", "c.m4a", "d.mp3"};
    QMap<QString, QString> audio;

    explicit MixedFormats(const QList<std::array<QString, 3>>& tags)
    {
        root = dir.path() + "/mixed";
        QDir().mkpath(root);
        const char* fixtures[] = {"plain.mp3", "tagged.flac", "tagged.m4a", "plain.mp3"};
        for (int i = 0; i < 4; ++i) {
            CopyFixtureTo(fixtures[i], Path(names[i]));
            ::chmod(QFile::encodeName(Path(names[i])).constData(), 0644);
            const auto& [title, artist, album] = tags.value(i);
            RunPython("import sys,mutagen\n"
                      "f=mutagen.File(sys.argv[1],easy=True)\n"
                      "if f.tags is None: f.add_tags()\n"
                      "for k in list(f.tags.keys()): del f.tags[k]\n"
                      "for k,v in zip(('title','artist','album'),sys.argv[2:5]):\n"
                      "  if v: f[k]=[v]\n"
                      "f.save()\n",
                      {Path(names[i]), title, artist, album});
            audio[names[i]] = DecodedAudioMd5(Path(names[i]));
        }
    }
    QString Path(const QString& name) const { return root + "/" + name; }
};

// The title of a file as mutagen reads it, whatever its format.
inline QString MutagenTitle(const QString& path)
{
    const ProcessResult r = RunPython("import sys,mutagen\nf=mutagen.File(sys.argv[1],easy=True)\n"
                                      "print('|'.join(f.get('title',['-'])))\n",
                                      {path});
    return QString::fromUtf8(r.out).trimmed();
}

// A click as a hand on the mouse makes it: the pointer comes over the cell
// first (the table follows the pointer), then the button goes down and up.
inline void MoveAndClick(E2eWindow& w, int col, int row, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    w.Mouse(QEvent::MouseMove, w.Cell(col, row), Qt::NoButton, Qt::NoButton, mods);
    w.Click(col, row, mods);
}

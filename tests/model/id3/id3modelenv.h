#pragma once
// Test environment for the ID3v2 <-> tag model tests: scratch copies of MP3
// fixtures, tags written and dumped with mutagen, and models read and saved the
// way the tag model's read and write steps do.
#include "model/convert/id3convert.h"
#include "model/frames/tagframe.h"
#include "model/support/modelenv.h"
#include "model/taglist.h"
#include "support/testsupport.h"
#include "tag/id3/id3contentframes.h"
#include "tag/id3/id3controller.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <memory>
#include <ostream>

// Readable QString values in test failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class ID3ModelTest : public ModelTest {
protected:
    QTemporaryDir Dir;

    QString Copy(const QString& fixture = QStringLiteral("plain.mp3")) { return CopyFixture(fixture, Dir.path()); }

    // An empty tag of the version, in memory on a copy of a plain MP3.
    std::unique_ptr<TVkTagID3v2> C;
    void OpenEmpty(TVkID3Version version)
    {
        C = std::make_unique<TVkTagID3v2>();
        C->SetFileName(Copy());
        C->Open();
        C->SetVersion(version);
    }
    template <class T>
    T* Add(TVkID3FrameID id)
    {
        return dynamic_cast<T*>(C->AddFrame(id));
    }
    TVkID3ContentFrame* AddContent(TVkID3FrameID id, const char* lang, const char* desc, const char* text)
    {
        auto* f = Add<TVkID3ContentFrame>(id);
        f->SetLanguage(lang);
        f->SetDescription(desc);
        f->SetText(text);
        return f;
    }

    // Writes a new tag with mutagen: `frames` is Python code that adds frames to `t`.
    static void MutagenWrite(const QString& path, const QString& frames, int version)
    {
        const QString script = QStringLiteral("import sys\nfrom mutagen.id3 import ID3, TIT2, TPE1, TRCK, TALB, "
                                              "TDRC, TYER, TDAT, TCON, COMM, USLT, TXXX, WXXX, POPM, TIPL, PRIV\n"
                                              "t = ID3()\n") + frames +
                               QStringLiteral("\nt.save(sys.argv[1], v2_version=%1, v1=0)\n").arg(version);
        const ProcessResult r = RunPython(script, {path});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    }

    // Every frame as mutagen reads it: {"version": n, "<HashKey>": {"text": [...], ...}}.
    static QJsonObject MutagenDump(const QString& path)
    {
        static const QString script = QStringLiteral(R"(
import sys, json
from mutagen.id3 import ID3
t = ID3(sys.argv[1], translate=False)
out = {"version": t.version[1]}
for k, f in t.items():
    d = {"enc": int(getattr(f, "encoding", -1))}
    if hasattr(f, "text"): d["text"] = [str(x) for x in (f.text if isinstance(f.text, list) else [f.text])]
    if hasattr(f, "people"): d["people"] = [list(p) for p in f.people]
    if hasattr(f, "url"): d["url"] = f.url
    if hasattr(f, "rating"): d["rating"] = f.rating
    if hasattr(f, "lang"): d["lang"] = f.lang
    if hasattr(f, "data"): d["data"] = f.data.hex()
    out[k] = d
print(json.dumps(out))
)");
        const ProcessResult r = RunPython(script, {path});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return QJsonDocument::fromJson(r.out).object();
    }

    static quint16 KindOf(const QString& path)
    {
        bool hasTag = false;
        TVkID3Version v = ive2_3;
        GetID3v2Version(path, hasTag, v);
        if (!hasTag) return 0x0301;
        return v == ive2_4 ? 0x0401 : v == ive2_2 ? 0x0201 : 0x0301;
    }

    // A model of the file as the read step builds it: the pseudo keys preset to
    // "N/A", then the ID3v2 tag.
    static std::unique_ptr<TTagList> ReadModel(const QString& path, bool infoMode = false)
    {
        auto model = std::make_unique<TTagList>();
        model->FileName = path;
        model->Kind = KindOf(path);
        for (const char* id : PseudoFrameIds) model->SetValues(QString::fromLatin1(id), QStringLiteral("N/A"));
        TVkTagID3v2 c;
        c.SetFileName(path);
        c.Open();
        ID3v2ToTagList(*model, c, infoMode);
        c.Close();
        return model;
    }

    // Saves the model as the write step does, with its Tag_Style value.
    static void SaveModel(TTagList& model)
    {
        TVkTagID3v2 c;
        c.SetFileName(model.FileName);
        c.Open();
        TagListToID3v2(model, c, model.Values(QStringLiteral("Tag_Style")));
        c.Close();
    }
};

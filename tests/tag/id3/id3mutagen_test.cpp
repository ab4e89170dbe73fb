// Tags written by mutagen read here, and tags written here read by mutagen.
#include "platform/codepage.h"
#include "support/testsupport.h"
#include "tag/id3/id3binaryframes.h"
#include "tag/id3/id3contentframes.h"
#include "tag/id3/id3controller.h"
#include "tag/id3/id3counterframes.h"
#include "tag/id3/id3textframes.h"
#include "tag/id3/id3urlframes.h"
#include "tag/id3/id3v1.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// Frames as mutagen sees them: "ID:desc" -> text.
QJsonObject MutagenView(const QString& path)
{
    // The script prints one JSON object with "version" as "2.3" or "2.4", then one entry per
    // mutagen frame key holding a pipe-joined summary. Multi-valued text is joined by "/", a
    // picture gives its data length rather than its bytes, and a popularimeter without a count
    // shows 0. Frames of other kinds that have no text attribute are left out.
    const char* script = R"(
import sys, json
from mutagen.id3 import ID3
t = ID3(sys.argv[1])
out = {"version": "2.%d" % t.version[1]}
for k, f in t.items():
    if k.startswith("APIC"): out[k] = "%s|%d|%s|%d" % (f.mime, f.type, f.desc, len(f.data))
    elif k.startswith("POPM"): out[k] = "%s|%d|%d" % (f.email, f.rating, getattr(f, "count", 0))
    elif k.startswith("PCNT"): out[k] = str(f.count)
    elif k.startswith("WXXX"): out[k] = "%s|%s" % (f.desc, f.url)
    elif k.startswith("COMM") or k.startswith("USLT"): out[k] = "%s|%s|%s" % (f.lang, f.desc, f.text if k.startswith("USLT") else "/".join(f.text))
    elif k.startswith("TXXX"): out[k] = "%s|%s" % (f.desc, "/".join(f.text))
    elif hasattr(f, "text"): out[k] = "/".join(str(x) for x in f.text)
print(json.dumps(out))
)";
    const ProcessResult r = RunPython(script, {path});
    // On a script failure stderr is printed, and the output parses to an empty object, so every
    // later lookup yields an empty string and fails its comparison.
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    return QJsonDocument::fromJson(r.out).object();
}

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

} // namespace

// Two fixtures written by mutagen: id3v23.mp3 must read as 2.3 with an ASCII title, and
// id3v24_v1.mp3 as 2.4 with a Japanese title and an ID3v1 tag.
TEST(ID3Mutagen, ReadsTagsWrittenByMutagen)
{
    for (const char* name : {"id3v23.mp3", "id3v24_v1.mp3"}) {
        SCOPED_TRACE(name);
        TVkTagID3v2 tag;
        tag.SetFileName(FixturePath(name));
        tag.Open();
        const bool v24 = QByteArray(name) == "id3v24_v1.mp3";
        EXPECT_EQ(tag.GetVersion(), v24 ? ive2_4 : ive2_3);
        EXPECT_EQ(TVkID3TextFrame::Find(&tag, fiTitle)->Text(), v24 ? S("日本語のタイトル") : S("Fixture Title"));
        EXPECT_EQ(TVkID3SimpleListFrame::Find(&tag, fiLeadArtist)->Text(), S("Fixture Artist"));
        EXPECT_EQ(TVkID3TextFrame::Find(&tag, fiTrackNum)->Text(), S("3/12"));
        auto* comm = TVkID3ContentFrame::Find(&tag, fiComment);
        ASSERT_TRUE(comm);
        EXPECT_EQ(comm->Language(), QByteArray("eng"));
        EXPECT_EQ(comm->Text(), S("A comment"));
        auto* uslt = TVkID3ContentFrame::Find(&tag, fiUnsyncedLyrics);
        ASSERT_TRUE(uslt);
        EXPECT_EQ(uslt->Text(), S("歌詞\n二行目"));
        auto* txxx = TVkID3UserFrame::Find(&tag, 0);
        ASSERT_TRUE(txxx);
        EXPECT_EQ(txxx->Description(), S("MOOD"));
        EXPECT_EQ(txxx->Value(), S("calm"));
        auto* popm = TVkID3PopularimeterFrame::Find(&tag);
        ASSERT_TRUE(popm);
        EXPECT_TRUE(popm->IsWMP());
        EXPECT_EQ(popm->Rating(), 196);
        auto* apic = TVkID3PictureFrame::Find(&tag, ptCoverFront);
        ASSERT_TRUE(apic);
        EXPECT_EQ(apic->MIMEType(), QByteArray("image/png"));
        EXPECT_EQ(apic->Data(), ReadAll(FixturePath("cover.png")));
        EXPECT_TRUE(tag.FileInfo().GetIsValid());
        // Only the fixture whose name ends in _v1 carries an ID3v1 tag, so v24 doubles as the
        // expected answer.
        EXPECT_EQ(FileHasID3v1Tag(FixturePath(name)), v24);
    }
}

// Each save is read by mutagen, which decides whether the frames are valid for the written version
// and encoding.
TEST(ID3Mutagen, MutagenReadsWhatThisCodecWrites)
{
    QTemporaryDir dir;
    for (TVkID3Version version : {ive2_3, ive2_4}) {
        for (TVkID3ForceEncoding enc : {ifeAuto, ifeUTF_16, ifeUTF_8}) {
            // UTF-8 text was added to ID3 in 2.4, so 2.3 is tried only with automatic and UTF-16
            // encoding, giving five combinations in all.
            if (version == ive2_3 && enc == ifeUTF_8) continue;
            SCOPED_TRACE(QStringLiteral("v%1 enc %2").arg(int(version)).arg(int(enc)).toStdString());
            // Every combination starts from a new copy of plain.mp3, so no frame from an earlier
            // save is counted.
            const QString path = CopyFixture("plain.mp3", dir.path());
            {
                // The inner scope ends the tag object's life before mutagen opens the file.
                TVkTagID3v2 tag;
                tag.SetFileName(path);
                tag.SetWriteVersionAs(version == ive2_3 ? ifv2_3 : ifv2_4);
                tag.SetWriteEncodingAs(enc);
                tag.Open();
                // The title mixes Japanese with an accented Latin letter, so each encoding must
                // carry text outside ISO-8859-1.
                TVkID3TextFrame::FindOrCreate(&tag, fiTitle)->SetText(S("タイトル Café"));
                // Two artists go into one list; mutagen joins its text values with "/", which is
                // why both versions expect "One/Two".
                TVkID3SimpleListFrame::FindOrCreate(&tag, fiLeadArtist)->SetList({S("One"), S("Two")});
                auto* comm = TVkID3ContentFrame::FindOrCreate(&tag, fiComment);
                comm->SetLanguage("jpn");
                comm->SetDescription(S("説明"));
                comm->SetText(S("コメント"));
                auto* uslt = TVkID3ContentFrame::FindOrCreate(&tag, fiUnsyncedLyrics);
                uslt->SetLanguage("eng");
                uslt->SetText(S("line 1\nline 2"));
                auto* txxx = TVkID3UserFrame::FindOrCreate(&tag, 0);
                txxx->SetDescription(S("KEY"));
                txxx->SetValue(S("値"));
                auto* wxxx = TVkID3URLUserFrame::FindOrCreate(&tag, 0);
                wxxx->SetDescription(S("site"));
                wxxx->SetURL("https://example.org/a");
                auto* apic = TVkID3PictureFrame::FindOrCreate(&tag, ptCoverFront);
                apic->SetMIMEType("image/jpeg");
                apic->SetDescription(S("front"));
                apic->SetData(ReadAll(FixturePath("cover.jpg")));
                auto* popm = TVkID3PopularimeterFrame::FindOrCreate(&tag, "user@example.org");
                popm->SetRating(128);
                popm->SetCounter(7);
                TVkID3PlayCounterFrame::FindOrCreate(&tag)->SetCounter(42);
                tag.Commit();
            }
            const QJsonObject m = MutagenView(path);
            EXPECT_EQ(m["version"].toString(), version == ive2_3 ? "2.3" : "2.4");
            EXPECT_EQ(m["TIT2"].toString(), S("タイトル Café"));
            EXPECT_EQ(m["TPE1"].toString(), version == ive2_3 ? S("One/Two") : S("One/Two"));
            // Mutagen keys a comment as COMM:description:language, and the script builds the value
            // as language|description|text.
            EXPECT_EQ(m[S("COMM:説明:jpn")].toString(), S("jpn|説明|コメント"));
            // The lyrics have no description, so both the key and the value hold an empty middle
            // field.
            EXPECT_EQ(m["USLT::eng"].toString(), S("eng||line 1\nline 2"));
            EXPECT_EQ(m["TXXX:KEY"].toString(), S("KEY|値"));
            EXPECT_EQ(m["WXXX:site"].toString(), S("site|https://example.org/a"));
            // Picture type 3 is the front cover (ptCoverFront); only the data's length is
            // compared, because the script prints no bytes.
            EXPECT_EQ(m["APIC:front"].toString(), QString("image/jpeg|3|front|%1").arg(ReadAll(FixturePath("cover.jpg")).size()));
            EXPECT_EQ(m["POPM:user@example.org"].toString(), S("user@example.org|128|7"));
            EXPECT_EQ(m["PCNT"].toString(), S("42"));
        }
    }
}

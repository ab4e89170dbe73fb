// A model rebuilt from its cache record answers a few values straight from
// the record, without making its lines: what it answers must be exactly what
// its lines give once made, whatever the record holds.
#include "model/filekind.h"
#include "model/filenamevalues.h"
#include "model/recordlines.h"
#include "model/table/sortkeys.h"
#include "model/valuelookups.h"
#include "model/support/modelenv.h"
#include "model/taglist.h"
#include "support/testsupport.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace {

class RecordPeek : public ModelTest {
protected:
    QTemporaryDir dir;

    // A model of `fixture` with awkward lines added, stored as a record and
    // rebuilt from it. Names beyond ASCII have a record walked in full by
    // every peek; without them its peeks go through the record's index.
    std::unique_ptr<TTagList> Rebuilt(const QString& file, bool asciiNames = false)
    {
        TTagList read(file, false, 0, 0);
        const QString d = CurrentOptions()->Delimiter;
        const QString added[] = {
            "TIT2=A title, with \"quotes\" and, commas",
            "TCON=Rock" + d + "Pop",
            "TPE1=First" + d + "Second",
            "COMM=line one\r\nline two",
            "USLT=bare\nbreaks\rhere",
            "TXXX=first",
            "TXXX=second",
            "tcom=lower-case name",
            QString::fromUtf8("\xC3\x84\xC3\x96=non-ASCII name"),
            QString::fromUtf8("\xEF\xBB\xBF") + "MARK=byte-order mark first",
            "TPE3=",
            "NOSEPARATOR",
            "TEXT=a=b=c",
            "TIT3=" + LineBreakMark + "mark" + LineBreakMark,
            QString::fromUtf8("BOMV=\xEF\xBB\xBFvalue after a byte-order mark"),
            "TPE4=trailing CR\r",
        };
        const auto asciiName = [](const QString& line) {
            const QStringView name = QStringView(line).left(line.indexOf(QLatin1Char('=')));
            return std::all_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x80; });
        };
        for (const QString& line : added)
            if (!asciiNames || asciiName(line)) read.Add(line);
        TMemoryStream s;
        read.SaveToCacheStream(s);
        TMemoryStream r(s.Bytes());
        auto m = TTagList::CreateFromCache(file, r, 45000.5, QFileInfo(file).size());
        EXPECT_TRUE(m->FromCache);
        EXPECT_FALSE(m->LinesMade());
        return m;
    }

    // Every name the made lines hold that a peek may answer, with other
    // spellings and names no line has.
    static QStringList NamesToAsk(const TTagList& made)
    {
        QStringList names{"TSOA", "tit2", "Txxx", "TCOM", QString::fromUtf8("\xC3\xA4\xC3\xB6"), "MARK", "bomv",
                          "File_Name", "file_dir", "File_Ext", "", "A=B", "NOSEPARATOR"};
        for (int i = 0; i < made.Count(); ++i) {
            const QString n = made.Names(i);
            if (!n.isEmpty() && !names.contains(n)) names << n;
        }
        return names;
    }
};

} // namespace

TEST_F(RecordPeek, GivesWhatTheMadeLinesGiveAndLeavesThemUnmade)
{
    struct Case {
        const char* fixture;
        const char* name;
        QString delimiter;
    };
    const Case cases[] = {{"id3v23.mp3", "a.mp3", QString()},
                          {"id3v23.mp3", "b.mp3", "; "},
                          {"tagged.flac", "c.flac", QString()},
                          {"tagged.flac", "d.flac", " / "},
                          {"tagged.m4a", "e.m4a", "; "}};
    for (const bool asciiNames : {false, true})
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (asciiNames ? ", names of ASCII" : ""));
        if (!c.delimiter.isNull()) SetOptions([&](TOptions& o) { o.Delimiter = c.delimiter; });
        const QString file = CopyFixtureTo(c.fixture, dir.path() + "/" + (asciiNames ? "i" : "") + c.name);
        auto made = Rebuilt(file, asciiNames);
        made->MakeLines();
        auto peeked = Rebuilt(file, asciiNames);
        int answered = 0;
        for (const QString& name : NamesToAsk(*made)) {
            const QStringView names[] = {name};
            QString value[1];
            if (!peeked->PeekValues(names, value)) continue;
            ++answered;
            EXPECT_EQ(value[0], made->Values(name)) << name.toStdString();
        }
        EXPECT_GT(answered, 15);
        EXPECT_FALSE(peeked->LinesMade());
        // Several names at once, one of them asked twice.
        const QStringView several[] = {u"TPE1", u"TCON", u"TSOA", u"TPE1", u"USLT", u"File_Name"};
        QString values[std::size(several)];
        ASSERT_TRUE(peeked->PeekValues(several, values));
        for (size_t k = 0; k < std::size(several); ++k)
            EXPECT_EQ(values[k], made->Values(several[k].toString())) << k;
        EXPECT_FALSE(peeked->LinesMade());
    }
}

TEST_F(RecordPeek, ValuesDerivedWhenTheLinesAreMadeAreLeftToTheLines)
{
    auto m = Rebuilt(CopyFixtureTo("id3v23.mp3", dir.path() + "/a.mp3"));
    for (const char* derived : {"STAT_MTIME", "stat_ctime", "File_Size", "Tag_Size", "Pad_Size", "APIC", "TYER",
                                "TDAT", "TIME", "TDRC", "TORY", "TDOR", "TIPL", "IPLS"}) {
        const QString name = QString::fromLatin1(derived);
        const QStringView names[] = {u"TIT2", name};
        QString values[2];
        EXPECT_FALSE(m->PeekValues(names, values)) << derived;
    }
    // The same names array, its texts changed between peeks: the file's own
    // value is answered, a derived one that takes its place is not.
    QStringView asked[] = {u"TIT2", u"File_Name"};
    QString values[2];
    EXPECT_TRUE(m->PeekValues(asked, values));
    EXPECT_EQ(values[1], "a");
    asked[1] = u"TDRC";
    EXPECT_FALSE(m->PeekValues(asked, values));
    asked[1] = u"File_Ext";
    EXPECT_TRUE(m->PeekValues(asked, values));
    EXPECT_EQ(values[1], ".mp3");
    EXPECT_FALSE(m->LinesMade());
    // Once the lines are made, the lines answer.
    m->MakeLines();
    const QStringView names[] = {u"TIT2"};
    QString value[1];
    EXPECT_FALSE(m->PeekValues(names, value));
}

TEST(FileNameValues, SplitThePathAsTheFileInfoDoes)
{
    for (const QString path : {"/music/a b/Track 01.mp3", "/Track.flac", "Track.m4a", "/a.b/c", "/music/.hidden",
                               "/music/x.tar.gz", "/music/ünï/名前.mp3", "/music/dir/", "//double//slash.mp3"}) {
        const QFileInfo fi(path);
        QString dir = fi.path();
        if (!dir.endsWith('/')) dir += '/';
        const QString name = fi.fileName();
        const qsizetype dot = name.lastIndexOf('.');
        const TFileNameValues v = FileNameValuesOf(path);
        EXPECT_EQ(v.Dir, dir) << path.toStdString();
        EXPECT_EQ(v.Name, dot >= 0 ? name.left(dot) : name) << path.toStdString();
        EXPECT_EQ(v.Ext, dot >= 0 ? name.mid(dot) : QString()) << path.toStdString();
        EXPECT_EQ(FileNameValueOf(path, u"file_name"), v.Name);
        EXPECT_EQ(FileNameValueOf(path, u"TIT2"), QString());
    }
}

TEST_F(RecordPeek, ADamagedRecordHoldingTheFilesValuesIsLeftToItsLines)
{
    // Records are written without the file's values; this one holds two,
    // for a file whose name has nothing before its extension.
    QByteArray record(20, '\0');
    record[12] = char(0x01);   // ID3v2.3
    record[13] = char(0x03);
    record += "\xEF\xBB\xBF" "File_Name=stored,File_Name=second,TIT2=title";
    const QString file = CopyFixtureTo("id3v23.mp3", dir.path() + "/.mp3");
    const auto rebuilt = [&] {
        TMemoryStream s(record);
        auto m = TTagList::CreateFromCache(file, s, 45000.5, QFileInfo(file).size());
        EXPECT_TRUE(m->FromCache);
        return m;
    };
    auto made = rebuilt();
    made->MakeLines();
    auto peeked = rebuilt();
    for (const QStringView name : {u"File_Name", u"TIT2"}) {
        const QStringView names[] = {name};
        QString value[1];
        if (peeked->PeekValues(names, value)) {
            EXPECT_EQ(value[0], made->Values(name.toString())) << name.toUtf8().constData();
        }
    }
}

// The index of a record finds what a walk of its text finds, and stands
// aside where it cannot tell.
TEST(RecordIndex, FindsWhatAWalkFinds)
{
    struct Case {
        QByteArray text;
        bool indexed;
    };
    const Case cases[] = {
        {R"("TIT2=first, title",tit2=second,"COMM=a ""quoted"" word",TPE1=x,NONAME,TALB=,"TCON=Rock")", true},
        {"TIT2=a,\"USLT=line one\r\nline two\",Tcom=c", true},
        {"TIT2=a,\xC3\x84=non-ASCII name,TPE1=b", false},
        {"TIT2=a,\"NA\rME=x\",TPE1=b", false},
        {"TIT2=a,TPE1=b," + QByteArray(70000, 'x'), false},
    };
    const QStringView names[] = {u"TIT2", u"COMM", u"tpe1", u"TCOM", u"USLT", u"TALB", u"TCON", u"TSOA",
                                 u"NONAME", u"", u"A=B", u"\u00C4"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.left(60).toStdString());
        TRecordIndex index;
        ASSERT_EQ(BuildRecordIndex(c.text, index), c.indexed);
        if (!c.indexed) continue;
        // Each name alone and all at once.
        for (size_t k = 0; k <= std::size(names); ++k) {
            const std::span<const QStringView> asked =
                k < std::size(names) ? std::span<const QStringView>(names + k, 1) : std::span<const QStringView>(names);
            std::vector<QString> walked(asked.size()), found(asked.size()), walkedNames(asked.size()),
                foundNames(asked.size());
            quint64 walkedMarks = 0, foundMarks = 0;
            EXPECT_EQ(FindRecordValues(c.text, index, asked, found, foundNames, foundMarks),
                      FindRecordValues(c.text, asked, walked, walkedNames, walkedMarks));
            EXPECT_EQ(found, walked);
            EXPECT_EQ(foundMarks, walkedMarks);
            EXPECT_EQ(foundNames, walkedNames);
        }
    }
    // The values themselves: the first line of a name, quotes undone.
    TRecordIndex index;
    ASSERT_TRUE(BuildRecordIndex(cases[0].text, index));
    const QStringView asked[] = {u"tit2", u"COMM", u"TSOA"};
    QString values[3], lineNames[3];
    quint64 marks = 0;
    EXPECT_EQ(FindRecordValues(cases[0].text, index, asked, values, lineNames, marks), 0b011u);
    EXPECT_EQ(values[0], "first, title");
    EXPECT_EQ(values[1], "a \"quoted\" word");
    EXPECT_TRUE(values[2].isEmpty());
}

// The album keys a sort reads from records with their lines unmade are the
// keys of the made lines.
TEST_F(RecordPeek, ASortGivesTheAlbumKeysOfTheMadeLines)
{
    const QString files[] = {CopyFixtureTo("id3v23.mp3", dir.path() + "/k1.mp3"),
                             CopyFixtureTo("tagged.flac", dir.path() + "/k2.flac"),
                             CopyFixtureTo("tagged.m4a", dir.path() + "/k3.m4a")};
    std::vector<std::unique_ptr<TTagList>> peeked, made;
    QVector<const TTagList*> models;
    for (const QString& f : files) {
        peeked.push_back(Rebuilt(f, true));
        made.push_back(Rebuilt(f, true));
        made.back()->MakeLines();
        models << peeked.back().get();
    }
    QVector<QString> keys;
    SortOrder(models, TSortColumn{FindTagFrameById(QStringLiteral("TIT2")), false}, TSortColumn(), *CurrentOptions(),
              &keys);
    for (size_t i = 0; i < made.size(); ++i) {
        EXPECT_EQ(keys[qsizetype(i)], GetAlbumKey(*made[i], false)) << i;
        EXPECT_FALSE(peeked[i]->LinesMade()) << i;
    }
    EXPECT_NE(keys[0], QStringLiteral("#"));   // the fixtures have an album
}

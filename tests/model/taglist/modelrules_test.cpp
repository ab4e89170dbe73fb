/*
 * Checks model rules that tie frames together. These cover splitting a date from the TDRC form or
 * the TYER/TDAT form, keeping both forms in step when merging, and which frames can be edited for
 * a tag kind and the options. It also checks how file times are parsed and formatted. The
 * fixture's reset clears the model, sets its kind and clears EditFlags before adding lines, so
 * each case starts fresh.
 */
#include "model/dateframes.h"
#include "model/filetimes.h"
#include "model/frames/editability.h"
#include "model/taglist.h"
#include "model/support/modelenv.h"

#include <QTemporaryDir>
#include <QTimeZone>
#include "support/envguard.h"
#include "support/testsupport.h"

#include <ctime>
#include <thread>

namespace {

class ModelRules : public ModelTest {
protected:
    TTagList m;
    void reset(quint16 kind, const QStringList& lines)
    {
        m.Clear();
        m.Kind = kind;
        m.EditFlags = 0;
        for (const auto& l : lines) m.Add(l);
    }
    QString v(const char* key) { return m.Values(key); }
};

// The key must name a frame in the table, since the lookup result is dereferenced as is.
const TTagFrame& frame(const char* key) { return *FindTagFrameById(key); }

} // namespace

TEST_F(ModelRules, DatePartsFromEitherForm)
{
    struct Case { quint16 kind; QStringList lines; bool prefer; const char* y; const char* m; const char* d; const char* dm; const char* hm; };
    // DayMonth is day then month. A month-only TDRC gives day "01" there ("2019-03" gives "0103")
    // but leaves Day empty. HourMinute needs both hours and minutes. Kind 0x0401 reads only TDRC;
    // 0x0301 reads TYER and TDAT, splits a TYER holding a full date, and lets the prefer flag put
    // TDRC first.
    const Case cases[] = {
        {0x0401, {"TDRC=2019-03-25T14:30:10"}, false, "2019", "03", "25", "2503", "1430"},
        {0x0401, {"TDRC=2019-03"}, false, "2019", "03", "", "0103", ""},
        {0x0401, {"TDRC=2019-03-25T14"}, false, "2019", "03", "25", "2503", ""},
        {0x0401, {"TYER=2019"}, false, "", "", "", "", ""},                  // no fall-back to TYER
        {0x0301, {"TYER=2019", "TDAT=0101"}, false, "2019", "01", "01", "0101", ""},
        {0x0301, {"TYER=2019", "TDAT=0001"}, false, "2019", "", "", "0001", ""},
        {0x0301, {"TYER=2019-07-14"}, false, "2019", "07", "14", "1407", ""},
        {0x0301, {"TYER=2019", "TDRC=2020-01-02"}, true, "2020", "01", "02", "0201", ""},
    };
    for (const auto& c : cases) {
        reset(c.kind, c.lines);
        const TDateParts p = ConvertDateFrames(m, c.prefer);
        EXPECT_EQ(p.Year, c.y) << c.lines.join(';').toStdString();
        EXPECT_EQ(p.Month, c.m) << c.lines.join(';').toStdString();
        EXPECT_EQ(p.Day, c.d) << c.lines.join(';').toStdString();
        EXPECT_EQ(p.DayMonth, c.dm) << c.lines.join(';').toStdString();
        EXPECT_EQ(p.HourMinute, c.hm) << c.lines.join(';').toStdString();
    }
    reset(0x0401, {"TDRC=2019-03-25T14:30:10"});
    m.EditFlags = BeingWritten;
    EXPECT_EQ(ConvertDateFrames(m, false).Year, "");   // nothing is writable while being written
}

TEST_F(ModelRules, UpgradesKeepBothFormsInStep)
{
    reset(0x0301, {"TYER=2019", "TDAT=2503", "TIME=1430"});
    // Merging builds TDRC from TYER, TDAT (day then month) and TIME, with seconds "00". A year
    // alone yields no TDAT.
    m.MergeDateFrames(false);
    EXPECT_EQ(v("TDRC"), "2019-03-25T14:30:00");
    reset(0x0301, {"TYER=2019"});
    m.MergeDateFrames(false);
    EXPECT_EQ(v("TDRC"), "2019");
    EXPECT_EQ(m.IndexOfName("TDAT"), -1);
    reset(0x0301, {"TYER=2019-07-14"});
    m.MergeDateFrames(false);
    EXPECT_EQ(v("TYER"), "2019");
    EXPECT_EQ(v("TDAT"), "1407");
    EXPECT_EQ(v("TDRC"), "2019-07-14");
    // On 0x0401 the older frames are derived from TDRC, with day "01" for a month-only date.
    reset(0x0401, {"TDRC=2018-11"});
    m.MergeDateFrames(false);
    EXPECT_EQ(v("TYER"), "2018");
    EXPECT_EQ(v("TDAT"), "0111");
    EXPECT_EQ(v("TDRC"), "2018-11");
    reset(0x0301, {"TDRC=2020-05-06"});   // a cache load derives the parts, TDRC stays
    m.MergeDateFrames(true);
    EXPECT_EQ(v("TYER"), "2020");
    EXPECT_EQ(v("TDRC"), "2020-05-06");

    reset(0x0301, {"TORY=1975"});
    // A four-digit original year gains "-01-01", while a two-digit one yields no TDOR.
    m.ConvertOriginalYear();
    EXPECT_EQ(v("TDOR"), "1975-01-01");
    reset(0x0301, {"TORY=75"});
    m.ConvertOriginalYear();
    EXPECT_EQ(m.IndexOfName("TDOR"), -1);
    reset(0x0401, {"TDOR=1975-06-01"});
    m.ConvertOriginalYear();
    EXPECT_EQ(v("TORY"), "1975");

    reset(0x0401, {"TMCL=guitar=A"});
    // A TMCL entry is copied into both TIPL and IPLS.
    m.ConvertPeopleList("");
    EXPECT_EQ(v("TIPL"), "guitar=A");
    EXPECT_EQ(v("IPLS"), "guitar=A");
}

TEST_F(ModelRules, EditabilityByKindVersionAndOptions)
{
    struct Case { const char* key; quint16 kind; bool expected; };
    const Case cases[] = {
        {"TYER", 0x0401, false}, {"TYER", 0x0301, true}, {"TDEN", 0x0301, false}, {"TDEN", 0x0401, true},
        {"TSSE", 0x0201, false}, {"TOWN", 0x0201, false}, {"TOWN", 0x0301, true}, {"TDRC", 0x0301, true},
        {"TCOM", 2, true}, {"TOWN", 2, false}, {"TXXX;PERFORMER", 4, true}, {"TOWN", 4, false},
        {"TSRC", 8, true}, {"TCOM", 8, false}, {"chpl", 0x0301, false}, {"chpl", 4, true},
        {"APIC", 0x0301, false}, {"File_Name", 2, true}, {"Tag_Size", 0x0301, false},
    };
    for (const auto& c : cases) {
        reset(c.kind, {});
        EXPECT_EQ(IsFrameEditableFor(frame(c.key), &m, false), c.expected) << c.key << " " << c.kind;
    }
    reset(0x0301, {});
    // While BeingWritten is set, frames are editable only when the third argument is true.
    m.EditFlags = BeingWritten;
    EXPECT_FALSE(IsFrameEditableFor(frame("TIT2"), &m, false));
    EXPECT_TRUE(IsFrameEditableFor(frame("TIT2"), &m, true));
    EXPECT_FALSE(IsFrameEditableFor(frame("STAT_MTIME"), nullptr, false));
    // Options are read at call time. EditMTIME makes STAT_MTIME editable, and once MTIMEnochange
    // is set it is not.
    SetOptions([](TOptions& o) { o.EditMTIME = true; });
    EXPECT_TRUE(IsFrameEditableFor(frame("STAT_MTIME"), nullptr, false));
    SetOptions([](TOptions& o) { o.MTIMEnochange = true; });
    EXPECT_FALSE(IsFrameEditableFor(frame("STAT_MTIME"), nullptr, false));
    SetOptions([](TOptions& o) { o.EditCTIME = true; });
    EXPECT_FALSE(IsFrameEditableFor(frame("STAT_CTIME"), nullptr, false));   // cannot be set here
    EXPECT_FALSE(CanEditFrameCell(frame("PCNT"), nullptr));
}

namespace {

// Runs on a thread of its own: the system zone is read once per thread.
void checkStandardTimeInThisZone()
{
    // A zone without summer time could not tell the two offsets apart, so the check stops here.
    ASSERT_TRUE(QTimeZone::systemTimeZone().hasDaylightTime()) << "tzdata is missing";
    QTemporaryDir dir;
    const QString path = dir.filePath("a.mp3");
    WriteAll(path, "x");
    qint64 utc = 0;
    // ParseFileTime reads local text into UTC milliseconds, and setting then reading the
    // modification time must give the same value. Input may use "-" and "T"; output uses "/" and a
    // blank.
    ASSERT_TRUE(ParseFileTime("2020-01-02T03:04:05", utc));
    ASSERT_TRUE(SetFileModificationTime(path, utc));
    qint64 mtime = 0, birth = 0;
    ASSERT_TRUE(ReadFileTimes(path, mtime, birth));
    EXPECT_EQ(mtime, utc);
    EXPECT_EQ(FormatFileTime(mtime), "2020/01/02 03:04:05");
    EXPECT_FALSE(ParseFileTime("not a date", utc));
    // The zone's standard offset (+1 h) is used in summer too, so a value means
    // the same instant in every season and a round trip is exact.
    for (const char* text : {"2021/07/01 12:00:00", "2021/01/15 12:00:00"}) {
        ASSERT_TRUE(ParseFileTime(text, utc)) << text;
        // 12:00 local less the one-hour standard offset is 11:00 UTC, in July as in January.
        EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(utc, Qt::UTC).time(), QTime(11, 0)) << text;
        EXPECT_EQ(FormatFileTime(utc), text);
    }
    // 10:00 UTC in July formats as 11:00, not the summer-time 12:00.
    EXPECT_EQ(FormatFileTime(QDateTime(QDate(2021, 7, 1), QTime(10, 0), Qt::UTC).toMSecsSinceEpoch()),
              "2021/07/01 11:00:00");
}

} // namespace

TEST(FileTimes, StandardTimeBothWaysAndSeparators)
{
    {
        // In UTC the standard and the summer offsets are both zero and could
        // not be told apart: this zone has summer time.
        EnvGuard env({"TZ"});
        // TZ is set and tzset runs before the thread starts, so the new thread reads the Berlin
        // zone. EnvGuard restores TZ when the block ends.
        qputenv("TZ", "Europe/Berlin");
        tzset();
        std::thread(checkStandardTimeInThisZone).join();
    }
    tzset();   // back to the zone the guard restored
}

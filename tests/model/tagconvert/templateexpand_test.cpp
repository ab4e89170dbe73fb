/*
 * Tests expansion of %NAME% templates against a tag model: first FormatNumberField on its own,
 * then ExpandTemplate with the names the fixture loads from the frame table. Each table case
 * resets the model and sets the digit counts or date delimiter before expanding one string. A
 * setting left from an earlier case stays in force unless the next case sets it again.
 */
#include "tagconvertenv.h"
#include "model/tagconvert/templateexpand.h"

namespace {

class TemplateExpand : public TagConvertTest {
protected:
    QString expand(const QString& t) { return ExpandTemplate(t, tags, settings, names); }
};

} // namespace

TEST(FormatNumberField, CutsAtSlashAndPads)
{
    struct Case { const char* value; int digits; const char* expected; };
    const Case cases[] = {
        {"3/12", 0, "3"}, {"3/12", 2, "03"}, {"", 2, "00"}, {"", 0, ""}, {"x", 3, "000"},
        {"-5", 3, "-005"}, {"123", 1, "123"}, {"7", -1, "7"}, {"A/B", -1, "A"},
    };
    // The value is cut at the first '/' and padded with zeros to the digit count. Text that is not
    // a number pads as if empty ("x" with 3 gives "000"), and a minus sign stays in front of the
    // zeros. A count of zero or less, or one shorter than the value, leaves the digits as they
    // are.
    for (const auto& c : cases)
        EXPECT_EQ(FormatNumberField(c.value, c.digits), QString::fromUtf8(c.expected)) << c.value << " " << c.digits;
}

TEST_F(TemplateExpand, PlaceholdersAlternativesAndLiterals)
{
    struct Case { const char* tmpl; QStringList lines; int trackDigits; const char* expected; };
    // '|' lists alternatives, taken in order until one has a value. A name not in the list stays
    // as literal text without its percent signs, and a lone '%' is dropped. A line break inside a
    // value, whether CR LF, LF or CR, becomes one '/', so "a\r\rb" gives two slashes.
    const Case cases[] = {
        {"%TRCK% %TIT2%", {"TRCK=3/12", "TIT2=Song"}, 2, "03 Song"},
        {"%TRCK% %TIT2%", {"TRCK=3/12", "TIT2=Song"}, 0, "3 Song"},
        {"%TRCK% %TIT2%", {"TIT2=Song"}, 2, "00 Song"},
        {"%TRCK% %TIT2%", {"TIT2=Song"}, 0, " Song"},
        {"%TRCK% %TIT2%", {"TRCK=123", "TIT2=Song"}, 1, "123 Song"},
        {"%TRCK% %TIT2%", {"TRCK=1", "TIT2=夜明けの歌"}, 2, "01 夜明けの歌"},
        {"%TPE2|TPE1%", {"TPE1=Solo"}, 0, "Solo"},
        {"%TPE2|TPE1%", {"TPE1=Solo", "TPE2=Band"}, 0, "Band"},
        {"%TPE2|TPE1|TCOM%", {"TCOM=Writer"}, 0, "Writer"},
        {"%File_Name|TIT2%", {"TIT2=Song"}, 0, "File_Name|TIT2"},   // first alternative not four long
        {"%XYZW%", {}, 0, "XYZW"},
        {"100%", {}, 0, "100"},
        {"Vol%TPOS", {"TPOS=2"}, 0, "Vol2"},
        {"%TIT2%TALB%TPE1%", {"TIT2=S", "TALB=A", "TPE1=P"}, 0, "SAP"},
        {"%tit2%", {"TIT2=Song"}, 0, "Song"},
        {"%trck%", {"TRCK=3/12"}, 2, "3/12"},            // only the exact name is formatted
        {"%date%", {"TDRC=2020-07-04"}, 0, ""},          // a key lookup, not the date
        {"%TIT2%\" (live)\"", {"TIT2=Song"}, 0, "Song (live)"},
        {"\"%TIT2%\"", {"TIT2=Song"}, 0, "\"Song\""},
        {"%TIT2%%File_Ext%", {"TIT2=Song"}, 0, "Song.mp3"},
        {"%TIT2%", {"TIT2=Line1\r\nLine2"}, 0, "Line1/Line2"},
        {"%TPE1%", {"TPE1=One\nTwo\rThree"}, 0, "One/Two/Three"},   // multi-value artists
        {"%TIT2%", {"TIT2=a\r\rb"}, 0, "a//b"},
        {"", {"TIT2=Song"}, 0, ""},
    };
    for (const auto& c : cases) {
        reset(c.lines);
        settings.TrackDigits = c.trackDigits;
        EXPECT_EQ(expand(QString::fromUtf8(c.tmpl)), QString::fromUtf8(c.expected)) << c.tmpl;
    }
}

TEST_F(TemplateExpand, DiscDigitsApplyOnlyToDisc)
{
    reset({"TPOS=1/2", "TRCK=4"});
    settings.DiscDigits = 3;
    settings.TrackDigits = 0;
    // "1/2" is cut at the slash to "1" and padded to "001".
    EXPECT_EQ(expand("%TPOS%-%TRCK%"), "001-4");
}

TEST_F(TemplateExpand, DateValues)
{
    // All five names come from TDRC. The delimiter goes between the parts, so an empty one runs
    // them together.
    const QString all = QStringLiteral("[%DATE%][%YYYYMM%][%YYYY%][%MM%][%DD%]");
    struct Case { const char* date; const char* delimiter; const char* expected; };
    // A day of "00" still fills %DD% but is dropped from %DATE%. A year-only date fills DATE and
    // YYYYMM with the year and leaves MM and DD empty.
    const Case cases[] = {
        {"2020-07-04", "-", "[2020-07-04][2020-07][2020][07][04]"},
        {"2020", "-", "[2020][2020][2020][][]"},
        {"2020-07-00", "-", "[2020-07][2020-07][2020][07][00]"},
        {"2020-07-04", "", "[20200704][202007][2020][07][04]"},
        {"2020-07-04", ".", "[2020.07.04][2020.07][2020][07][04]"},
    };
    for (const auto& c : cases) {
        reset({QStringLiteral("TDRC=") + c.date});
        settings.DateDelimiter = c.delimiter;
        EXPECT_EQ(expand(all), c.expected) << c.date << " '" << c.delimiter << "'";
    }
    // A cue sheet of several tracks has no date.
    reset({"TDRC=2020-07-04"});
    settings.DateDelimiter = "-";
    // A TrackCount above one empties every date name even though TDRC is set.
    tags.TrackCount = 3;
    EXPECT_EQ(expand(all), "[][][][][]");
}

TEST_F(TemplateExpand, NamesIgnoreCaseBeyondAscii)
{
    // A custom list replaces the frame table, so only its names expand. The match folds case for
    // non-ASCII letters too: %äöüx% matches the listed ÄÖÜX and reads the key äöüx.
    const TTemplateNames custom({"%ÄÖÜX%"});
    reset({"äöüx=Umlaut"});
    EXPECT_EQ(ExpandTemplate("%äöüx%", tags, settings, custom), "Umlaut");
    EXPECT_EQ(ExpandTemplate("%TIT2%", tags, settings, custom), "TIT2");   // not a name in this list
}

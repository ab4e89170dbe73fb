// The values of the other column commands: the first track cell, genres and
// the script replacements.
#include "model/commands/genreconvert.h"
#include "model/commands/scriptreplace.h"
#include "model/commands/tracknumbers.h"
#include "model/support/modelenv.h"
#include "model/taglist.h"
#include "settings/genreservices.h"
#include "tag/id3/id3genres.h"
#include "tag/id3/id3genretext.h"

// Each row runs the cell text through FirstTrackText with the two switches. With autoDigits the
// number is written as it is, without it padded to two digits ("3" gives "03", "120" stays "120"),
// and withTotal appends "/x" in place of any total the cell had ("12/14" gives "12/x"). A total is
// dropped when withTotal is off ("03/12" gives "3").
TEST(TrackNumbers, TheFirstCellKeepsItsNumberInTheChosenForm)
{
    const struct {
        const char* cell;
        bool autoDigits, withTotal;
        const char* text;
    } rows[] = {
        {"3", true, false, "3"},       {"3", false, false, "03"},     {"3", true, true, "3/x"},
        {"3", false, true, "03/x"},    {"03/12", true, false, "3"},   {"12", false, false, "12"},
        {"12/14", false, true, "12/x"}, {"120", false, false, "120"},
        // No number: the album starts at 1, never at 0.
        {"", true, false, "1"},         {"", false, false, "01"},     {"abc", false, true, "01/x"},
        {"0", true, false, "1"},        {"-2", false, false, "01"},
    };
    // The streamed cell and switches name the failing row.
    for (const auto& r : rows)
        EXPECT_EQ(FirstTrackText(QString::fromUtf8(r.cell), r.autoDigits, r.withTotal), QString::fromUtf8(r.text))
            << r.cell << " " << r.autoDigits << r.withTotal;
}

// The fixture installs genre services from the ID3 genre table before each test and restores
// default-constructed services afterwards, since SetGenreServices sets state that later tests
// would otherwise inherit.
class GenreValues : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        TGenreServices g;
        // The free functions are wrapped in lambdas so they fit the service's callable fields.
        g.ID3_Genres = [](TStringList& list, bool withExtended) { ID3_Genres(list, withExtended); };
        g.GenreToNiceGenre = [](const QString& v) { return GenreToNiceGenre(v); };
        g.NiceGenreToGenre = [](const QString& t) { return NiceGenreToGenre(t); };
        SetGenreServices(g);
    }
    void TearDown() override
    {
        // Services are reset before the base TearDown, the reverse of SetUp.
        SetGenreServices(TGenreServices());
        ModelTest::TearDown();
    }
    // Builds a model whose only set field is Kind, the one input these conversions read from it.
    static std::unique_ptr<TTagList> model(quint16 kind)
    {
        auto m = std::make_unique<TTagList>();
        m->Kind = kind;
        return m;
    }
};

TEST_F(GenreValues, ReferencesBecomeNamesAndNamesNumbersWhereTheFileKeepsNumbers)
{
    const TOptions& o = *CurrentOptions();
    // Names mode turns "(17)" into "Rock" for each kind tried. Numbers mode gives "(17)" only for
    // the mp3 and mp4 models; flac, cue and a null model keep the name.
    const auto mp3 = model(0x0301), flac = model(2), mp4 = model(4), cue = model(8);
    EXPECT_EQ(ConvertGenreValue("(17)", TGenreForm::Names, mp3.get(), o), QStringLiteral("Rock"));
    EXPECT_EQ(ConvertGenreValue("Rock", TGenreForm::Names, mp3.get(), o), QStringLiteral("Rock"));
    EXPECT_EQ(ConvertGenreValue("(17)", TGenreForm::Names, flac.get(), o), QStringLiteral("Rock"));

    EXPECT_EQ(ConvertGenreValue("Rock", TGenreForm::Numbers, mp3.get(), o), QStringLiteral("(17)"));
    EXPECT_EQ(ConvertGenreValue("Rock", TGenreForm::Numbers, mp4.get(), o), QStringLiteral("(17)"));
    EXPECT_EQ(ConvertGenreValue("(17)", TGenreForm::Numbers, mp3.get(), o), QStringLiteral("(17)"));
    EXPECT_EQ(ConvertGenreValue("Rock", TGenreForm::Numbers, flac.get(), o), QStringLiteral("Rock"));
    EXPECT_EQ(ConvertGenreValue("Rock", TGenreForm::Numbers, cue.get(), o), QStringLiteral("Rock"));
    // A two-line value and an unknown name are returned unchanged, even where the file keeps
    // numbers.
    EXPECT_EQ(ConvertGenreValue("Rock\nPop", TGenreForm::Numbers, mp4.get(), o), QStringLiteral("Rock\nPop"));
    EXPECT_EQ(ConvertGenreValue("Rock", TGenreForm::Numbers, nullptr, o), QStringLiteral("Rock"));
    EXPECT_EQ(ConvertGenreValue("No Such Genre", TGenreForm::Numbers, mp3.get(), o), QStringLiteral("No Such Genre"));
}

// The third argument of RunScriptOnCellText is 0, 3 or 5, the positions of the "[first]",
// "[second]" and "[empty]" headers in lines.
TEST_F(GenreValues, ScriptSectionsReplaceWithLineFeedsAndWriteCrLf)
{
    TStringList lines;
    for (const char* l : {"[first]", "#rfRegular", "^x\tY", "[second]", "a\ta", "[empty]", "// nothing"})
        lines.Add(QString::fromUtf8(l));
    QString text = QStringLiteral("x1\r\nx2\nz");
    // Both "x" at a line start become "Y" but the "x" inside no line is touched, and the bare LF
    // after "x2" comes back as CRLF.
    ASSERT_TRUE(RunScriptOnCellText(text, lines, 0));
    EXPECT_EQ(text, QStringLiteral("Y1\r\nY2\r\nz"));

    // A rule replacing text by itself counts as replaced (the store then finds no change).
    text = QStringLiteral("abc");
    // The "[second]" rule "a\ta" matches "abc", so the call reports true although the text is the
    // same.
    EXPECT_TRUE(RunScriptOnCellText(text, lines, 3));
    EXPECT_EQ(text, QStringLiteral("abc"));

    text = QStringLiteral("q\nr");
    // Neither line of "q\nr" starts with "x", so nothing is replaced and the text stays as it was.
    EXPECT_FALSE(RunScriptOnCellText(text, lines, 0));   // no match
    EXPECT_FALSE(RunScriptOnCellText(text, lines, 5));   // no rule
    EXPECT_EQ(text, QStringLiteral("q\nr"));
}

/*
 * Checks the lookup tables behind ID3 terms: frame identifier strings, genre numbers and names,
 * ISO 639-2 language codes, the two term-finder singletons, genre text conversion and picture MIME
 * types. Each test calls free functions or singleton instances directly, with no stream or file,
 * and compares the results with fixed expectations. The cases include how each lookup answers
 * wrong-case, unknown or over-long input.
 */
#include "platform/stringlist.h"
#include "tag/id3/id3error.h"
#include "tag/id3/id3genres.h"
#include "tag/id3/id3genretext.h"
#include "tag/id3/id3termfinder.h"
#include "tag/id3/id3types.h"
#include "tag/id3/id3v1.h"
#include "tag/id3/iso639.h"

#include <gtest/gtest.h>

TEST(ID3Terms, FrameIdentifiers)
{
    EXPECT_EQ(ID3_StringToFrameID(""), fiPaddingFrame);
    EXPECT_EQ(ID3_StringToFrameID(QByteArray(4, '\0')), fiPaddingFrame);
    // Lower-case and five-character ids count as errors, while a well-formed but unlisted id
    // counts as unknown; the three- and four-character title ids both map to fiTitle.
    EXPECT_EQ(ID3_StringToFrameID("tit2"), fiErrorFrame);
    EXPECT_EQ(ID3_StringToFrameID("TIT22"), fiErrorFrame);
    EXPECT_EQ(ID3_StringToFrameID("XYZ9"), fiUnknownFrame);
    EXPECT_EQ(ID3_StringToFrameID("TT2"), fiTitle);
    EXPECT_EQ(ID3_StringToFrameID("TIT2"), fiTitle);
    // An empty array means the kind has no id of the requested size; size 5 throws instead.
    EXPECT_EQ(ID3_FrameIDToString(fiAudioSeekPoint, 3), QByteArray());
    EXPECT_EQ(ID3_FrameIDToString(fiMetaCrypto, 4), QByteArray());
    EXPECT_EQ(ID3_FrameIDToString(fiMVNM, 4), QByteArray("MVNM"));
    EXPECT_THROW(ID3_FrameIDToString(fiTitle, 5), EJVCLException);
    // Every listed identifier maps back to its kind.
    for (int i = fiAudioCrypto; i < ID3FrameIDCount; ++i) {
        for (int size : {3, 4}) {
            const QByteArray id = ID3_FrameIDToString(TVkID3FrameID(i), size);
            if (!id.isEmpty()) {
                EXPECT_EQ(ID3_StringToFrameID(id), i) << id.constData();
            }
        }
    }
}

TEST(ID3Terms, Genres)
{
    // With true, an unmatched name gives 255; with false, it gives 12. "Hard Rock Remix" still
    // resolves to 79, the Hard Rock entry.
    EXPECT_EQ(ID3_LongGenreToID("Hard Rock Remix", true), 79);
    EXPECT_EQ(ID3_LongGenreToID("Rock & Roll", true), 78);
    EXPECT_EQ(ID3_LongGenreToID("Rocky", true), 255);
    EXPECT_EQ(ID3_LongGenreToID("Rocky", false), 12);
    EXPECT_EQ(ID3_LongGenreToID("Psychadelic Rock", true), 67);
    EXPECT_EQ(ID3_LongGenreToID("Folk", false), 12);   // 80 is in the extension only
    // ID3_GenreToID ignores case, accepts the partial name "psychadelic" and reaches extension
    // entries such as Folk (80); an unknown name gives 255.
    EXPECT_EQ(ID3_GenreToID("psychadelic"), 67);
    EXPECT_EQ(ID3_GenreToID("Folk"), 80);
    EXPECT_EQ(ID3_GenreToID("nothing"), 255);
    // An id past the list gives an empty string, and so does an extension id when extensions are
    // off.
    EXPECT_EQ(ID3_IDToGenre(148, true), QString());
    EXPECT_EQ(ID3_IDToGenre(80, false), QString());
    EXPECT_EQ(ID3_IDToGenre(147, true), QString("SynthPop"));
    TStringList l;
    // The list starts with an empty row whose object is 255; it has 149 rows with extensions and
    // 80 without.
    ID3_Genres(l, true);
    EXPECT_EQ(l.Count(), 149);
    EXPECT_EQ(l[0], QString());
    EXPECT_EQ(l.ObjectInt(0), 255);
    EXPECT_EQ(l[1], QString("A capella"));
    ID3_Genres(l, false);
    EXPECT_EQ(l.Count(), 80);
}

TEST(ID3Terms, Languages)
{
    EXPECT_EQ(ISO_639_2Count, 475);
    TStringList names;
    ISO_639_2Names(names);
    EXPECT_EQ(names.Count(), 453);   // both codes of 22 languages share one name
    EXPECT_EQ(names[0], QString("Abkhazian"));
    struct Case { const char* code; int row; const char* name; };
    const Case rows[] = {
        {"aar", 0, "Afar"},
        {"afa", 5, "Afro-Asiatic (Other)"},
        {"AFA", 5, "Afro-Asiatic (Other)"},
        {"qtz", -1, "Reserved for local user; qaa"},
        {"scc", -1, "Serbian"},
        {"scr", -1, "Croatian"},
        {"mol", -1, "Moldavian"},
        {"nai", -1, "North American Indian (Other)"},
        {"jpn", -1, "Japanese"},
        {"ady", -1, ""},   // added to the code list later
        {"qaa", -1, ""},
        {"en", -1, ""},
    };
    // A row of -1 skips the index check, and an empty name marks a code the table does not know,
    // so ISO_639_2IsCode must then be false; "AFA" shows that code lookup ignores case.
    for (const Case& c : rows) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(ISO_639_2CodeToName(c.code), QString::fromUtf8(c.name));
        EXPECT_EQ(ISO_639_2IsCode(c.code), *c.name != 0);
        if (c.row >= 0) {
            EXPECT_EQ(ISO_639_2CodeToIndex(c.code), c.row);
        }
    }
    // A name gives the code of its first row.
    const struct { const char* name; const char* code; } byName[] = {
        {"Albanian", "alb"}, {"albanian", "alb"}, {"Serbian", "scc"}, {"Chinese", "chi"},
        {"Afro-Asiatic (Other)", "afa"}, {"Klingon", ""},
    };
    // Name lookup ignores case, returns the code of the first row when two codes share a name, and
    // returns an empty array for an unknown name.
    for (const auto& c : byName) EXPECT_EQ(ISO_639_2NameToCode(c.name), QByteArray(c.code)) << c.name;
    EXPECT_EQ(ISO_639_2NameToIndex("Albanian"), ISO_639_2CodeToIndex("alb"));
    EXPECT_EQ(ISO_639_2NameToIndex("nothing"), -1);
}

TEST(ID3Terms, TheID3v1TermFinderKnowsTheOlderFrameIdentifiers)
{
    // The full finder knows TCMP, but the ID3v1-era finder does not; that older finder still
    // resolves short ids, rejects lower-case ids and looks up genres and language indexes.
    const TVkID3TermFinder& all = TVkID3TermFinder::Instance();
    const TJvID3TermFinder& v1 = TJvID3TermFinder::Instance();
    EXPECT_EQ(all.ID3LongTextToFrameID("TCMP"), fiTCMP);
    EXPECT_EQ(v1.ID3LongTextToFrameID("TCMP"), fiUnknownFrame);
    EXPECT_EQ(v1.ID3ShortTextToFrameID("CDM"), fiMetaCompression);
    EXPECT_EQ(v1.ID3LongTextToFrameID("tit2"), fiErrorFrame);
    EXPECT_EQ(v1.ID3GenreToID("Psychadelic", true), 67);
    EXPECT_EQ(v1.ISO_639_2CodeToIndex("afa"), 5);
    TJvID3v1 tag;
    // SetGenreAsString matches without regard to case, stores 79 and reads back the table's own
    // spelling; an unknown name stores 255.
    tag.SetGenreAsString("hard rock");
    EXPECT_EQ(tag.Genre, 79);
    EXPECT_EQ(tag.GenreAsString(), QString("Hard Rock"));
    tag.SetGenreAsString("no such genre");
    EXPECT_EQ(tag.Genre, 255);
}

TEST(ID3Terms, GenreTextBothWays)
{
    // A number in parentheses becomes its genre name, and text after it that repeats the name is
    // dropped; other text, or RX as Remix, goes on a new line. A doubled opening parenthesis
    // stands for a literal one, and an out-of-range or non-numeric reference is kept as written.
    const struct { const char* stored; const char* nice; } toNice[] = {
        {"(17)", "Rock"}, {"(17)Rock", "Rock"}, {"(17) Rock", "Rock"}, {"(79)(RX)", "Hard Rock\r\nRemix"},
        {"(4)Euro Disco", "Disco\r\nEuro Disco"}, {"((Live)", "(Live)"}, {"(300)", "(300)"}, {"Rock", "Rock"},
        {"(1a)", "(1a)"}, {"", ""},
    };
    for (const auto& c : toNice) EXPECT_EQ(GenreToNiceGenre(c.stored), QString(c.nice)) << c.stored;
    // In the other direction, genre names at the start become numeric references, Remix becomes
    // (RX), each line becomes a consecutive reference and any remaining text follows. "Rocky" only
    // begins with a genre name and stays as text, and a leading parenthesis is doubled.
    const struct { const char* nice; const char* stored; } toStored[] = {
        {"Rock", "(17)"}, {"Hard Rock Remix", "(79)(RX)"}, {"Rock\r\nPop", "(17)(13)"},
        {"Rock my way", "(17)my way"}, {"Rocky", "Rocky"}, {"(Live)", "((Live)"}, {"", ""},
    };
    for (const auto& c : toStored) EXPECT_EQ(NiceGenreToGenre(c.nice), QString(c.stored)) << c.nice;
}

TEST(ID3Terms, MimeTypes)
{
    // MIMETypeToExt ignores case and maps both "jpg" and "jpeg" to .jpg; ExtToMIMEType keeps the
    // extension's case, names bmp "image/bitmap" and gives a bare "image/" for an empty extension.
    EXPECT_EQ(MIMETypeToExt("image/PNG"), QString(".png"));
    EXPECT_EQ(MIMETypeToExt("JPG"), QString(".jpg"));
    EXPECT_EQ(MIMETypeToExt("image/jpeg"), QString(".jpg"));
    EXPECT_EQ(ExtToMIMEType(".PNG"), QString("image/PNG"));
    EXPECT_EQ(ExtToMIMEType(".tif"), QString("image/tif"));
    EXPECT_EQ(ExtToMIMEType(".bmp"), QString("image/bitmap"));
    EXPECT_EQ(ExtToMIMEType(""), QString("image/"));
}

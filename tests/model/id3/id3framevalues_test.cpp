// Frame value texts of every ID3v2 frame class and of the MP3 pseudo frames,
// and the writing of one model value into the frames of a tag.
#include "id3modelenv.h"
#include "model/frames/frametable.h"
#include "model/frames/id3framevalues.h"
#include "tag/id3/id3binaryframes.h"
#include "tag/id3/id3contentframes.h"
#include "tag/id3/id3counterframes.h"
#include "tag/id3/id3framefind.h"
#include "tag/id3/id3textframes.h"
#include "tag/id3/id3urlframes.h"
#include "tag/id3/id3v1.h"

#include <QFileInfo>

namespace {

// Expected multi-value texts are built by joining items with D, e.g. "A" + D + "B" for a two-item
// list.
const QString D = QString(QChar(0x23CE));   // the default multi-value delimiter

// The helpers route every lookup through the frame table, so a key such as "TXXX;PERFORMER" picks
// both the frame kind and its description.
class ID3FrameValues : public ID3ModelTest {
protected:
    // Looks up the frame definition for key in the frame table; EXPECT_NE records an unknown key
    // as a failure and names it.
    static const TTagFrame& Def(const QString& key)
    {
        const TTagFrame* f = FindTagFrameById(key);
        EXPECT_NE(f, nullptr) << key.toStdString();
        return *f;
    }
    // Reads the model text of frame f under the definition for key from the open tag C.
    // restoreAcDc is passed straight through, and the first test shows it decides whether "AC/DC"
    // stays whole.
    QString Text(const QString& key, TVkID3Frame* f, bool restoreAcDc = true)
    {
        return GetID3v2FrameValueText(Def(key), *C, f, restoreAcDc);
    }
    // Writes value into tag C under the definition for key. Returns the frame that was written, or
    // nullptr when no frame is written or kept.
    TVkID3Frame* Set(const QString& key, const QString& value) { return SetID3v2FrameText(Def(key), *C, value); }
    template <class T>
    QVector<T*> All(TVkID3FrameID id)
    {
        // Collects the frames of id in tag C as T. Tests index the result by position, so its
        // order is the order of the frames in the tag.
        return FramesOf<T>(C.get(), id);
    }
};

} // namespace

TEST_F(ID3FrameValues, OlderListFramesJoinTheirItemsWithTheDelimiter)
{
    // An ID3v2.3 tag stores a list in one string with separators, so reading must split it.
    OpenEmpty(ive2_3);
    auto* acdc = Add<TVkID3SimpleListFrame>(fiLeadArtist);
    acdc->SetText("AC/DC");
    // With restoreAcDc true, "AC/DC" is kept as one item; with false it is split at the slash into
    // two items joined by D.
    EXPECT_EQ(Text("TPE1", acdc, true), "AC/DC");
    EXPECT_EQ(Text("TPE1", acdc, false), "AC" + D + "DC");
    auto* spaced = Add<TVkID3SimpleListFrame>(fiComposer);
    spaced->SetText("A / B");   // as players write it, blanks around the slash
    // The blanks around the slash are trimmed, so "A / B" gives the items "A" and "B".
    EXPECT_EQ(Text("TCOM", spaced), "A" + D + "B");
    auto* genres = Add<TVkID3SimpleListFrame>(fiContentType);
    genres->SetText("Rock;Pop");
    // Genre lists are also split at a semicolon.
    EXPECT_EQ(Text("TCON", genres), "Rock" + D + "Pop");
    auto* year = Add<TVkID3NumberFrame>(fiYear);
    year->SetValue(2019);
    EXPECT_EQ(Text("TYER", year), "2019");
}

TEST_F(ID3FrameValues, EveryFrameClassGivesItsValue)
{
    OpenEmpty(ive2_4);
    auto* title = Add<TVkID3TextFrame>(fiTitle);
    title->SetText("Take 0");
    EXPECT_EQ(Text("TIT2", title), "Take 0");
    // In v2.4 a NUL inside a text frame separates values, and it is read back as D.
    title->SetText(QString("A") + QChar(0) + "B");
    EXPECT_EQ(Text("TIT2", title), "A" + D + "B");
    auto* artists = Add<TVkID3SimpleListFrame>(fiLeadArtist);
    artists->SetList({"A", "B"});
    EXPECT_EQ(Text("TPE1", artists), "A" + D + "B");
    auto* people = Add<TVkID3DoubleListFrame>(fiInvolvedPeople2);
    TStringList pairs;
    pairs.Add("producer=X");
    pairs.Add("engineer=Y");
    people->SetList(pairs);
    // Involved-people pairs are joined by CR LF, one "role=name" per line, not by D.
    EXPECT_EQ(Text("TIPL", people), "producer=X\r\nengineer=Y");
    auto* popm = Add<TVkID3PopularimeterFrame>(fiPopularimeter);
    popm->SetRating(196);
    popm->SetCounter(7);
    // Only the rating is given; the play counter of 7 is not part of the text.
    EXPECT_EQ(Text("POPM", popm), "196");
    auto* counter = Add<TVkID3PlayCounterFrame>(fiPlayCounter);
    counter->SetCounter(12);
    EXPECT_EQ(Text("PCNT", counter), "12");
    auto* stamp = Add<TVkID3TimestampFrame>(fiRecordingTime);
    stamp->SetText("2020-01-02T12:34");
    EXPECT_EQ(Text("TDRC", stamp), "2020-01-02T12:34");
    auto* comment = Add<TVkID3ContentFrame>(fiComment);
    comment->SetLanguage("eng");
    comment->SetDescription("d");
    comment->SetText("x");
    EXPECT_EQ(Text("COMM", comment), "x");
    auto* url = Add<TVkID3URLFrame>(fiWWWArtist);
    url->SetURL("http://a.example/");
    EXPECT_EQ(Text("WOAR", url), "http://a.example/");
    auto* userUrl = Add<TVkID3URLUserFrame>(fiWWWUser);
    userUrl->SetDescription("shop");
    userUrl->SetURL("http://b.example/");
    EXPECT_EQ(Text("WXXX", userUrl), "http://b.example/");
    auto* user = Add<TVkID3UserFrame>(fiUserText);
    user->SetDescription("PERFORMER");
    user->SetValue("P");
    EXPECT_EQ(Text("TXXX;PERFORMER", user), "P");
    auto* picture = Add<TVkID3PictureFrame>(fiPicture);
    picture->SetMIMEType("image/png");
    picture->SetData(QByteArray(1234, 'x'));
    // A picture shows its MIME type and its data size with a thousands separator, so 1234 bytes
    // gives "1,234 bytes".
    EXPECT_EQ(Text("APIC", picture), "(image/png) 1,234 bytes");
    // With a null frame, an ordinary definition gives empty text.
    EXPECT_EQ(Text("TIT2", nullptr), "");
}

TEST_F(ID3FrameValues, PseudoFramesDescribeTheFileAsMutagenSeesIt)
{
    for (const char* fixture : {"id3v23.mp3", "id3v24_v1.mp3"}) {
        SCOPED_TRACE(fixture);
        const QString path = Copy(fixture);
        // The script prints sample rate, channels, MPEG version and layer separated by blanks,
        // which gives the four fields checked below.
        const ProcessResult info = RunPython(
            "import sys\nfrom mutagen.mp3 import MP3\ni = MP3(sys.argv[1]).info\n"
            "print(i.sample_rate, i.channels, i.version, i.layer)",
            {path});
        const QStringList mp3 = QString::fromLatin1(info.out).split(' ');
        ASSERT_EQ(mp3.size(), 4);
        TVkTagID3v2 c;
        c.SetFileName(path);
        c.Open();
        // Pseudo frames are computed from the tag and the file, so no frame is passed.
        auto text = [&](const char* key) { return GetID3v2FrameValueText(*FindTagFrameById(key), c, nullptr, true); };
        const bool v24 = QString(fixture).contains("v24");
        // Tag_Style names the ID3v2 version and adds ";v1" when the file also holds an ID3v1 tag.
        EXPECT_EQ(text("Tag_Style"), v24 ? "ID3v2.4;v1" : "ID3v2.3");
        EXPECT_EQ(text("ID3v2_Encoding"), v24 ? "UTF-8" : "UTF-16");   // the v2.4 title is UTF-8
        EXPECT_EQ(text("ID3v2_Unsync"), "");
        EXPECT_EQ(text("File_Size"), QString::number(QFileInfo(path).size()));
        const QByteArray head = ReadAll(path).left(10);
        // The ID3v2 header stores the tag size in bytes 6 to 9 as a syncsafe integer of 7 bits per
        // byte; bytes 0,0,2,1 give 2*128+1 = 257.
        const int tagSize = (head[6] << 21) | (head[7] << 14) | (head[8] << 7) | head[9];
        EXPECT_EQ(text("Tag_Size"), QString::number(tagSize));
        EXPECT_EQ(text("SamplingRate"), mp3[0] + "Hz");
        // mutagen reports 1 channel for mono; any other count is expected to read as "stereo".
        EXPECT_EQ(text("ChannelMode"), mp3[1] == "1" ? "mono" : "stereo");
        // mutagen prints the version as a float such as "1.0", so only its first character is
        // kept; "2.5" is kept whole.
        const QString version = mp3[2] == "2.5" ? "2.5" : mp3[2].left(1);
        // trimmed drops the line break that print writes after the layer.
        EXPECT_EQ(text("Codec_Info"), "MPEG Ver." + version + " Layer" + mp3[3].trimmed());
        EXPECT_FALSE(text("Bitrate").isEmpty());
        // The fixtures play for about one second, shown as m:ss.
        EXPECT_EQ(text("File_Sec"), "0:01");
        EXPECT_EQ(text("File_Name"), "");   // filled from elsewhere
        c.Close();
    }
}

TEST_F(ID3FrameValues, PlayTimeTexts)
{
    const std::pair<qint64, const char*> cases[] = {
        {59, "0:59"}, {3599, "59:59"}, {3600, "1:00:00"}, {3725, "1:02:05"}, {90000, "25:00:00"}};
    for (const auto& [seconds, text] : cases) EXPECT_EQ(ID3PlayTimeText(seconds), text) << seconds;
}

TEST_F(ID3FrameValues, EncodingIsTheFirstEditableTextFrameThatIsNotUtf16)
{
    // Opens a fresh v2.4 tag, adds text frames "x" in the given order with the given encodings,
    // and reads the ID3v2_Encoding pseudo frame.
    auto encodingOf = [&](std::initializer_list<std::pair<TVkID3FrameID, TVkID3Encoding>> frames) {
        OpenEmpty(ive2_4);
        for (const auto& [id, encoding] : frames) {
            auto* f = Add<TVkID3TextFrame>(id);
            f->SetText("x");
            f->SetEncoding(encoding);
        }
        return Text("ID3v2_Encoding", nullptr);
    };
    // When every frame is UTF-16, the result is UTF-16.
    EXPECT_EQ(encodingOf({{fiTitle, ienUTF_16}, {fiAlbum, ienUTF_16}}), "UTF-16");
    // The first frame, ISO-8859-1, decides the result, so the UTF-16 title after it does not
    // count.
    EXPECT_EQ(encodingOf({{fiAlbum, ienISO_8859_1}, {fiTitle, ienUTF_16}}), kID3AutoEncodingText);
    // A track-number frame does not decide. With no deciding frame, the result falls back to
    // UTF-16.
    EXPECT_EQ(encodingOf({{fiTrackNum, ienISO_8859_1}}), "UTF-16");
    // The track number is skipped, so the title's UTF-16BE decides.
    EXPECT_EQ(encodingOf({{fiTrackNum, ienISO_8859_1}, {fiTitle, ienUTF_16BE}}), "UTF-16BE");
    // Encoder settings cannot be edited, so they do not decide.
    EXPECT_EQ(encodingOf({{fiEncoderSettings, ienISO_8859_1}, {fiTitle, ienUTF_8}}), "UTF-8");
}

TEST_F(ID3FrameValues, StreamValuesAreEmptyWithoutAValidMpegFrame)
{
    const QString path = Dir.filePath("noaudio.mp3");
    // 4096 zero bytes hold no MPEG frame header. mutagen then adds an ID3v2.3 tag holding only a
    // title, as Tag_Style confirms below.
    WriteAll(path, QByteArray(4096, '\0'));
    MutagenWrite(path, "t.add(TIT2(encoding=1, text=['x']))", 3);
    TVkTagID3v2 c;
    c.SetFileName(path);
    c.Open();
    // Values taken from the audio stream come out empty without a valid frame, while values taken
    // from the tag are still read.
    for (const char* key : {"Codec_Info", "Bitrate", "FrameCount"})
        EXPECT_EQ(GetID3v2FrameValueText(*FindTagFrameById(key), c, nullptr, true), "") << key;
    EXPECT_EQ(GetID3v2FrameValueText(*FindTagFrameById("Tag_Style"), c, nullptr, true), "ID3v2.3");
    c.Close();
}

// ---- writing one value ----

TEST_F(ID3FrameValues, ReadOnlyDefinitionsAndEmptyValues)
{
    OpenEmpty(ive2_3);
    // Picture, play counter and the file-name pseudo frame refuse values, and no frame is added
    // for them.
    EXPECT_EQ(Set("APIC", "x"), nullptr);
    EXPECT_EQ(Set("PCNT", "5"), nullptr);
    EXPECT_EQ(Set("File_Name", "song"), nullptr);
    EXPECT_EQ(C->GetFrameCount(), 0);
    TVkID3Frame* title = Set("TIT2", "T");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(Set("TIT2", ""), title);   // taken out and handed back
    // The empty write has removed the title, so the tag holds no frames again.
    EXPECT_EQ(C->GetFrameCount(), 0);
    // There is now nothing to remove, so an empty write returns nullptr.
    EXPECT_EQ(Set("TIT2", ""), nullptr);
}

TEST_F(ID3FrameValues, UserFramesAreFoundByDescriptionIgnoringCase)
{
    OpenEmpty(ive2_3);
    auto* gain = Add<TVkID3UserFrame>(fiUserText);
    gain->SetDescription("REPLAYGAIN_TRACK_GAIN");
    gain->SetValue("-1 dB");
    // The lowercase key finds the uppercase description. The frame's value is overwritten in place
    // and no frame is added.
    EXPECT_EQ(Set("TXXX;replaygain_track_gain", "-3 dB"), gain);
    EXPECT_EQ(gain->Value(), "-3 dB");
    // No frame has the description PERFORMER, so a TXXX frame is added with the description taken
    // from the key.
    auto* added = dynamic_cast<TVkID3UserFrame*>(Set("TXXX;PERFORMER", "P"));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->Description(), "PERFORMER");
    EXPECT_EQ(All<TVkID3UserFrame>(fiUserText).size(), 2);
}

TEST_F(ID3FrameValues, CommentTargetFollowsTheLanguageOptions)
{
    struct Case {
        // read and write go into COMMlangR and COMMlangW. For example, read 1 with write 1 reuses
        // the deu frame but rewrites its language to eng, while write 2 adds an eng frame.
        int read, write;
        int target;            // 0 the jpn frame, 1 the deu frame, 2 a new frame
        const char* language;  // of the frame written
    } cases[] = {{1, 0, 1, "deu"}, {1, 1, 1, "eng"}, {1, 2, 2, "eng"}, {0, 0, 0, "jpn"}, {2, 0, 2, "eng"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "read " << k.read << " write " << k.write);
        SetOptions([&](TOptions& o) {
            o.COMMlangSt = "eng";
            o.COMMlangR = k.read;
            o.COMMlangW = k.write;
        });
        OpenEmpty(ive2_3);
        auto* note = AddContent(fiComment, "eng", "note", "n");   // has a description: never the target
        // Neither frame has a description, and both are in a language other than the standard eng.
        auto* jpn = AddContent(fiComment, "jpn", "", "x");
        auto* deu = AddContent(fiComment, "deu", "", "y");
        auto* written = dynamic_cast<TVkID3ContentFrame*>(Set("COMM", "new"));
        ASSERT_NE(written, nullptr);
        // Target 2 has no existing frame, so the check only requires a frame distinct from all
        // three.
        TVkID3ContentFrame* expected = k.target == 0 ? jpn : k.target == 1 ? deu : nullptr;
        if (expected) EXPECT_EQ(written, expected);
        else EXPECT_TRUE(written != jpn && written != deu && written != note);
        EXPECT_EQ(written->Text(), "new");
        EXPECT_EQ(written->Language(), k.language);
        EXPECT_EQ(note->Text(), "n");
        // A new frame makes four comment frames; reusing an existing frame leaves three.
        EXPECT_EQ(All<TVkID3ContentFrame>(fiComment).size(), k.target == 2 ? 4 : 3);
    }
    // An empty value with "new frame" and no frame in the language removes nothing.
    SetOptions([](TOptions& o) { o.COMMlangW = 2; });
    OpenEmpty(ive2_3);
    Add<TVkID3ContentFrame>(fiComment)->SetLanguage("jpn");
    // The only comment frame is in jpn and the write option adds frames, so the empty value finds
    // no frame to clear.
    EXPECT_EQ(Set("COMM", ""), nullptr);
    EXPECT_EQ(C->GetFrameCount(), 1);
}

TEST_F(ID3FrameValues, AValueThatDiffersOnlyInItsLineBreaksLeavesTheFramesText)
{
    // Values read back from the tag cache hold CR LF where the file may hold LF.
    OpenEmpty(ive2_3);
    // The stored frames hold LF or a lone CR, while every written value below uses CR LF.
    auto* lyrics = AddContent(fiUnsyncedLyrics, "eng", "", "one\ntwo");
    auto* user = Add<TVkID3UserFrame>(fiUserText);
    user->SetDescription("LYRICS");
    user->SetValue("one\rtwo");
    auto* subtitle = Add<TVkID3TextFrame>(fiSubTitle);
    subtitle->SetText("one\ntwo");
    // These definitions are built directly for TIT3 and for TXXX with the description LYRICS,
    // instead of being looked up by key.
    const TTagFrame subtitleDef("TIT3", "", "", "", "", true);
    const TTagFrame userDef("TXXX", "LYRICS", "", "", "", true);
    // Only the line breaks differ, so the frame is returned but its stored text is left alone. The
    // next three checks confirm this for all three frame kinds.
    EXPECT_EQ(Set("USLT", "one\r\ntwo"), lyrics);
    SetID3v2FrameText(userDef, *C, "one\r\ntwo");
    SetID3v2FrameText(subtitleDef, *C, "one\r\ntwo");
    EXPECT_EQ(lyrics->Text(), "one\ntwo");
    EXPECT_EQ(user->Value(), "one\rtwo");
    EXPECT_EQ(subtitle->GetText(), "one\ntwo");
    // A change of the words is written as the model holds it.
    Set("USLT", "one\r\nthree");
    // Once the words change, the CR LF text replaces the stored text unchanged.
    EXPECT_EQ(lyrics->Text(), "one\r\nthree");
    Set("USLT", "one three");
    EXPECT_EQ(lyrics->Text(), "one three");
}

TEST_F(ID3FrameValues, RatingFramesFollowTheWritingOption)
{
    // Reading follows the Windows Media Player owner named below; the writing option POPM_W is
    // varied per block.
    SetOptions([](TOptions& o) { o.POPM_R = poWindowsMediaPlayer; });
    const QByteArray owner = "Windows Media Player 9 Series";
    // Opens an empty v2.3 tag with one popularimeter per listed owner, in list order, each rated
    // 1.
    auto withOwners = [&](std::initializer_list<const char*> owners) {
        OpenEmpty(ive2_3);
        for (const char* o : owners) {
            auto* f = Add<TVkID3PopularimeterFrame>(fiPopularimeter);
            f->SetEMailAddress(o);
            f->SetRating(1);
        }
    };
    // 2: the other owners' frames go, the last frame of the chosen owner is rated.
    SetOptions([](TOptions& o) { o.POPM_W = 2; });
    withOwners({"a@x", owner.constData(), "b@x", owner.constData()});
    TVkID3Frame* rated = Set("POPM", "128");
    auto left = All<TVkID3PopularimeterFrame>(fiPopularimeter);
    // The a@x and b@x frames are gone, and both owner frames remain.
    ASSERT_EQ(left.size(), 2);
    // The second of the two owner frames is the one written.
    EXPECT_EQ(rated, left[1]);
    EXPECT_EQ(left[0]->Rating(), 1);
    EXPECT_EQ(left[1]->Rating(), 128);
    // 3: every frame gets the value (low 8 bits), the owner's frame is added once.
    SetOptions([](TOptions& o) { o.POPM_W = 3; });
    withOwners({"a@x", "b@x"});
    Set("POPM", "300");
    auto all = All<TVkID3PopularimeterFrame>(fiPopularimeter);
    ASSERT_EQ(all.size(), 3);
    // 300 keeps its low 8 bits: 300 - 256 = 44. The two existing frames and the added owner frame
    // all get 44.
    for (auto* f : all) EXPECT_EQ(f->Rating(), 44);
    // The owner's frame was missing, so it is appended after the existing frames.
    EXPECT_EQ(all[2]->EMailAddress(), owner);
    Set("POPM", "10");
    // The second write finds the owner's frame, so no fourth frame is added.
    EXPECT_EQ(All<TVkID3PopularimeterFrame>(fiPopularimeter).size(), 3);
    // 1: only the owner's frame, created when missing.
    SetOptions([](TOptions& o) { o.POPM_W = 1; });
    withOwners({"a@x"});
    Set("POPM", "x");   // not a number: 0
    all = All<TVkID3PopularimeterFrame>(fiPopularimeter);
    ASSERT_EQ(all.size(), 2);
    // The a@x frame is left alone; only the appended owner frame receives the value.
    EXPECT_EQ(all[0]->Rating(), 1);
    EXPECT_EQ(all[1]->Rating(), 0);
}

TEST_F(ID3FrameValues, UrlValuesGiveOneFrameForEachUrlOfArtistAndCommercialLinks)
{
    OpenEmpty(ive2_3);
    // The trailing empty line is ignored and the repeated URL is dropped, so three URLs give two
    // frames in first-seen order.
    Set("WOAR", "http://1/\r\nhttp://2/\r\nhttp://1/\r\n");
    auto woar = All<TVkID3URLFrame>(fiWWWArtist);
    ASSERT_EQ(woar.size(), 2);
    EXPECT_EQ(woar[0]->URL(), "http://1/");
    EXPECT_EQ(woar[1]->URL(), "http://2/");
    Set("WPUB", "http://p1/\r\nhttp://p2/");
    auto wpub = All<TVkID3URLFrame>(fiWWWPublisher);
    // The publisher link takes only the first URL.
    ASSERT_EQ(wpub.size(), 1);
    EXPECT_EQ(wpub[0]->URL(), "http://p1/");
    Set("WCOM", "http://c1/\r\nhttp://c2/");
    EXPECT_EQ(All<TVkID3URLFrame>(fiWWWCommercialInfo).size(), 2);
    // An empty value removes every WCOM frame and returns nullptr.
    EXPECT_EQ(Set("WCOM", ""), nullptr);
    EXPECT_EQ(All<TVkID3URLFrame>(fiWWWCommercialInfo).size(), 0);
}

TEST_F(ID3FrameValues, NumbersDatesAndListsAreNormalised)
{
    OpenEmpty(ive2_3);
    auto* year = dynamic_cast<TVkID3NumberFrame*>(Set("TYER", "2020-"));
    ASSERT_NE(year, nullptr);
    // Trailing non-digits are dropped, so "2020-" gives 2020.
    EXPECT_EQ(year->Value(), 2020u);
    auto* stamp = dynamic_cast<TVkID3TimestampFrame*>(Set("TDRC", "2020/01/02 12:34"));
    ASSERT_NE(stamp, nullptr);
    // Slashes become dashes, and the blank before the time becomes T.
    EXPECT_EQ(stamp->GetText(), "2020-01-02T12:34");
    auto* artists = dynamic_cast<TVkID3SimpleListFrame*>(Set("TPE1", "A" + D + "AC/DC"));
    ASSERT_NE(artists, nullptr);
    // On v2.3 the value is split at D and also at the slash, so "AC/DC" becomes two items. The
    // list is stored joined by "/".
    EXPECT_EQ(artists->List(), QStringList({"A", "AC", "DC"}));
    EXPECT_EQ(artists->GetText(), "A/AC/DC");
    SetOptions([](TOptions& o) { o.ID3DelimFB2K = true; });
    Set("TPE1", "A" + D + "B");
    // With ID3DelimFB2K the items keep their blanks, so the stored text reads "A / B".
    EXPECT_EQ(artists->List(), QStringList({"A ", " B"}));
    EXPECT_EQ(artists->GetText(), "A / B");
    // A line-break frame that is no comment is written by its own class.
    const TTagFrame subtitle("TIT3", "", "", "", "", true);
    auto* t = dynamic_cast<TVkID3TextFrame*>(SetID3v2FrameText(subtitle, *C, "a\r\nb"));
    ASSERT_NE(t, nullptr);
    // TIT3 keeps the CR LF exactly as given.
    EXPECT_EQ(t->GetText(), "a\r\nb");

    OpenEmpty(ive2_4);
    auto* title = dynamic_cast<TVkID3TextFrame*>(Set("TIT2", "A" + D + "B"));
    ASSERT_NE(title, nullptr);
    // On v2.4, D in a plain text value is stored as the NUL separator.
    EXPECT_EQ(title->GetText(), QString("A") + QChar(0) + "B");
    auto* genres = dynamic_cast<TVkID3SimpleListFrame*>(Set("TCON", "Rock" + D + "Pop"));
    ASSERT_NE(genres, nullptr);
    EXPECT_EQ(genres->List(), QStringList({"Rock", "Pop"}));
}

TEST_F(ID3FrameValues, PaddingSizeIsTheFreeSpaceOfTheTagAndNeverNegative)
{
    // Zero bytes at the end of the tag area, counted from the file.
    const auto paddingInFile = [](const QString& path) {
        const QByteArray all = ReadAll(path);
        TMemoryStream m(all);
        // ReadTagSize gives the end of the tag area. Zero bytes are counted backwards from there,
        // stopping at byte 10, the end of the header.
        qint64 end = ReadTagSize(m), n = 0;
        while (end > 10 && all[end - 1] == 0) --end, ++n;
        return QString::number(n);
    };
    const QString v1Only = Copy();
    {
        TJvID3v1 v1;
        v1.SetFileName(v1Only);
        v1.Open();
        v1.SongName = "A title of some length";
        v1.Comment = "and a comment";
        ASSERT_TRUE(v1.Commit());
    }
    // A tag written here holds frames of exactly the sizes it reads back.
    const QString v2 = Dir.filePath("v2.mp3");
    WriteAll(v2, ReadAll(FixturePath("plain.mp3")));
    {
        TVkTagID3v2 tag;
        tag.SetFileName(v2);
        tag.Open();
        TVkID3TextFrame::FindOrCreate(&tag, fiTitle)->SetText("Title");
        TVkID3TextFrame::FindOrCreate(&tag, fiAlbum)->SetText("Album");
        tag.Commit();
    }
    struct Case { QString path; QString padding; };
    // The expected v2 padding is counted from the written file rather than fixed in advance.
    const Case cases[] = {{v1Only, "0"}, {v2, paddingInFile(v2)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        TTagList m(c.path, false, 0, 0);
        EXPECT_EQ(m.Values("Pad_Size"), c.padding);
        TMemoryStream record;
        m.SaveToCacheStream(record);
        // The stream is rewound so that CreateFromCache reads the record from its start.
        record.SetPosition(0);
        auto back = TTagList::CreateFromCache(m.FileName, record, m.FileAgeAtRead, m.FileSize);
        // Pad_Size must survive the round trip through the cache record unchanged.
        EXPECT_EQ(back->Values("Pad_Size"), c.padding);
    }
    // The ID3v1 song name reaches the model under TIT2.
    EXPECT_EQ(TTagList(v1Only, false, 0, 0).Values("TIT2"), "A title of some length");
}

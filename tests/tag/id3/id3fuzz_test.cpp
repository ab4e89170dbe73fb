// Mutated and malformed tags: reading never crashes, never reads out of bounds
// (the sanitizer build runs these too) and never changes the file; a tag that
// was read is saved and read back with every frame that the save writes, the
// audio after the tag unchanged; a save that fails leaves the file as it was.
#include "platform/exceptions.h"
#include "support/testsupport.h"
#include "tag/id3/id3binaryframes.h"
#include "tag/id3/id3contentframes.h"
#include "tag/id3/id3controller.h"
#include "tag/id3/id3counterframes.h"
#include "tag/id3/id3stream.h"
#include "tag/id3/id3textframes.h"
#include "tag/id3/id3urlframes.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

// What a frame holds, as text; frames of unknown or undecoded content by their bytes.
QString FrameDump(const TVkID3Frame* f)
{
    QString d = QString::fromLatin1(f->GetFrameName()) + QLatin1Char(':');
    if (f->IsOpaque()) return d + QStringLiteral("opaque");
    if (auto* t = dynamic_cast<const TVkID3CustomTextFrame*>(f)) return d + t->GetText();
    if (auto* u = dynamic_cast<const TVkID3UserFrame*>(f)) return d + u->Description() + '|' + u->Value();
    if (auto* u = dynamic_cast<const TVkID3URLFrame*>(f)) return d + QString::fromLatin1(u->URL());
    if (auto* u = dynamic_cast<const TVkID3URLUserFrame*>(f)) return d + u->Description() + '|' + QString::fromLatin1(u->URL());
    if (auto* c = dynamic_cast<const TVkID3ContentFrame*>(f))
        return d + QString::fromLatin1(c->Language().toHex()) + '|' + c->Description() + '|' + c->Text();
    if (auto* l = dynamic_cast<const TVkID3DoubleListFrame*>(f)) return d + l->List().Text();
    if (auto* p = dynamic_cast<const TVkID3PopularimeterFrame*>(f))
        return d + QString::fromLatin1(p->EMailAddress().toHex()) + QStringLiteral("|%1|%2").arg(p->Rating()).arg(p->Counter());
    if (auto* c = dynamic_cast<const TVkID3PlayCounterFrame*>(f)) return d + QString::number(c->Counter());
    if (auto* p = dynamic_cast<const TVkID3PictureFrame*>(f))
        return d + QString::fromLatin1(p->MIMEType().toHex()) + QStringLiteral("|%1|").arg(int(p->PictureType())) +
               p->Description() + '|' + QString::fromLatin1(p->Data().toHex());
    if (auto* b = dynamic_cast<const TVkID3BinaryFrame*>(f)) return d + b->DescriptionText() + '|' + QString::fromLatin1(b->Data().toHex());
    return d;
}

// The frames a save of the tag in its write version writes, in writing order.
QStringList WrittenFrames(TVkID3Controller& tag)
{
    const TVkID3Version v = tag.GetWriteVersion();
    QStringList out;
    for (int i = 0; i < tag.GetFrameCount(); ++i) {
        const TVkID3Frame* f = tag.Frames().GetFrame(i);
        const bool hasId = f->GetFrameIDStrForVersion(v).size() == (v == ive2_2 ? 3 : 4);
        if (hasId && (f->IsOpaque() ? v != ive2_2 : f->SupportsVersion(v))) out.append(FrameDump(f));
    }
    return out;
}

// The bytes behind the tag area (the audio and any ID3v1 tag).
QByteArray AfterTag(const QByteArray& file)
{
    TMemoryStream m(file);
    return file.mid(ReadTagSize(m));
}

// Reads the file (which must not change), saves what was read, reads it back.
void ReadSaveRead(const QString& path, const QByteArray& bytes)
{
    WriteAll(path, bytes);
    TVkTagID3v2 tag;
    tag.SetFileName(path);
    try {
        tag.Open();
    } catch (const Exception&) {
        // A malformed tag is reported, never read past its end.
    }
    ASSERT_EQ(ReadAll(path), bytes) << "reading changed the file";
    if (!tag.Active()) return;
    try {
        tag.Commit();
    } catch (const Exception&) {
        ASSERT_EQ(ReadAll(path), bytes) << "a failed save changed the file";
        return;
    }
    const QByteArray saved = ReadAll(path);
    // Behind the new tag: the old file's last bytes, all that stood behind its
    // tag area and, where that area's size ran into the audio, the audio it
    // covered (from its first frame header on).
    const QByteArray after = AfterTag(saved);
    ASSERT_TRUE(bytes.endsWith(after) && after.size() >= AfterTag(bytes).size()) << "the audio changed";
    if (after.size() > AfterTag(bytes).size()) {
        ASSERT_EQ(quint8(after[0]), 0xFF) << "tag bytes kept as audio";
    }
    const QStringList written = WrittenFrames(tag);
    TVkTagID3v2 back;
    back.SetFileName(path);
    back.Open();
    QStringList read;
    for (int i = 0; i < back.GetFrameCount(); ++i) read.append(FrameDump(back.Frames().GetFrame(i)));
    ASSERT_EQ(read.join('\n').toStdString(), written.join('\n').toStdString());
}

// Thousands of saves (each synced to disk) run from memory where the system has it.
QString ScratchTemplate()
{
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    return shm.isDir() && shm.isWritable() ? QStringLiteral("/dev/shm/orv-id3fuzz-XXXXXX") : QString();
}

} // namespace

TEST(ID3Fuzz, MutatedFixtureTagsAreReadSafely)
{
    QTemporaryDir dir = ScratchTemplate().isEmpty() ? QTemporaryDir() : QTemporaryDir(ScratchTemplate());
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("m.mp3");
    QRandomGenerator rng(20261212);
    for (const char* name : {"id3v23.mp3", "id3v24_v1.mp3"}) {
        const QByteArray original = ReadAll(FixturePath(name));
        ASSERT_FALSE(original.isEmpty());
        for (int i = 0; i < 1500; ++i) {
            QByteArray b = original;
            const int edits = 1 + int(rng.bounded(8));
            for (int e = 0; e < edits && b.size() > 1; ++e) {
                const int at = int(rng.bounded(std::min<qsizetype>(b.size(), 400)));
                switch (rng.bounded(4)) {
                case 0: b[at] = char(rng.bounded(256)); break;
                case 1: b[at] = char(0xFF); break;
                case 2: b.remove(at, int(rng.bounded(16))); break;
                default: b.truncate(at + 1); break;
                }
            }
            if (b.size() > 5 && rng.bounded(2)) b[5] = char(b[5] | 0xC0);   // unsynchronised, extended header
            SCOPED_TRACE(QStringLiteral("%1 #%2").arg(name).arg(i).toStdString());
            ReadSaveRead(path, b);
            if (HasFatalFailure()) return;
        }
    }
}

TEST(ID3Fuzz, KeptCrashCases)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("k.mp3");
    const QByteArray cases[] = {
        // frame size larger than the tag; a UTF-16 text of one odd byte
        QByteArray("ID3\x03\x00\x00\x00\x00\x00\x0FTIT2\x00\x00\x00\x05\x00\x00\x01\xFF", 21),
        // 2.4 unsynchronised frame whose body ends in FF
        QByteArray("ID3\x04\x00\x00\x00\x00\x00\x0CTIT2\x00\x00\x00\x02\x00\x02\x00\xFF", 22),
        // extended header size far beyond the tag
        QByteArray("ID3\x03\x00\x40\x00\x00\x00\x0A\x7F\xFF\xFF\xFF\x80\x00\x00\x00\x00\x00", 20),
        // picture frame of 2.2 shorter than its format field
        QByteArray("ID3\x02\x00\x00\x00\x00\x00\x08PIC\x00\x00\x02\x00J", 17),
        // a compressed 2.3 frame
        QByteArray("ID3\x03\x00\x00\x00\x00\x00\x10TIT2\x00\x00\x00\x06\x00\x80\x00\x00\x00\x05xy", 26),
    };
    const QByteArray audio = ReadAll(FixturePath("plain.mp3"));
    for (const QByteArray& c : cases) {
        SCOPED_TRACE(c.toHex().toStdString());
        for (const QByteArray& file : {c, c + audio}) {
            ReadSaveRead(path, file);
            if (HasFatalFailure()) return;
        }
    }
}

TEST(ID3Fuzz, CompressedFrameIsKeptByteForByte)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("c.mp3");
    // TIT2 flagged compressed (decompressed size 5, body "xy") and a plain TALB.
    QByteArray tag("ID3\x03\x00\x00\x00\x00\x00\x1CTIT2\x00\x00\x00\x06\x00\x80\x00\x00\x00\x05xy"
                   "TALB\x00\x00\x00\x02\x00\x00\x00" "a", 38);
    WriteAll(path, tag + ReadAll(FixturePath("plain.mp3")));
    TVkTagID3v2 t;
    t.SetFileName(path);
    t.Open();
    ASSERT_EQ(t.GetFrameCount(), 2);
    t.Commit();
    const QByteArray written = ReadAll(path);
    EXPECT_TRUE(written.contains(QByteArray("TIT2\x00\x00\x00\x06\x00\x80\x00\x00\x00\x05xy", 16)));
}

TEST(ID3Fuzz, CompressedFramesMoveBetweenVersions23And24)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("z.mp3");
    const QByteArray audio = ReadAll(FixturePath("plain.mp3"));
    // A text long and varied enough that its zlib stream holds FF bytes that
    // need unsynchronisation in 2.4.
    QRandomGenerator rng(7);
    QByteArray text;
    for (int i = 0; i < 3000; ++i) text.append(char('!' + rng.bounded(94)));
    const QByteArray body = '\0' + text;   // encoding byte, ISO text
    const QByteArray zlib = qCompress(body).mid(4);
    const auto be32 = [](qsizetype v) { return QByteArray::fromHex(QByteArray::number(qulonglong(v), 16).rightJustified(8, '0')); };
    const auto syncSafe = [](qsizetype v) {
        quint8 b[4];
        EncodeSyncSafe(quint32(v), b, 4);
        return QByteArray(reinterpret_cast<char*>(b), 4);
    };
    const auto mutagenSees = [&] {
        const ProcessResult r = RunPython("import sys\nfrom mutagen.id3 import ID3\nt = ID3(sys.argv[1])\n"
                                          "print('2.%d' % t.version[1], t['TIT2'].text[0] == sys.argv[2])",
                                          {path, QString::fromLatin1(text)});
        EXPECT_TRUE(ReadAll(path).endsWith(audio));
        return QString::fromUtf8(r.out.trimmed() + r.err);
    };
    const auto convert = [&](TVkID3Version to) {
        TVkTagID3v2 tag;
        tag.SetFileName(path);
        tag.Open();
        ASSERT_EQ(tag.GetFrameCount(), 1);
        tag.SetVersion(to);
        tag.Commit();
    };
    // 2.3: compressed, with the size after decompression in the frame header.
    const QByteArray v23 = "TIT2" + be32(zlib.size() + 4) + QByteArray("\x00\x80", 2) + be32(body.size()) + zlib;
    WriteAll(path, QByteArray("ID3\x03\x00\x00", 6) + syncSafe(v23.size()) + v23 + audio);
    convert(ive2_4);
    EXPECT_EQ(mutagenSees(), "2.4 True");
    convert(ive2_3);
    EXPECT_EQ(mutagenSees(), "2.3 True");
    // 2.4: compressed and unsynchronised, with a data length indicator.
    TMemoryStream in(zlib), out;
    ApplyUnsyncToStream(in, out, zlib.size());
    ASSERT_NE(out.Bytes(), zlib);
    const QByteArray v24 = "TIT2" + syncSafe(out.Bytes().size() + 4) + QByteArray("\x00\x0B", 2) + syncSafe(body.size()) + out.Bytes();
    WriteAll(path, QByteArray("ID3\x04\x00\x00", 6) + syncSafe(v24.size()) + v24 + audio);
    EXPECT_EQ(mutagenSees(), "2.4 True");
    convert(ive2_3);
    EXPECT_EQ(mutagenSees(), "2.3 True");
}

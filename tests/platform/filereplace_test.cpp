// The one routine that replaces files: who may replace a file, what the new
// file keeps of the old one, the order in which it reaches the disk, and the
// temporary files of replaces that were stopped.
#include "platform/exceptions.h"
#include "platform/fileops.h"
#include "platform/stringlist.h"
#include "platform/textfile.h"
#include "support/fileaccess.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <dlfcn.h>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

void setMode(const QString& path, unsigned mode) { ::chmod(QFile::encodeName(path).constData(), mode); }

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TEST(FileReplace, AFileNobodyMayWriteIsNeverReplaced)
{
    // Decided from the file's permissions, so it holds for the administrator too.
    struct Case { unsigned mode; bool mayWrite; };
    for (const Case c : {Case{0444, false}, Case{0400, false}, Case{0644, true}, Case{0600, true}}) {
        QTemporaryDir dir;
        const QString file = dir.filePath("song.mp3");
        WriteAll(file, "old");
        setMode(file, c.mode);
        EXPECT_EQ(MayWriteFile(file), c.mayWrite) << std::oct << c.mode;
        if (c.mayWrite) {
            AtomicWriteFile(file, "new");
            EXPECT_EQ(ReadAll(file), QByteArray("new")) << std::oct << c.mode;
        } else {
            EXPECT_THROW(AtomicWriteFile(file, "new"), EFOpenError) << std::oct << c.mode;
            EXPECT_THROW(PrepareFileWrite(file), EFOpenError) << std::oct << c.mode;
            EXPECT_EQ(ReadAll(file), QByteArray("old")) << std::oct << c.mode;
            EXPECT_EQ(entries(dir.path()), QStringList{"song.mp3"}) << std::oct << c.mode;
        }
    }
}

TEST(FileReplace, AnotherUsersFileInAWritableFolderIsNotHandedToTheSaver)
{
    if (!RunningAsRoot()) GTEST_SKIP() << "needs a second user to own the file";
    QTemporaryDir dir;
    setMode(dir.path(), 0777);
    const QString guarded = dir.filePath("guarded.mp3");   // the other user may not write it
    const QString open = dir.filePath("open.mp3");         // may write it, but not own it
    WriteAll(guarded, "guarded");
    WriteAll(open, "open");
    setMode(guarded, 0644);
    setMode(open, 0666);
    const int rc = RunAsOtherUser([&] {
        if (MayWriteFile(guarded)) return 1;
        try {
            AtomicWriteFile(guarded, "taken");
            return 2;
        } catch (const EFOpenError&) {
        }
        if (!MayWriteFile(open)) return 3;
        try {
            AtomicWriteFile(open, "taken");
            return 4;
        } catch (const EFCreateError&) {
        }
        return 0;
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(ReadAll(guarded), QByteArray("guarded"));
    EXPECT_EQ(ReadAll(open), QByteArray("open"));
    EXPECT_EQ(OwnershipOf(open).uid, 0u);
    EXPECT_EQ(entries(dir.path()), (QStringList{"guarded.mp3", "open.mp3"}));
}

TEST(FileReplace, TheNewFileKeepsOwnerGroupAndPermissions)
{
    for (const unsigned mode : {0640u, 0604u, 0660u}) {
        QTemporaryDir dir;
        const QString file = dir.filePath("song.flac");
        WriteAll(file, "old");
        setMode(file, mode);
        // The administrator can show that another user's file stays theirs.
        if (RunningAsRoot()) {
            ASSERT_EQ(::chown(QFile::encodeName(file).constData(), OtherUid, OtherGid), 0);
        }
        const TFileOwnership before = OwnershipOf(file);
        AtomicWriteFile(file, "new");
        TFileOwnership after = OwnershipOf(file);
        EXPECT_NE(after.inode, before.inode);   // it was replaced, not written over
        after.inode = before.inode;
        EXPECT_EQ(after, before) << std::oct << mode;
        EXPECT_EQ(ReadAll(file), QByteArray("new"));
    }
}

TEST(FileReplace, EveryWholeFileWriteGoesThroughTheReplace)
{
    struct Case {
        const char* name;
        std::function<void(const QString&)> write;
    };
    const Case cases[] = {
        {"AtomicWriteFile", [](const QString& f) { AtomicWriteFile(f, "new"); }},
        {"TMemoryStream", [](const QString& f) { TMemoryStream(QByteArray("new")).SaveToFile(f); }},
        {"WriteTextFile", [](const QString& f) { WriteTextFile(f, "new", TTextEncoding::UTF8, false); }},
        {"TStringList", [](const QString& f) {
             TStringList l;
             l.Add("new");
             l.SaveToFile(f);
         }},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString file = dir.filePath("out.bin");
        WriteAll(file, "old");
        setMode(file, 0444);
        EXPECT_THROW(c.write(file), EFOpenError) << c.name;
        EXPECT_EQ(ReadAll(file), QByteArray("old")) << c.name;
        setMode(file, 0640);
        const TFileOwnership before = OwnershipOf(file);
        c.write(file);
        EXPECT_TRUE(ReadAll(file).contains("new")) << c.name;
        const TFileOwnership after = OwnershipOf(file);
        EXPECT_NE(after.inode, before.inode) << c.name;   // a new file took the old one's place
        EXPECT_EQ(after.mode, 0640u) << c.name;
    }
}

TEST(FileReplace, ThroughALinkTheFileItNamesIsReplaced)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir("music");
    const QString real = dir.filePath("music/song.mp3");
    const QString link = dir.filePath("song.mp3");
    WriteAll(real, "old");
    ASSERT_TRUE(QFile::link(real, link));
    AtomicWriteFile(link, "new");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadAll(real), QByteArray("new"));
    EXPECT_EQ(entries(dir.path()), (QStringList{"music", "song.mp3"}));
}

// ---------------------------------------------------------------- order on the disk

namespace {

std::mutex g_callsLock;
bool g_recording = false;
std::vector<std::string> g_calls;

std::string pathOfFd(int fd)
{
    char buf[4096];
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

void record(const std::string& call)
{
    std::lock_guard lock(g_callsLock);
    if (g_recording) g_calls.push_back(call);
}

} // namespace

// The file system calls of the program pass through here while a test records them.
extern "C" int fsync(int fd)
{
    static const auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
    record("fsync " + pathOfFd(fd));
    return real(fd);
}

extern "C" int rename(const char* from, const char* to)
{
    static const auto real = reinterpret_cast<int (*)(const char*, const char*)>(::dlsym(RTLD_NEXT, "rename"));
    record(std::string("rename ") + from + " " + to);
    return real(from, to);
}

TEST(FileReplace, TheNewFileIsOnTheDiskBeforeTheRenameAndTheFolderAfter)
{
    QTemporaryDir dir;
    const QString folder = QDir(dir.path()).canonicalPath();
    const std::string target = (folder + "/song.mp3").toStdString();
    WriteAll(QString::fromStdString(target), "old");
    {
        std::lock_guard lock(g_callsLock);
        g_calls.clear();
        g_recording = true;
    }
    std::string temp;
    {
        TAtomicFileWriter w(QString::fromStdString(target));
        temp = w.TempName().toStdString();
        w.Stream().WriteBytes("new");
        w.Commit();
    }
    std::vector<std::string> calls;
    {
        std::lock_guard lock(g_callsLock);
        g_recording = false;
        calls.swap(g_calls);
    }
    const std::vector<std::string> expected = {"fsync " + temp, "rename " + temp + " " + target,
                                               "fsync " + folder.toStdString()};
    EXPECT_EQ(calls, expected);
}

// ---------------------------------------------------------------- stopped replaces

TEST(FileReplace, TheNextReplaceRemovesOnlyTheTemporaryFilesOfStoppedReplacesOfThatFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("song.mp3");
    WriteAll(file, "old");
    const QStringList stale = {".song.mp3.Ab3dE5gH.tmp", ".song.mp3.00000000.tmp"};
    const QStringList others = {
        ".song.mp3.tmp",                // not a temporary name of the program
        ".song.mp3.Ab3dE.tmp",          // middle too short
        ".song.mp3.Ab3d-5gH.tmp",       // not letters and digits
        ".song.mp3.Ab3dE5gH.tmp.keep",  // other ending
        ".other.mp3.Ab3dE5gH.tmp",      // another file's
        "song.mp3.Ab3dE5gH.tmp",        // not hidden
        ".song.mp3.Ab3dE5gHX.tmp",      // middle too long
    };
    for (const QString& name : stale + others) WriteAll(dir.filePath(name), "data");
    // A folder and a link with a stale name are never touched.
    QDir(dir.path()).mkdir(".song.mp3.Folder00.tmp");
    QFile::link(dir.filePath("song.mp3.Ab3dE5gH.tmp"), dir.filePath(".song.mp3.Link0000.tmp"));

    // A replace of the same file still running holds its new file.
    TAtomicFileWriter running(file);
    running.Stream().WriteBytes("running");

    AtomicWriteFile(file, "new");

    for (const QString& name : stale) EXPECT_FALSE(QFileInfo::exists(dir.filePath(name))) << name.toStdString();
    for (const QString& name : others) EXPECT_EQ(ReadAll(dir.filePath(name)), QByteArray("data")) << name.toStdString();
    EXPECT_TRUE(QFileInfo(dir.filePath(".song.mp3.Folder00.tmp")).isDir());
    EXPECT_TRUE(QFileInfo(dir.filePath(".song.mp3.Link0000.tmp")).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(running.TempName()));
    running.Commit();
    EXPECT_EQ(ReadAll(file), QByteArray("running"));
}

// A file whose name is as long as a name may be is replaced too: its
// temporary name holds only the first characters of its name, and the next
// replace still finds that name's leftovers.
TEST(FileReplace, AFileWithANameOfTheLongestLengthIsReplaced)
{
    const QString japanese = QString(83, QChar(0x3042)) + ".mp3";   // 253 bytes
    struct Case { QString name; QString kept; };   // kept: the part of the name a temporary name holds
    for (const Case& c : {Case{QString(241, 'a'), QString(241, 'a')}, Case{QString(242, 'b'), QString(241, 'b')},
                          Case{QString(251, 'c') + ".mp3", QString(241, 'c')}, Case{japanese, QString(80, QChar(0x3042))}}) {
        QTemporaryDir dir;
        const QString file = dir.filePath(c.name);
        WriteAll(file, "old");
        const QString leftover = "." + c.kept + ".Ab3dE5gH.tmp";
        WriteAll(dir.filePath(leftover), "stopped");
        AtomicWriteFile(file, "new");
        EXPECT_EQ(ReadAll(file), QByteArray("new")) << c.name.size();
        EXPECT_EQ(entries(dir.path()), QStringList{c.name}) << c.name.size();
    }
}

// A folder of many files is not looked through at every save: a leftover found
// by the save of another file goes at the save of its own file, and one that
// appears later goes within the next few saves of its file.
TEST(FileReplace, InAFolderOfManyFilesTheLeftoversOfStoppedReplacesStillGo)
{
    QTemporaryDir dir;
    constexpr int files = 200;
    const auto file = [&](int i) { return dir.filePath(QStringLiteral("f%1.mp3").arg(i, 3, 10, QLatin1Char('0'))); };
    for (int i = 0; i < files; ++i) WriteAll(file(i), "old");
    const QString early = dir.filePath(".f005.mp3.Ab3dE5gH.tmp");
    WriteAll(early, "data");

    PrepareFileWrite(file(0));
    EXPECT_TRUE(QFileInfo::exists(early));   // another file's
    PrepareFileWrite(file(5));
    EXPECT_FALSE(QFileInfo::exists(early));

    const QString late = dir.filePath(".f007.mp3.00000000.tmp");
    WriteAll(late, "data");
    int saves = 0;
    while (QFileInfo::exists(late) && saves < files) {
        PrepareFileWrite(file(7));
        ++saves;
    }
    EXPECT_FALSE(QFileInfo::exists(late));
    EXPECT_LE(saves, files / 32 + 1);
    for (int i = 0; i < files; ++i) ASSERT_EQ(ReadAll(file(i)), QByteArray("old")) << i;
}

/*
 * Runs UpdateFromBuildFolder against a throwaway layout: a build folder latest/sub and a program
 * prog/orvandelle with a fixed time stamp. The fixture sets the default locale to US English and
 * empties the in-house file list before and after each test, because both are shared state that
 * decides which files get copied.
 */
#include "net/selfupdater.h"
#include "support/testsupport.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSysInfo>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <gtest/gtest.h>

namespace {

class SelfUpdater : public ::testing::Test {
protected:
    void SetUp() override
    {
        latest = tmp.filePath(QStringLiteral("latest"));
        build = latest + QStringLiteral("/sub");
        progDir = tmp.filePath(QStringLiteral("prog"));
        program = progDir + QStringLiteral("/orvandelle");
        QDir().mkpath(build);
        QDir().mkpath(progDir);
        // All stamps fall on 1 May 2024, so only the clock times set in each test decide which
        // file is newer.
        put(program, "old program", QTime(10, 0, 0));
        ::chmod(QFile::encodeName(program).constData(), 0755);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        SetInHouseFiles({});
    }
    void TearDown() override
    {
        QLocale::setDefault(QLocale::system());
        SetInHouseFiles({});
    }
    static void put(const QString& path, const QByteArray& data, const QTime& time)
    {
        WriteAll(path, data);
        SetModificationTime(path, QDateTime(QDate(2024, 5, 1), time));
    }
    bool update(bool help = false) { return UpdateFromBuildFolder(latest, program, QStringLiteral("sub"), help); }

    QTemporaryDir tmp;
    QString latest, build, progDir, program;
};

TEST_F(SelfUpdater, NewerBuildReplacesTheProgramThroughAStagingFile)
{
    put(build + QStringLiteral("/orvandelle"), "plain build", QTime(10, 5));
    // The staged copy is older than the plain one yet still wins, because .ex$ is looked at first.
    put(build + QStringLiteral("/orvandelle.ex$"), "staged build", QTime(10, 1, 0));
    EXPECT_TRUE(update());
    EXPECT_EQ(ReadAll(program), QByteArray("staged build"));   // ".ex$" counts first
    EXPECT_TRUE(QFileInfo(program).isExecutable());
    // Hidden files count here too, so a leftover staging file would fail this check.
    EXPECT_EQ(QDir(progDir).entryList(QDir::Files | QDir::Hidden).size(), 1);   // no staging file left
    EXPECT_FALSE(update());   // now up to date
}

TEST_F(SelfUpdater, MarginOfThirtyOnThePackedTime)
{
    // Times compare in two-second steps with a margin of thirty: 58 seconds later is 29 steps and
    // is not newer, while 60 seconds is 30 steps and is newer.
    put(build + QStringLiteral("/orvandelle"), "build", QTime(10, 0, 58));   // 29 steps: not newer
    EXPECT_FALSE(update());
    EXPECT_EQ(ReadAll(program), QByteArray("old program"));
    put(build + QStringLiteral("/orvandelle"), "build", QTime(10, 1, 0));    // 30 steps
    EXPECT_TRUE(update());
    EXPECT_EQ(ReadAll(program), QByteArray("build"));
    // An empty build folder path simply gives false.
    EXPECT_FALSE(UpdateFromBuildFolder(QString(), program, QStringLiteral("sub"), false));   // no build folder
}

TEST_F(SelfUpdater, CompanionsAndTheArchitectureFolder)
{
    // The build goes into a subfolder named after the CPU architecture Qt was built for, and it is
    // found there.
    const QString arch = build + QLatin1Char('/') + QSysInfo::buildCpuArchitecture();
    QDir().mkpath(arch);
    put(arch + QStringLiteral("/orvandelle"), "arch build", QTime(11, 0));
    put(arch + QStringLiteral("/orvandelle.chm"), "help", QTime(11, 0));
    put(arch + QStringLiteral("/orvandelle.jpn"), "japanese", QTime(11, 0));
    put(progDir + QStringLiteral("/orvandelle.txt"), "local only", QTime(9, 0));
    EXPECT_TRUE(update(true));
    EXPECT_EQ(ReadAll(program), QByteArray("arch build"));
    EXPECT_EQ(ReadAll(progDir + QStringLiteral("/orvandelle.chm")), QByteArray("help"));
    // The .jpn companion is skipped because the fixture set an English locale.
    EXPECT_FALSE(QFileInfo::exists(progDir + QStringLiteral("/orvandelle.jpn")));   // not a Japanese user interface
    // A local file with no counterpart in the build is left alone.
    EXPECT_EQ(ReadAll(progDir + QStringLiteral("/orvandelle.txt")), QByteArray("local only"));
}

TEST_F(SelfUpdater, NewerLibraryAloneNeverLosesTheProgram)
{
    // The newer library alone is enough for an update, and oldtool, named in the list, is removed
    // from the program folder.
    SetInHouseFiles({QStringLiteral("oldtool"), QString(), QStringLiteral("libinhouse.so")});
    put(build + QStringLiteral("/libinhouse.so"), "new library", QTime(12, 0));
    put(progDir + QStringLiteral("/oldtool"), "retired", QTime(9, 0));
    EXPECT_TRUE(update());   // no build program at all
    EXPECT_EQ(ReadAll(program), QByteArray("old program"));
    EXPECT_EQ(ReadAll(progDir + QStringLiteral("/libinhouse.so")), QByteArray("new library"));
    EXPECT_FALSE(QFileInfo::exists(progDir + QStringLiteral("/oldtool")));
}

} // namespace

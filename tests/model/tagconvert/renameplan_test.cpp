/*
 * Exercises planning of file and folder renames from tag templates. Each test builds tag models
 * for files in a temporary folder, asks PlanNameChanges for one TNameChange per file in input
 * order, and checks the verdicts and new paths. The fixture owns the models in `models` while
 * `files` holds the raw pointers the planner reads. Both lists must stay in step and outlive each
 * plan call.
 */
#include "tagconvertenv.h"
#include "model/tagconvert/renameplan.h"
#include "settings/optionstore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

namespace {

class RenamePlan : public TagConvertTest {
protected:
    // A model of a file in the temporary folder (created there unless `create` is off).
    const TTagList* add(const QString& name, const QStringList& lines, bool create = true)
    {
        // Every file sits directly in the temporary folder, so planned paths can be compared with
        // in().
        const QString path = dir.path() + QChar('/') + name;
        if (create) {
            QFile f(path);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        }
        auto m = std::make_unique<TTagList>();
        // Same kind and track count as the shared reset, so templates expand as for a one-track
        // ID3v2.4 file.
        m->Kind = 0x0401;
        m->TrackCount = 1;
        m->FileName = path;
        // The extension is kept with its dot, e.g. ".flac", and the planned name ends with it.
        // That is why b.flac does not clash with a.mp3.
        m->Add(QStringLiteral("File_Ext=") + path.mid(path.lastIndexOf('.')));
        for (const QString& l : lines) m->Add(l);
        // Moving the unique_ptr into the vector keeps the model's address, so the pointer added to
        // files stays valid.
        models.push_back(std::move(m));
        files << models.back().get();
        return files.back();
    }
    QList<TNameChange> plan(TNameTarget target)
    {
        return PlanNameChanges(files, target, settings, names, *CurrentOptions());
    }
    QString in(const QString& name) { return dir.path() + QChar('/') + name; }

    QTemporaryDir dir;
    std::vector<std::unique_ptr<TTagList>> models;
    QList<const TTagList*> files;
};

} // namespace

TEST_F(RenamePlan, FileNamesCollideExistOrStay)
{
    ASSERT_TRUE(dir.isValid());
    settings.TrackDigits = 2;
    add("a.mp3", {"TRCK=1", "TIT2=Same"});
    add("b.flac", {"TRCK=1", "TIT2=Same"});          // another extension: no clash
    add("c.mp3", {"TRCK=1", "TIT2=Same"});           // clashes with a.mp3
    add("d.mp3", {"TRCK=2", "TIT2=Taken"});
    QFile taken(in("02 Taken.mp3"));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    add("03 Kept.mp3", {"TRCK=3", "TIT2=Kept"});
    add("e.mp3", {"TRCK=3", "TIT2=Kept"});           // wants the path a file keeps
    add("f.mp3", {"TRCK=4"});                        // no title: the blank goes

    // Two files wanting one path both get SameTarget and point at each other through OtherIndex. A
    // path already on disk gives TargetExists, and a file already named as planned gives
    // Unchanged.
    const QList<TNameChange> p = plan(TNameTarget::FileName);
    ASSERT_EQ(p.size(), 7);
    EXPECT_EQ(p[0].Verdict, TNameVerdict::SameTarget);
    EXPECT_EQ(p[0].OtherIndex, 2);
    EXPECT_EQ(p[1].Verdict, TNameVerdict::Change);
    EXPECT_EQ(p[1].NewPath, in("01 Same.flac"));
    EXPECT_EQ(p[2].Verdict, TNameVerdict::SameTarget);
    EXPECT_EQ(p[2].OtherIndex, 0);
    EXPECT_EQ(p[3].Verdict, TNameVerdict::TargetExists);
    EXPECT_EQ(p[4].Verdict, TNameVerdict::Unchanged);
    EXPECT_EQ(p[5].Verdict, TNameVerdict::SameTarget);
    // e.mp3 wants "03 Kept.mp3", which index 4 already holds and keeps, so it points at index 4.
    EXPECT_EQ(p[5].OtherIndex, 4);
    EXPECT_EQ(p[6].Verdict, TNameVerdict::Change);
    // Without a title the template's trailing blank is dropped, leaving only the padded track
    // number.
    EXPECT_EQ(p[6].NewName, "04");
}

TEST_F(RenamePlan, EmptyNameIsReported)
{
    settings.FileName = "%TIT2%";
    // No file is created; the title template expands to nothing, and an EmptyName verdict carries
    // no new path.
    add("a.mp3", {}, false);
    const QList<TNameChange> p = plan(TNameTarget::FileName);
    EXPECT_EQ(p[0].Verdict, TNameVerdict::EmptyName);
    EXPECT_TRUE(p[0].NewPath.isEmpty());
}

TEST_F(RenamePlan, RelativePathHasNoFolderToStayIn)
{
    // A name without a folder has nowhere to be placed relative to, so both targets answer
    // OutsideFolder.
    TTagList m;
    m.FileName = "a.mp3";
    m.Add("TPE1=Artist");
    m.Add("TIT2=Song");
    files << &m;
    for (TNameTarget t : {TNameTarget::Folder, TNameTarget::FileName})
        EXPECT_EQ(plan(t)[0].Verdict, TNameVerdict::OutsideFolder);
}

TEST_F(RenamePlan, FoldersStayInsideAndKeepTheName)
{
    ASSERT_TRUE(dir.isValid());
    add("a.mp3", {"TPE1=Artist", "TALB=Album", "TDRC=2001"});
    add("b.mp3", {"TPE1=..", "TALB=..", "TDRC=2001"});
    add("c.mp3", {"TPE1=Artist", "TALB=Album", "TDRC=2001"});
    // The empty TIT3 between two separators adds no folder level. Values of ".." become "_", so
    // every new folder stays under the temporary folder, and the file keeps its own name.
    settings.DirName = "%TPE1%\\%TIT3%\\%TALB%";
    const QList<TNameChange> p = plan(TNameTarget::Folder);
    ASSERT_EQ(p.size(), 3);
    // a.mp3 and c.mp3 go to the same folder under different names, so neither clashes and both get
    // Change.
    EXPECT_EQ(p[0].Verdict, TNameVerdict::Change);
    EXPECT_EQ(p[0].NewFolder, in("Artist/Album"));
    EXPECT_EQ(p[0].NewPath, in("Artist/Album/a.mp3"));
    EXPECT_EQ(p[1].NewPath, in("_/_/b.mp3"));
    EXPECT_EQ(p[2].NewPath, in("Artist/Album/c.mp3"));

    // An empty folder template leaves every file where it is.
    settings.DirName.clear();
    // With an empty template each planned folder is the current one, so no file moves.
    for (const TNameChange& c : plan(TNameTarget::Folder)) EXPECT_EQ(c.Verdict, TNameVerdict::Unchanged);
}

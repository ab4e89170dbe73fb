// Closing the main window: the unsaved-files question, and closing while a
// save and its writer threads run.
#include "model/taglist.h"
#include "platform/memini.h"
#include "platform/messages.h"
#include "platform/thread.h"
#include "ui/support/formmainenv.h"

#include <QAction>
#include <QDialog>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The closing question names files through the tree; here the "nodes" are the
// tag models themselves.
TTreeNode* asNode(TTagList* model) { return reinterpret_cast<TTreeNode*>(model); }

void useModelsAsNodes(TFormMain& form)
{
    form.Files.NodePath = [](const TTreeNode* node) { return reinterpret_cast<const TTagList*>(node)->FileName; };
}

// The save worker as the save command runs it: each file's save is started
// from this thread; FLAC and MP4 files go on in their writer threads. Its end
// clears the window's reference on the main thread.
class TestSaveThread : public TThread {
public:
    TestSaveThread(TFormMain& form, QList<TTagList*> models)
        : FForm(form), FModels(std::move(models))
    {
        FreeOnTerminate = true;
    }

protected:
    void Execute() override
    {
        for (TTagList* m : FModels) {
            if (Terminated()) break;
            m->SaveTags();
            msleep(30);
        }
        TFormMain* form = &FForm;
        Queue([form] { form->Workers.SaveThread = nullptr; });
    }

private:
    TFormMain& FForm;
    QList<TTagList*> FModels;
};

} // namespace

TEST(Closing, UnsavedFilesQuestionAnsweredYesNoCancel)
{
    QTemporaryDir dir;
    FormMainEnv env;
    TFormMain& form = env.Create();
    useModelsAsNodes(form);
    TTagList model;
    model.FileName = QStringLiteral("/music/a.mp3");
    form.Files.ModifiedFiles = {asNode(&model)};
    int saves = 0;
    form.Hooks.SaveModifiedFiles = [&saves] { ++saves; };

    env.Answer(mrCancel);
    EXPECT_FALSE(env.Close());
    ASSERT_EQ(env.Asked.size(), 1);
    EXPECT_EQ(env.Asked[0].text, QStringLiteral("/music/a.mp3\r\n\n以上のファイル が変更されています。\n保存しますか?"));
    EXPECT_EQ(env.Asked[0].buttons, mbYesNoCancel);
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.Closing());
    EXPECT_TRUE(SettingsIni().ReadString(QStringLiteral("Infomation"), QStringLiteral("Version"), QString()).isEmpty());

    // Yes starts the save, marked to close the window when it ends well.
    env.Answer(mrYes);
    EXPECT_FALSE(env.Close());
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(TMainActions::Tag(form.Action(QStringLiteral("ActionSave"))), 999);
    EXPECT_TRUE(form.isVisible());

    env.Answer(mrNo);
    EXPECT_TRUE(env.Close());
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(saves, 1);
}

TEST(Closing, QuestionCountsMoreThanEightFiles)
{
    FormMainEnv env;
    TFormMain& form = env.Create();
    useModelsAsNodes(form);
    std::vector<std::unique_ptr<TTagList>> models;
    for (int i = 0; i < 9; ++i) {
        models.push_back(std::make_unique<TTagList>());
        models.back()->FileName = QStringLiteral("/m/%1.mp3").arg(i);
    }
    QList<TTreeNode*> nodes;
    for (auto& m : models) nodes.append(asNode(m.get()));
    EXPECT_EQ(form.BuildModifiedFilesText(nodes.mid(0, 8), 8).count(QStringLiteral("\r\n")), 8);
    form.Files.ModifiedFiles = nodes;
    env.Answer(mrCancel);
    env.Close();
    ASSERT_EQ(env.Asked.size(), 1);
    EXPECT_TRUE(env.Asked[0].text.startsWith(QStringLiteral("9 個のファイル が変更されています。")));
}

TEST(Closing, WhileSavingWaitsForTheSaveAndItsWritersAndLosesNoFile)
{
    QTemporaryDir dir;
    FormMainEnv env;
    TFormMain& form = env.Create();
    useModelsAsNodes(form);

    // Long values do not fit the room in the files: each is rewritten by a writer thread.
    const QString album = QString(20000, QChar('x'));
    std::vector<std::unique_ptr<TTagList>> models;
    QStringList paths, audio;
    for (int i = 0; i < 3; ++i)
        for (const char* fixture : {"tagged.flac", "tagged.m4a"}) {
            const QString folder = dir.path() + QStringLiteral("/%1").arg(i);
            QDir().mkpath(folder);
            const QString path = CopyFixture(QLatin1String(fixture), folder);
            paths << path;
            audio << DecodedAudioMd5(path);
            models.push_back(std::make_unique<TTagList>(path, false, 0, 0));
            QString value = album;
            ASSERT_TRUE(models.back()->SetTagValue(QStringLiteral("TALB"), value));
        }
    QList<TTagList*> list;
    for (auto& m : models) list.append(m.get());

    QList<qintptr> results;
    bool secondClose = true;
    bool noticeShown = false;
    form.SetMessageHandler(WM_TAGWRITER_DONE, [&](TPostedMessage& m) {
        auto* model = static_cast<TTagList*>(m.WParam);
        model->RefreshAfterSave(int(m.LParam));
        model->FreeFormatTag();
        results.append(m.LParam);
        noticeShown = noticeShown || (form.ClosingBox && form.ClosingBox->isVisible());
        // A close request while closing waits is ignored.
        if (results.size() == 1) secondClose = form.FormCloseQuery();
    });
    form.Files.ModifiedFiles = {asNode(list.first())};

    auto* save = new TestSaveThread(form, list);
    form.Workers.SaveThread = save;
    save->Start();
    env.Answer(mrNo);
    EXPECT_TRUE(env.Close());

    EXPECT_FALSE(secondClose);
    EXPECT_TRUE(noticeShown);   // the stay-on-top notice while the save is awaited
    EXPECT_EQ(RunningThreadCount(), 0);
    EXPECT_EQ(form.Workers.SaveThread, nullptr);
    ASSERT_EQ(results.size(), int(list.size()));
    for (qintptr r : results) EXPECT_EQ(r, 1);
    for (int i = 0; i < paths.size(); ++i) {
        const bool flac = paths[i].endsWith(QLatin1String(".flac"));
        const ProcessResult r = RunPython(QStringLiteral("import mutagen,sys; f=mutagen.File(sys.argv[1]); print(len(f[sys.argv[2]][0]))"),
                                          {paths[i], flac ? QStringLiteral("album") : QStringLiteral("\u00a9alb")});
        EXPECT_EQ(QString::fromUtf8(r.out).trimmed(), QString::number(album.size())) << paths[i].toStdString() << r.err.constData();
        EXPECT_EQ(DecodedAudioMd5(paths[i]), audio[i]) << paths[i].toStdString();
        EXPECT_EQ(QDir(QFileInfo(paths[i]).path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }
    // The settings were written and the notice is gone.
    EXPECT_FALSE(SettingsIni().ReadString(QStringLiteral("Infomation"), QStringLiteral("Version"), QString()).isEmpty());
    EXPECT_TRUE(form.ClosingBox.isNull());
    EXPECT_EQ(form.TagDatabase, nullptr);
}

// The dialog's encoder: jobs run off the window's thread one at a time, a
// burst of changes ends with the newest written, and a failed job leaves the
// file that was there.
#include "ui/picturedialog/encoderunner.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QImage sample()
{
    QImage image(300, 200, QImage::Format_RGB32);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) image.setPixel(x, y, qRgb(x & 255, (x * y) & 255, y & 255));
    return image;
}

bool waitIdle(const TEncodeRunner& runner)
{
    QElapsedTimer t;
    t.start();
    while (runner.Busy() && t.elapsed() < 30000) QApplication::processEvents(QEventLoop::AllEvents, 5);
    return !runner.Busy();
}

TEST(EncodeRunner, ABurstOfChangesEndsWithTheNewestWritten)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("p.jpg");
    TEncodeRunner runner;
    QList<TEncodeOutcome> outcomes;
    runner.Done = [&](const TEncodeOutcome& o) { outcomes << o; };
    const QImage image = sample();
    for (int q = 10; q <= 90; q += 20) runner.Submit({image, {TPictureFormat::Jpeg, q, 0}, target});
    EXPECT_TRUE(runner.Busy());
    ASSERT_TRUE(waitIdle(runner));
    // The first runs at once, the newest runs last, the ones between may be skipped.
    ASSERT_GE(outcomes.size(), 2);
    EXPECT_EQ(outcomes.first().Id, 1u);
    EXPECT_EQ(outcomes.last().Id, runner.LatestId());
    for (int i = 1; i < outcomes.size(); ++i) EXPECT_GT(outcomes[i].Id, outcomes[i - 1].Id);
    const QByteArray newest = EncodePicture(image, {TPictureFormat::Jpeg, 90, 0});
    EXPECT_EQ(ReadAll(target), newest);
    EXPECT_TRUE(outcomes.last().Ok);
    EXPECT_EQ(outcomes.last().Size, newest.size());
    EXPECT_EQ(outcomes.last().Picture.size(), QSize(300, 200));
}

TEST(EncodeRunner, AFailedJobLeavesTheFileThatWasThere)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("p.png");
    TEncodeRunner runner;
    TEncodeOutcome last;
    runner.Done = [&](const TEncodeOutcome& o) { last = o; };
    runner.Submit({sample(), {TPictureFormat::Png, 0, 9}, target});
    ASSERT_TRUE(waitIdle(runner));
    ASSERT_TRUE(last.Ok);
    const QByteArray before = ReadAll(target);
    // Nothing to encode: the job fails and the file keeps its picture.
    runner.Submit({QImage(), {TPictureFormat::Png, 0, 9}, target});
    ASSERT_TRUE(waitIdle(runner));
    EXPECT_FALSE(last.Ok);
    EXPECT_EQ(ReadAll(target), before);
    // A folder that does not exist.
    runner.Submit({sample(), {TPictureFormat::Png, 0, 9}, dir.filePath("none/p.png")});
    ASSERT_TRUE(waitIdle(runner));
    EXPECT_FALSE(last.Ok);
}

} // namespace

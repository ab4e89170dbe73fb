// Pictures of the side panels over real files for a person to look at (only
// with ORV_GRAB set): the file information of one file, the details panel of
// one file and the thumbnails of a file with several pictures.
#include "qa2env.h"

#include "ui/panels/infopanel.h"

#include <QPlainTextEdit>
#include <QSlider>

TEST(Qa2Look, SidePanelsOfOneFile)
{
    if (qEnvironmentVariableIsEmpty("ORV_GRAB")) GTEST_SKIP();
    const QString prefix = qEnvironmentVariable("ORV_GRAB");
    AlbumFolder album;
    FormMainEnv env;
    env.Answer(mrOk);
    E2eWindow w(env, {album.root});
    ASSERT_TRUE(w.ReadAndShow(album.root, 3));
    if (!w.form->Action("ActionShowInfo")->isChecked()) w.form->Action("ActionShowInfo")->trigger();
    w.Click(w.Col("TIT2"), w.Row("b.flac"));
    PumpUntil([] { return false; }, 500);
    w.form->grab().save(prefix + "qa2_look_info.png");
    w.form->Action("ActionShowDetail")->trigger();
    TInfoPanel* info = TInfoPanel::Of(*w.form);
    PumpUntil([&] { return !info->MemoDetail()->toPlainText().isEmpty(); });
    PumpUntil([] { return false; }, 300);
    w.form->grab().save(prefix + "qa2_look_detail.png");
    w.form->Panes.JvxSliderThumbSize->setValue(90);
    PumpUntil([] { return false; }, 300);
    w.form->grab().save(prefix + "qa2_look_thumbs.png");
}

// Pictures of the conversion dialogs for a person to look at: set ORV_GRAB to a
// file-name prefix and each page of the conversion dialog and the ID3
// conversion options dialog are saved as PNG files.
#include "convertenv.h"
#include "ui/convert/id3convertdlg.h"

#include <QTabWidget>

TEST(ConvertLook, GrabsEachPage)
{
    if (qEnvironmentVariableIsEmpty("ORV_GRAB")) GTEST_SKIP();
    const QString prefix = qEnvironmentVariable("ORV_GRAB");
    ConvertEnv e;
    e.AddTrack("/music/Artist/Album", "1-05 夜明けの歌", {"TRCK=5", "TIT2=夜明けの歌", "TPE1=Artist", "TALB=Album",
                                                         "TDRC=2020-07-04", "TPOS=1/2"});
    e.Show({"TIT2"});
    e.dlg->show();
    for (int page = 0; page < e.dlg->PageControl1->count(); ++page) {
        e.dlg->PageControl1->setCurrentIndex(page);
        QApplication::processEvents();
        e.dlg->grab().save(prefix + QStringLiteral("convert-page%1.png").arg(page));
    }
    e.dlg->hide();
    TID3ConvertDlg* id3 = TID3ConvertDlg::Of(*e.form);
    id3->show();
    QApplication::processEvents();
    id3->grab().save(prefix + QStringLiteral("id3convert.png"));
    id3->hide();
}

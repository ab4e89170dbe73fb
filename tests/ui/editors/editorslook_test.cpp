// Pictures of the editors for a person to look at: set ORV_GRAB to a file-name
// prefix and the table is saved as a PNG file with each editor kind open.
#include "ui/edit/editenv.h"
#include "ui/editors/celleditors.h"

TEST(EditorsLook, GrabsEachEditorOpen)
{
    if (qEnvironmentVariableIsEmpty("ORV_GRAB")) GTEST_SKIP();
    const QString prefix = qEnvironmentVariable("ORV_GRAB");
    EditEnv e;
    const QString delim(QChar(0x23CE));
    e.AddFile("a.mp3", {"TIT2=タイトル", "TPE1=a" + delim + "b", "TYER=1999", "TDRC=2020-05-06T10:20:30",
                        "TCON=(17)", "TIPL=producer=X\r\nmix=Y", "TCMP=1", "POPM=196", "COMM=one\r\ntwo"},
              0x0401);
    e.AddFile("b.m4a", {"TFLT=Normal", "chpl=00:00:00.000=Intro\r\n00:01:02.500=Next"}, 4);
    TTreeNode* cue = e.AddFile("c.cue", {"TPE1=one\r\ntwo\r\nthree"}, 8);
    cue->Data()->TrackCount = 3;
    e.Show({"TIT2", "TPE1", "TYER", "TDRC", "TCON", "TIPL", "TCMP", "POPM", "COMM", "TFLT", "chpl"});
    TCellEditors* editors = TCellEditors::Of(*e.form);
    const struct { const char* Key; int Row; } cells[] = {
        {"TIT2", 1}, {"TPE1", 1}, {"TYER", 1}, {"TDRC", 1}, {"TCON", 1}, {"TIPL", 1}, {"TCMP", 1},
        {"POPM", 1}, {"COMM", 1}, {"TFLT", 2}, {"chpl", 2}, {"TPE1", 3},
    };
    for (const auto& c : cells) {
        e.grid->FocusCell(e.Col(c.Key), c.Row, true);
        e.Run("ActionEditCell");
        QApplication::processEvents();
        e.form->grab().save(prefix + QStringLiteral("editor-%1-%2.png").arg(QString::fromLatin1(c.Key)).arg(c.Row));
        editors->Cancel();
    }
}

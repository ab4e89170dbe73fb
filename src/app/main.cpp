// Program entry: creates the application and the main window.
#include "controls/messagebox.h"
#include "platform/heap.h"
#include "platform/messages.h"
#include "platform/version.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    TuneHeapForFileReading();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orvandelle"));
    QApplication::setApplicationDisplayName(ProgramVersionInfo().ProductName);
    QApplication::setApplicationVersion(ProgramVersionInfo().FileVersion);
    InstallMessageBoxHandler();

    QMainWindow window;
    window.setWindowTitle(ProgramVersionInfo().ProductName);
    window.resize(1000, 700);
    SetMainWindowTarget(&window);
    window.show();
    return app.exec();
}

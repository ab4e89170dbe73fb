// Program entry: the application object, then the program's start, run and end.
#include "controls/messagebox.h"
#include "platform/heap.h"
#include "ui/main/application.h"
#include "ui/main/programentry.h"

int main(int argc, char** argv)
{
    TuneHeapForFileReading();
    TApplication app(argc, argv);
    NameApplication();
    InstallMessageBoxHandler();
    return RunProgram(app);
}

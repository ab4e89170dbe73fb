#pragma once
// The application object: an error raised inside a command and not handled
// there reaches the event loop, is shown in a message box, and the program
// goes on.
#include <QApplication>

class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

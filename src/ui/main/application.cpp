/*
 * Catches an Exception or std::exception escaping any event's handling and shows its message in an
 * error box.
 */
#include "ui/main/application.h"

#include "platform/dialogs.h"
#include "platform/exceptions.h"

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const Exception& e) {
        MessageDlg(e.Message, mtError, mbOK);
    } catch (const std::exception& e) {
        MessageDlg(QString::fromUtf8(e.what()), mtError, mbOK);
    }
    // After a caught error, the event counts as unhandled.
    return false;
}

#include "controls/messagebox.h"
#include "common/messagedialogs.h"
#include "common/monitorclamp.h"
#include "controls/messagedialogs.h"
#include "platform/dialogs.h"
#include "platform/version.h"

#include <QApplication>
#include <QCursor>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {

QVector<TMonitorArea> monitorAreas()
{
    QVector<TMonitorArea> areas;
    for (QScreen* s : QGuiApplication::screens()) areas.append({s->geometry(), s->availableGeometry()});
    return areas;
}

// At the cursor, or centred over the owner (else the active window, else the
// primary screen: a dialog before any window exists); then inside the work area
// of the monitor holding its centre.
void place(QMessageBox& box, const TMessageRequest& r)
{
    const QSize size = box.frameGeometry().size();
    QPoint topLeft;
    if (r.atCursor) {
        topLeft = QCursor::pos();
    } else {
        QWidget* ref = qobject_cast<QWidget*>(r.owner);
        if (!ref) ref = QApplication::activeWindow();
        QRect refRect = ref ? ref->frameGeometry() : QRect();
        if (!ref && QGuiApplication::primaryScreen()) refRect = QGuiApplication::primaryScreen()->availableGeometry();
        topLeft = CenteredTopLeft(refRect, size);
    }
    box.move(ClampToMonitorWorkArea(topLeft, size, monitorAreas()));
}

int showMessageBox(const TMessageRequest& r)
{
    QMessageBox box(qobject_cast<QWidget*>(r.owner) ? qobject_cast<QWidget*>(r.owner) : QApplication::activeWindow());
    // Messages hold file names, tag values and text read from the network:
    // shown as they are, never taken as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(r.text);
    box.setWindowTitle(r.caption.isEmpty() ? ProgramVersionInfo().ProductName : r.caption);
    switch (r.type) {
    case mtWarning: box.setIcon(QMessageBox::Warning); break;
    case mtError: box.setIcon(QMessageBox::Critical); break;
    case mtInformation: box.setIcon(QMessageBox::Information); break;
    case mtConfirmation: box.setIcon(QMessageBox::Question); break;
    case mtCustom: break;
    }
    struct Map { unsigned btn; QMessageBox::StandardButton std; int result; };
    static const Map map[] = {
        {mbYes, QMessageBox::Yes, mrYes}, {mbNo, QMessageBox::No, mrNo}, {mbOK, QMessageBox::Ok, mrOk},
        {mbCancel, QMessageBox::Cancel, mrCancel}, {mbAbort, QMessageBox::Abort, mrAbort},
        {mbRetry, QMessageBox::Retry, mrRetry}, {mbIgnore, QMessageBox::Ignore, mrIgnore},
        {mbYesToAll, QMessageBox::YesToAll, mrYesToAll}, {mbNoToAll, QMessageBox::NoToAll, mrNoToAll},
        {mbHelp, QMessageBox::Help, mrHelp}, {mbClose, QMessageBox::Close, mrClose}};
    QHash<QAbstractButton*, int> results;
    const int def = DefaultResultOf(r);
    for (const Map& m : map)
        if (r.buttons & m.btn) {
            QAbstractButton* b = box.addButton(m.std);
            results.insert(b, m.result);
            if (m.result == def) box.setDefaultButton(static_cast<QPushButton*>(b));
        }
    // "All" is no standard button of Qt's: it goes through the translators
    // like Qt's own button texts, so it reads in the same language as they do.
    if (r.buttons & mbAll)
        results.insert(box.addButton(QCoreApplication::translate("TMessageBox", "All"), QMessageBox::AcceptRole), mrAll);
    if (r.buttons & mbCancel) box.setEscapeButton(QMessageBox::Cancel);
    // Placed once shown: the box fixes its own size when it is shown.
    QTimer::singleShot(0, &box, [&box, &r] { place(box, r); });

    std::unique_ptr<TMessageDlgThread> countdown;
    if (r.timeoutSeconds > 0) {
        countdown = std::make_unique<TMessageDlgThread>(&box, quint32(r.timeoutSeconds) * 1000u, r.defaultResult);
        countdown->Start();
    }
    box.exec();
    if (countdown) {
        countdown->Terminate();
        countdown->WaitFor();
        if (countdown->TimedOut() && !box.clickedButton()) return r.defaultResult;
    }
    if (QAbstractButton* clicked = box.clickedButton()) return results.value(clicked, mrCancel);
    return mrCancel;
}

} // namespace

void InstallMessageBoxHandler() { SetMessageHandler(showMessageBox); }

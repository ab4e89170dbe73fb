#include "controls/messagebox.h"
#include "platform/dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

static int showMessageBox(const TMessageRequest& r)
{
    QMessageBox box(QApplication::activeWindow());
    box.setText(r.text);
    box.setWindowTitle(r.caption.isEmpty() ? QApplication::applicationDisplayName() : r.caption);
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
    if (r.buttons & mbAll) results.insert(box.addButton(QStringLiteral("All"), QMessageBox::AcceptRole), mrAll);
    if (r.buttons & mbCancel) box.setEscapeButton(QMessageBox::Cancel);
    if (r.timeoutSeconds > 0) QTimer::singleShot(r.timeoutSeconds * 1000, &box, [&box, def] { box.done(def); });
    const int rc = box.exec();
    if (QAbstractButton* clicked = box.clickedButton()) return results.value(clicked, mrCancel);
    return rc == def ? def : mrCancel;
}

void InstallMessageBoxHandler() { SetMessageHandler(showMessageBox); }

/*
 * Routes every message box through one replaceable handler held in a mutex-guarded global.
 * ShowMessageRequest takes a copy of the handler and calls it through TThread::Synchronize, so a
 * worker waits for the main thread's answer. With no handler it writes the text to standard error
 * and returns the default result. MessageDlg and MessageBox only build a TMessageRequest;
 * MessageBox also translates MB_* flags into buttons, type and default.
 */
#include "platform/dialogs.h"
#include "platform/thread.h"

#include <QMutex>
#include <cstdio>

static QMutex g_handlerMutex;
static TMessageHandler g_handler;

TMessageHandler SetMessageHandler(TMessageHandler handler)
{
    QMutexLocker lock(&g_handlerMutex);
    // The swap puts the new handler in place and hands back the old one inside a single locked
    // step.
    std::swap(g_handler, handler);
    return handler;
}

int DefaultResultOf(const TMessageRequest& r)
{
    if (r.defaultResult != mrNone) return r.defaultResult;
    // Without an explicit default, the first button of the set in this order wins. mbYesNoCancel
    // gives mrYes, mbRetry|mbCancel gives mrRetry, and an empty set gives mrOk.
    static const std::pair<unsigned, int> order[] = {
        {mbYes, mrYes}, {mbOK, mrOk}, {mbYesToAll, mrYesToAll}, {mbNo, mrNo}, {mbAll, mrAll},
        {mbAbort, mrAbort}, {mbRetry, mrRetry}, {mbIgnore, mrIgnore}, {mbNoToAll, mrNoToAll},
        {mbCancel, mrCancel}, {mbClose, mrClose}, {mbHelp, mrHelp}};
    for (const auto& [b, res] : order)
        if (r.buttons & b) return res;
    return mrOk;
}

int ShowMessageRequest(const TMessageRequest& request)
{
    TMessageHandler h;
    {
        // Only the copy is made under the lock. The handler runs unlocked, so it may itself call
        // SetMessageHandler without deadlocking on the non-recursive mutex.
        QMutexLocker lock(&g_handlerMutex);
        h = g_handler;
    }
    if (h) {
        // Dialogs live on the main thread; a worker's request waits for its answer there.
        int result = DefaultResultOf(request);
        // The result is preset to the default, and a failed Synchronize also returns the default.
        if (!TThread::Synchronize([&] { result = h(request); })) return DefaultResultOf(request);
        return result;
    }
    std::fprintf(stderr, "%s\n", request.text.toLocal8Bit().constData());
    return DefaultResultOf(request);
}

int MessageDlg(const QString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext, int defaultResult)
{
    TMessageRequest r;
    r.text = msg;
    r.type = type;
    r.buttons = buttons;
    r.helpContext = helpContext;
    r.defaultResult = defaultResult;
    return ShowMessageRequest(r);
}

void ShowMessage(const QString& msg) { MessageDlg(msg, mtCustom, mbOK); }

int MessageBox(const QString& text, const QString& caption, unsigned flags)
{
    TMessageRequest r;
    r.text = text;
    r.caption = caption;
    // The low nibble selects the button set; MB_OK and any value without a case give OK alone.
    switch (flags & 0xF) {
    case MB_OKCANCEL: r.buttons = mbOKCancel; break;
    case MB_ABORTRETRYIGNORE: r.buttons = mbAbortRetryIgnore; break;
    case MB_YESNOCANCEL: r.buttons = mbYesNoCancel; break;
    case MB_YESNO: r.buttons = mbYesNo; break;
    case MB_RETRYCANCEL: r.buttons = mbRetry | mbCancel; break;
    default: r.buttons = mbOK; break;
    }
    switch (flags & 0xF0) {
    case MB_ICONERROR: r.type = mtError; break;
    case MB_ICONQUESTION: r.type = mtConfirmation; break;
    case MB_ICONWARNING: r.type = mtWarning; break;
    case MB_ICONINFORMATION: r.type = mtInformation; break;
    default: r.type = mtCustom; break;
    }
    // The n-th button of the set is the default for MB_DEFBUTTONn.
    static const std::pair<unsigned, int> order[] = {
        {mbYes, mrYes}, {mbOK, mrOk}, {mbAbort, mrAbort}, {mbRetry, mrRetry}, {mbNo, mrNo},
        {mbIgnore, mrIgnore}, {mbCancel, mrCancel}};
    // Bits 8–11 give a zero-based index among the set's buttons. For MB_YESNOCANCEL |
    // MB_DEFBUTTON2 the buttons present are Yes and No, so the default is mrNo. An index past the
    // end leaves mrNone, and DefaultResultOf then picks the first button.
    const int want = int((flags >> 8) & 0xF);
    int n = 0;
    for (const auto& [b, res] : order)
        if (r.buttons & b) {
            if (n == want) { r.defaultResult = res; break; }
            ++n;
        }
    return ShowMessageRequest(r);
}

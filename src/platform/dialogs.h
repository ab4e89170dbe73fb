#pragma once
// Message boxes. Every call goes through one replaceable handler: the program
// installs one that shows a real dialog, tests install one that answers.
// Modal results and Windows-style button IDs use the same numbers.
#include <QObject>
#include <QString>
#include <functional>

enum TModalResult {
    mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7,
    mrClose = 8, mrHelp = 9, mrTryAgain = 10, mrContinue = 11, mrAll = 12, mrNoToAll = 13, mrYesToAll = 14,
};
// Windows MessageBox return values (same numbers as the modal results).
enum { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// Button set as bit flags.
enum TMsgDlgBtn : unsigned {
    mbYes = 1u << 0, mbNo = 1u << 1, mbOK = 1u << 2, mbCancel = 1u << 3, mbAbort = 1u << 4,
    mbRetry = 1u << 5, mbIgnore = 1u << 6, mbAll = 1u << 7, mbNoToAll = 1u << 8, mbYesToAll = 1u << 9,
    mbHelp = 1u << 10, mbClose = 1u << 11,
};
using TMsgDlgButtons = unsigned;
constexpr TMsgDlgButtons mbYesNo = mbYes | mbNo;
constexpr TMsgDlgButtons mbYesNoCancel = mbYes | mbNo | mbCancel;
constexpr TMsgDlgButtons mbOKCancel = mbOK | mbCancel;
constexpr TMsgDlgButtons mbAbortRetryIgnore = mbAbort | mbRetry | mbIgnore;

// MessageBox style flags (the subset the program uses).
enum : unsigned {
    MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5, MB_ICONHAND = 0x10, MB_ICONERROR = 0x10, MB_ICONSTOP = 0x10, MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30, MB_ICONWARNING = 0x30, MB_ICONASTERISK = 0x40, MB_ICONINFORMATION = 0x40,
    MB_DEFBUTTON1 = 0x0, MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200, MB_TOPMOST = 0x40000,
};

struct TMessageRequest {
    QString text;
    QString caption;            // empty: the program's title
    TMsgDlgType type = mtInformation;
    TMsgDlgButtons buttons = mbOK;
    int defaultResult = mrNone; // the button that Enter presses (mrNone: the first)
    int helpContext = 0;
    int timeoutSeconds = 0;     // > 0: the dialog closes itself with defaultResult as it stands (mrNone gives 0)
    // Placement: top-left corner at the mouse cursor, or centred over `owner`
    // (a window; null = the active window). Either way the dialog is then kept
    // inside the work area of its monitor.
    bool atCursor = false;
    QObject* owner = nullptr;
};

using TMessageHandler = std::function<int(const TMessageRequest&)>;

// Installs a handler and returns the previous one. With no handler, a request
// is written to standard error and answered with its default result.
TMessageHandler SetMessageHandler(TMessageHandler handler);
int ShowMessageRequest(const TMessageRequest& request);

int MessageDlg(const QString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext = 0,
               int defaultResult = mrNone);
void ShowMessage(const QString& msg);
// Windows-style message box: `flags` are MB_* values; returns IDOK, IDYES, ...
int MessageBox(const QString& text, const QString& caption, unsigned flags);

// The result a dialog gives when the user just presses Enter.
int DefaultResultOf(const TMessageRequest& request);

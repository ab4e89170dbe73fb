/*
 * Builds the request for a message that can close itself and hands it to ShowMessageRequest, next
 * to the plain helpers for its text, caption and position. MessageDlgTimeout appends the closing
 * notice only when seconds > 0, turns the default button into its modal result and limits the
 * seconds; the three wrappers only fix the owner, the placement at the cursor or the default
 * button.
 */
#include "common/messagedialogs.h"
#include "common/programinfo.h"

int TimeoutResultOf(unsigned defaultButton)
{
    switch (defaultButton) {
    case mbYes: return mrYes;
    case mbNo: return mrNo;
    case mbOK: return mrOk;
    case mbCancel: return mrCancel;
    case mbAbort: return mrAbort;
    case mbRetry: return mrRetry;
    case mbIgnore: return mrIgnore;
    case mbAll: return mrAll;
    case mbNoToAll: return mrNoToAll;
    case mbYesToAll: return mrYesToAll;
    case mbHelp: return mrHelp;
    case mbClose: return mrClose;
    default: return mrNone;
    }
}

QString ClosingNotice(unsigned seconds, bool japanese)
{
    if (japanese) return QStringLiteral("\n\n%1秒後に自動で閉じます").arg(seconds);
    return QStringLiteral("\n\nThis dialog closes after %1 seconds.").arg(seconds);
}

QString CountdownCaption(const QString& startCaption, quint32 timeoutMs, quint32 elapsedMs)
{
    // Adding 500 before dividing rounds to the nearest second: a 10000 ms time-out with 2600 ms
    // elapsed gives (7400 + 500) / 1000 = 7. The qint64 arithmetic lets an overrun go negative
    // instead of wrapping, and qMax then shows 0.
    const qint64 remain = (qint64(timeoutMs) - qint64(elapsedMs) + 500) / 1000;
    return startCaption + QStringLiteral(" (remain %1 sec)").arg(qMax<qint64>(remain, 0));
}

QPoint CenteredTopLeft(const QRect& reference, const QSize& size)
{
    return QPoint(reference.left() + (reference.width() - size.width()) / 2,
                  reference.top() + (reference.height() - size.height()) / 2);
}

int MessageDlgTimeout(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons, unsigned defaultButton,
                      QObject* owner, unsigned seconds, bool atCursor)
{
    TMessageRequest r;
    r.text = seconds > 0 ? text + ClosingNotice(seconds, IsJapaneseUI()) : text;
    r.type = type;
    r.buttons = buttons;
    r.defaultResult = TimeoutResultOf(defaultButton);
    // The cap of 4294967 seconds is the largest count whose milliseconds (4294967000) still fit in
    // a quint32 like CountdownCaption's timeoutMs; it also keeps the int positive.
    r.timeoutSeconds = int(qMin(seconds, 4294967u));
    r.atCursor = atCursor;
    r.owner = owner;
    return ShowMessageRequest(r);
}

int MessageDlgCentered(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons, QObject* owner, unsigned seconds)
{
    return MessageDlgTimeout(text, type, buttons, mbOK, owner, seconds, false);
}

int MessageDlgAtCursor(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons, unsigned defaultButton,
                       unsigned seconds)
{
    return MessageDlgTimeout(text, type, buttons, defaultButton, nullptr, seconds, true);
}

int MessageDlgAtCursorOk(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons, unsigned seconds)
{
    return MessageDlgTimeout(text, type, buttons, mbOK, nullptr, seconds, true);
}

#pragma once
// Builds a TFormMain the way the program does, on a settings file in a private
// temporary folder (also the application-data and temporary folder of the
// test), with message boxes answered by the test.
//
//   FormMainEnv env;                 // or FormMainEnv env(iniBytes) for a given settings file
//   TFormMain& form = env.Create();  // constructed and shown: the settings are read
//   env.Answer(mrNo);                // answers every message box from now on
//   env.Close();                     // the closing sequence; true when the window closed
//   env.Destroy();                   // destroys the window: the settings file is written
#include "model/mediainfo.h"
#include "platform/dialogs.h"
#include "settings/settingsini.h"
#include "support/envguard.h"
#include "support/testsupport.h"
#include "ui/main/formmain.h"
#include "ui/main/programentry.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>

class FormMainEnv {
public:
    // Without settings bytes no settings file exists before the start.
    explicit FormMainEnv(const QByteArray* iniBytes = nullptr)
        : FEnv({"APPDATA", "XDG_CONFIG_HOME", "TEMP", "TMPDIR"})
    {
        qputenv("APPDATA", FDir.path().toUtf8());
        qputenv("TEMP", FDir.filePath(QStringLiteral("tmp")).toUtf8());
        QDir().mkpath(FDir.filePath(QStringLiteral("tmp")));
        IniPath = FDir.filePath(QStringLiteral("orvandelle.ini"));
        if (iniBytes) WriteAll(IniPath, *iniBytes);
        FPrevious = SetMessageHandler([this](const TMessageRequest& r) {
            Asked.append(r);
            return FAnswer ? FAnswer(r) : DefaultResultOf(r);
        });
        PrepareSettingsFile(IniPath);
        StartTagServices();
    }
    ~FormMainEnv()
    {
        Form.reset();
        ShutdownTagIO();   // as the program's entry ends: the media-information handle is released
        DiscardSettingsIni();
        SetMessageHandler(FPrevious);
    }

    TFormMain& Create()
    {
        Form = std::make_unique<TFormMain>();
        Form->show();
        QApplication::processEvents();
        return *Form;
    }
    bool Close()
    {
        const bool closed = Form->close();
        QApplication::processEvents();
        return closed;
    }
    void Destroy() { Form.reset(); }

    void Answer(int result) { FAnswer = [result](const TMessageRequest&) { return result; }; }
    void Answer(std::function<int(const TMessageRequest&)> fn) { FAnswer = std::move(fn); }

    QString Path(const QString& name) const { return FDir.filePath(name); }

    QString IniPath;
    std::unique_ptr<TFormMain> Form;
    QList<TMessageRequest> Asked;

private:
    QTemporaryDir FDir;
    EnvGuard FEnv;
    TMessageHandler FPrevious;
    std::function<int(const TMessageRequest&)> FAnswer;
};

// Runs `open`, a command that shows `dialog`, and `inside` once the dialog
// shows: a modal dialog runs its own event loop until it closes, so `inside`
// runs from a timer in that loop. True when the dialog came up.
inline bool WhenShown(QWidget* dialog, const std::function<void()>& open, const std::function<void()>& inside)
{
    bool shown = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (shown || !dialog->isVisible()) return;
        shown = true;
        poll.stop();
        inside();
    });
    poll.start();
    open();
    return shown;
}

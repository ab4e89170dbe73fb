#pragma once
// Encodes the picture dialog's pictures off the window's thread, one job at a
// time and in order. A job encodes a picture, puts the bytes into its target
// file (a new file renamed into place, so a failed job never leaves a partial
// or empty file there) and decodes them again for the preview. A job asked for
// while one runs waits; a newer request replaces a waiting one, so moving a
// slider runs only the jobs the encoder can keep up with, and the last one
// always runs. Main thread only.
#include "model/imaging/pictureencoder.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

struct TEncodeRequest {
    QImage Image;
    TEncodeSettings Settings;
    QString Target;
};

struct TEncodeOutcome {
    quint64 Id = 0;
    bool Ok = false;
    qint64 Size = 0;     // bytes written
    QImage Picture;      // the written bytes decoded
    QString Target;
};

class TEncodeRunner : public QObject {
public:
    using QObject::QObject;
    // Queues a job; returns its id (ids grow with every request).
    quint64 Submit(const TEncodeRequest& request);
    // The id of the newest request.
    quint64 LatestId() const { return FLatest; }
    // True while a job runs or waits.
    bool Busy() const { return FRunning || FPending.has_value(); }
    // Told of every job that ran, in order.
    std::function<void(const TEncodeOutcome&)> Done;

private:
    void start(const TEncodeRequest& request, quint64 id);
    void finished(const TEncodeOutcome& outcome);

    quint64 FLatest = 0;
    bool FRunning = false;
    std::optional<std::pair<TEncodeRequest, quint64>> FPending;
};

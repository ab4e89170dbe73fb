#pragma once
// Fetches a dropped picture link on a worker: the HTTP client with its limits,
// then the answer decoded as a picture within the drop's limits. The result
// reaches the main thread through `done` (a null image when anything failed).
#include "model/dropdata/droplimits.h"
#include "net/httpclient.h"

#include <QImage>
#include <QString>
#include <functional>

// Starts the worker; it frees itself when it ends.
void StartPictureDownload(const QString& link, const THttpLimits& http, const TDropLimits& limits,
                          std::function<void(const QImage&)> done);

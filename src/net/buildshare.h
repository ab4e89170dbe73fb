#pragma once
// Where the latest builds lie on the in-house network: configured file servers,
// each a host and the folder of latest builds it serves (mounted here), probed
// in order with one ICMP echo of 500 ms; the first that answers gives its folder.
#include <QString>
#include <QVector>
#include <functional>

struct TBuildShare {
    QString Host;
    QString Folder;
};
void SetBuildShares(const QVector<TBuildShare>& shares);
QVector<TBuildShare> BuildShares();

// The folder of the first share whose host answers `ping` (a result of 0 or
// more), with a trailing "/"; empty when none answers or none is configured.
QString LocateBuildFolder(const QVector<TBuildShare>& shares, const std::function<int(const QString&, quint32)>& ping);
// LocateBuildFolder over the configured shares with the real echo.
QString GetLatestBuildFolder();

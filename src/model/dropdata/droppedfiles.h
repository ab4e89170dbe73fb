#pragma once
// The files and folders of a drop: the "file" URLs of its text/uri-list (what
// file managers offer), turned into local paths. Other schemes never become
// paths: a web link is a link, and a URL of a remote or virtual file system
// (sftp:, smb:, trash:, a file URL naming another host) is left out.
#include "model/dropdata/droplimits.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QUrl>

class QMimeData;

// The local path of a "file" URL without a host (or with "localhost") whose
// path is absolute and holds no NUL, "." and ".." resolved; empty otherwise.
QString LocalPathOfUrl(const QUrl& url);
// The URLs of a text/uri-list block, in order, comment lines ("#") and blank
// lines skipped; nothing for a block above the list limit, and at most the
// names limit.
QList<QUrl> ParseUriList(const QByteArray& block, const TDropLimits& limits);
// The local paths of the drop's file URLs, in the drop's order.
QStringList DroppedFileNames(const QMimeData& data, const TDropLimits& limits);

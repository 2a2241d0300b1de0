#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

namespace vesk {

// A "text/uri-list" (RFC 2483) from another application, which is outside input: only the local
// files in it are taken.
class UriList {
public:
    // The file URLs of this host in the list, in order: "file:" URLs whose host is empty,
    // "localhost" or `hostName` (any case), with an absolute, percent-decoded path that holds no
    // NUL, and neither query nor fragment. Comment lines ("#") and blank lines are skipped; every
    // other line (web links, other hosts, text) is left out. Empty when nothing qualifies.
    static QList<QUrl> localFiles(const QByteArray& list, const QString& hostName);
};

} // namespace vesk

/*
 * Puts each line of the list through a chain of checks and drops it at the first one that fails.
 * What passes is rebuilt from its decoded path alone, so the results carry no host.
 */
#include "vesk/platform/linux/UriList.h"

namespace vesk {

QList<QUrl> UriList::localFiles(const QByteArray& list, const QString& hostName)
{
    QList<QUrl> files;
    for (QByteArray line : list.split('\n')) {
        line = line.trimmed(); // lines end in CR LF; some senders add blanks
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QUrl url = QUrl::fromEncoded(line, QUrl::StrictMode);
        if (!url.isValid() || url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0)
            continue;
        if (url.hasQuery() || url.hasFragment() || !url.userInfo().isEmpty() || url.port() != -1)
            continue;
        const QString host = url.host();
        if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0
            && (hostName.isEmpty() || host.compare(hostName, Qt::CaseInsensitive) != 0))
            continue;
        const QString path = url.path(QUrl::FullyDecoded);
        if (!path.startsWith(QLatin1Char('/')) || path.contains(QChar(0)))
            continue;
        files.append(QUrl::fromLocalFile(path));
    }
    return files;
}

} // namespace vesk

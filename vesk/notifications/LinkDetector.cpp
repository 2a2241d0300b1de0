#include "vesk/notifications/LinkDetector.h"

#include <QRegularExpression>

namespace vesk {

std::optional<QUrl> firstLink(const QString& text)
{
    // One pattern, so the earliest link of any form wins.
    static const QRegularExpression pattern(
        QStringLiteral(R"((?<scheme>\b[A-Za-z][A-Za-z0-9+.\-]{1,15}://[^\s<>"]+)|)"
                       R"((?<mailto>\bmailto:[^\s<>"]+)|)"
                       R"((?<www>\bwww\.[^\s<>"]+\.[^\s<>"]+)|)"
                       R"((?<email>\b[A-Za-z0-9._%+\-]+@[A-Za-z0-9\-]+(?:\.[A-Za-z0-9\-]+)*\.[A-Za-z]{2,}))"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    QString found = match.captured(0);
    // A link at the end of a sentence or in brackets keeps none of the punctuation around it.
    while (!found.isEmpty() && QStringLiteral(".,;:!?)]}'").contains(found.back()))
        found.chop(1);
    if (found.isEmpty())
        return std::nullopt;
    QString address = found;
    if (!match.captured(QStringLiteral("www")).isEmpty())
        address = QStringLiteral("http://") + found;
    else if (!match.captured(QStringLiteral("email")).isEmpty())
        address = QStringLiteral("mailto:") + found;
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return url;
}

} // namespace vesk

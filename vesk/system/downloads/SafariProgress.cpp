#include "vesk/system/downloads/SafariProgress.h"

#include "vesk/platform/OutsideFile.h"

#include <QXmlStreamReader>

namespace vesk {

namespace {

constexpr qint64 maxPlistBytes = 1024 * 1024;

std::optional<qint64> wholeNumber(const QString& element, const QString& text)
{
    if (element != QLatin1String("integer"))
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok || value < 0)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<SafariProgress> parseSafariProgress(const QByteArray& plist)
{
    if (plist.size() > maxPlistBytes)
        return std::nullopt;
    QXmlStreamReader xml(plist);
    // Only the keys of the top-level dictionary count; nested ones are skipped.
    int dictDepth = 0;
    bool sawTopDict = false;
    QString pendingKey;
    std::optional<qint64> received;
    std::optional<qint64> expected;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::DTD)
            continue; // the plist DOCTYPE; entities are never expanded
        if (token == QXmlStreamReader::StartElement) {
            const QString name = xml.name().toString();
            if (name == QLatin1String("dict")) {
                if (dictDepth == 0) {
                    if (sawTopDict)
                        return std::nullopt;
                    sawTopDict = true;
                }
                ++dictDepth;
                pendingKey.clear();
                continue;
            }
            if (dictDepth != 1) {
                if (name != QLatin1String("plist") && dictDepth == 0)
                    return std::nullopt;
                continue;
            }
            if (name == QLatin1String("key")) {
                pendingKey = xml.readElementText(QXmlStreamReader::SkipChildElements);
                continue;
            }
            const QString key = std::exchange(pendingKey, {});
            if (name == QLatin1String("array")) {
                xml.skipCurrentElement();
                continue;
            }
            const QString text = xml.readElementText(QXmlStreamReader::SkipChildElements);
            if (key == QLatin1String("DownloadEntryProgressBytesSoFar"))
                received = wholeNumber(name, text);
            else if (key == QLatin1String("DownloadEntryProgressTotalToLoad"))
                expected = wholeNumber(name, text);
        } else if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("dict")) {
            --dictDepth;
        }
    }
    if (xml.hasError() || !sawTopDict)
        return std::nullopt;
    SafariProgress progress;
    progress.received = received.value_or(0);
    if (expected && *expected > 0)
        progress.expected = expected;
    return progress;
}

std::optional<SafariProgress> readSafariProgress(const QString& bundlePath)
{
    // The bundle comes with whatever a download or an archive put in it: a FIFO or a device named
    // "Info.plist" must not hold the reader, and a link must not lead it elsewhere.
    const auto plist = OutsideFile::read(bundlePath + QStringLiteral("/Info.plist"), maxPlistBytes);
    if (const QByteArray* bytes = std::get_if<QByteArray>(&plist))
        return parseSafariProgress(*bytes);
    return std::nullopt;
}

} // namespace vesk

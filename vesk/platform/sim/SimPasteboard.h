/*
 * Keeps a clipboard in plain fields that a test can fill or inspect directly. Own writes and
 * simulated foreign copies all end in replace(), which swaps the whole contents, raises the change
 * count and emits changed(). The reading methods go through read(), which counts the attempt and
 * decides whether anything is answered.
 */
#pragma once

#include "vesk/platform/Pasteboard.h"

#include <QBuffer>
#include <QMap>

namespace vesk {

// An in-memory clipboard. `refuse` makes image writes fail (as when another client takes the
// clipboard straight back); `unanswered` makes every read time out, as a hung owner would;
// `oversized` names the types of the latest copy whose `contents` stand for a larger copy read
// only in part (set after the copy).
class SimPasteboard final : public Pasteboard {
    Q_OBJECT
public:
    using Pasteboard::Pasteboard;

    QMap<QString, QByteArray> contents;
    QImage image;
    std::optional<QString> owner;
    bool refuse = false;
    bool unanswered = false;
    QStringList oversized;
    // Mutable because the const reading methods count themselves here through read().
    mutable int reads = 0;

    qint64 changeCount() const override { return m_count; }
    QStringList types() const override { return read() ? contents.keys() : QStringList(); }
    QByteArray data(const QString& type) const override { return read() ? contents.value(type) : QByteArray(); }
    QList<QUrl> fileURLs() const override
    {
        QList<QUrl> files;
        // An unanswered read yields empty bytes, which split into one empty line; that makes an
        // invalid URL, so the result is an empty list. Trimming also removes the carriage return
        // that writeFiles() puts before each newline.
        for (const QByteArray& line : data(QStringLiteral("text/uri-list")).split('\n')) {
            const QUrl url(QString::fromUtf8(line.trimmed()), QUrl::StrictMode);
            if (url.isValid() && url.scheme() == QLatin1String("file")
                && (url.host().isEmpty() || url.host() == QLatin1String("localhost")))
                files << url;
        }
        return files;
    }
    std::optional<QString> text() const override
    {
        // Missing text gives no value, while a present but empty entry gives an empty string, so
        // callers can tell the two apart.
        if (!read() || !contents.contains(QStringLiteral("text/plain")))
            return std::nullopt;
        return QString::fromUtf8(contents.value(QStringLiteral("text/plain")));
    }
    bool lastReadTimedOut() const override { return unanswered; }
    QStringList oversizedTypes() const override { return oversized; }
    std::optional<QString> changeOwner() const override { return owner; }

    bool writeImage(const QImage& img) override
    {
        // Returning before replace() leaves the contents, the owner and the change count as they
        // were.
        if (refuse || img.isNull())
            return false;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        img.save(&buffer, "PNG");
        replace({{QStringLiteral("image/png"), png}}, std::nullopt);
        // Must follow replace(), which clears the image.
        image = img;
        return true;
    }
    void writeText(const QString& text) override { replace({{QStringLiteral("text/plain"), text.toUtf8()}}, std::nullopt); }
    void writeData(const QString& type, const QByteArray& bytes) override { replace({{type, bytes}}, std::nullopt); }
    void writeFiles(const QList<QUrl>& files) override
    {
        QByteArray list;
        for (const QUrl& url : files)
            list += url.toEncoded() + "\r\n";
        replace({{QStringLiteral("text/uri-list"), list}}, std::nullopt);
    }

    // Another application copies something.
    void copyFromElsewhere(const QString& type, const QByteArray& bytes, std::optional<QString> app = std::nullopt)
    {
        replace({{type, bytes}}, std::move(app));
    }
    void copyFromElsewhere(QMap<QString, QByteArray> offered, std::optional<QString> app = std::nullopt)
    {
        replace(std::move(offered), std::move(app));
    }

private:
    bool read() const
    {
        // Counted before the answer is decided, so timed-out reads count too.
        ++reads;
        return !unanswered;
    }
    void replace(QMap<QString, QByteArray> offered, std::optional<QString> app)
    {
        contents = std::move(offered);
        oversized.clear();
        image = {};
        owner = std::move(app);
        // Raised on every replacement, even with identical content: copying the same text twice
        // from a fresh object gives 1, then 2. It precedes the signal so that a directly connected
        // listener already reads the new count.
        ++m_count;
        emit changed();
    }

    qint64 m_count = 0;
};

} // namespace vesk

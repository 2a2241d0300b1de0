#pragma once

#include "vesk/platform/Pasteboard.h"

#include <QBuffer>
#include <QMap>

namespace vesk {

// An in-memory clipboard. `refuse` makes writes fail (as when another client takes the clipboard
// straight back).
class SimPasteboard final : public Pasteboard {
    Q_OBJECT
public:
    using Pasteboard::Pasteboard;

    QMap<QString, QByteArray> contents;
    QImage image;
    bool refuse = false;

    qint64 changeCount() const override { return m_count; }
    QStringList types() const override { return contents.keys(); }
    QByteArray data(const QString& type) const override { return contents.value(type); }
    bool writeImage(const QImage& img) override
    {
        if (refuse || img.isNull())
            return false;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        img.save(&buffer, "PNG");
        contents = {{QStringLiteral("image/png"), png}};
        image = img;
        ++m_count;
        emit changed();
        return true;
    }
    // Another application copies something.
    void copyFromElsewhere(const QString& type, const QByteArray& bytes)
    {
        contents = {{type, bytes}};
        image = {};
        ++m_count;
        emit changed();
    }

private:
    qint64 m_count = 0;
};

} // namespace vesk

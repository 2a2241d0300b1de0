#pragma once

#include "vesk/platform/Pasteboard.h"

namespace vesk {

// The desktop clipboard through QClipboard (the X11 CLIPBOARD selection).
class QtPasteboard final : public Pasteboard {
    Q_OBJECT
public:
    explicit QtPasteboard(QObject* parent = nullptr);

    qint64 changeCount() const override { return m_count; }
    QStringList types() const override;
    QByteArray data(const QString& type) const override;
    bool writeImage(const QImage& image) override;

private:
    qint64 m_count = 0;
};

} // namespace vesk

#pragma once

#include "vesk/platform/Pasteboard.h"

namespace vesk {

// The desktop clipboard through QClipboard: the X11 CLIPBOARD selection only (PRIMARY is never
// read). The count moves on each change Qt announces for that selection; Qt announces our own
// writes from inside the write and ignores the owner-change notices they cause, so a write is
// counted exactly once. The owner's application is looked up when the change is announced.
class QtPasteboard final : public Pasteboard {
    Q_OBJECT
public:
    // A read that takes this long got no answer: Qt gives up on a silent owner after 5 s.
    static constexpr qint64 unansweredAfterMs = 4000;

    explicit QtPasteboard(QObject* parent = nullptr);

    qint64 changeCount() const override { return m_count; }
    QStringList types() const override;
    QByteArray data(const QString& type) const override;
    QList<QUrl> fileURLs() const override;
    std::optional<QString> text() const override;
    bool lastReadTimedOut() const override { return m_timedOut; }
    std::optional<QString> changeOwner() const override { return m_owner; }

    bool writeImage(const QImage& image) override;
    void writeText(const QString& text) override;
    void writeData(const QString& type, const QByteArray& bytes) override;
    void writeFiles(const QList<QUrl>& files) override;

private:
    std::optional<QString> ownerApplication() const;

    qint64 m_count = 0;
    std::optional<QString> m_owner;
    mutable bool m_timedOut = false;
};

} // namespace vesk

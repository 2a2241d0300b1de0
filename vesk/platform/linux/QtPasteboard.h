#pragma once

#include "vesk/platform/Pasteboard.h"
#include "vesk/platform/linux/X11ClipboardReader.h"

#include <QThread>

#include <functional>
#include <memory>

namespace vesk {

// The desktop clipboard: the X11 CLIPBOARD selection only (PRIMARY is never read). Writes go
// through QClipboard. Another application's contents are fetched off the main thread over a
// connection of our own, one fetch at a time, and the change is announced once they are here, so
// every read answers at once from what was fetched: an owner that never answers or re-takes the
// clipboard endlessly never stalls the main thread. Changes arriving during a fetch are folded
// into one more fetch. Qt announces our own writes from inside the write and ignores the
// owner-change notices they cause, so a write is counted exactly once.
class QtPasteboard final : public Pasteboard {
    Q_OBJECT
public:
    // How long the owner may take over each answer before the fetch counts as unanswered.
    static constexpr int defaultAnswerWaitMs = 5000;

    // A compositor that hands Wayland programs' copies to X as their owner: which process it is
    // (asked off the main thread) and what a user is told about such copies.
    struct CompositorBridge {
        std::function<bool(pid_t)> isBridge;
        QString unknownOwners;
    };

    explicit QtPasteboard(QObject* parent = nullptr, int answerWaitMs = defaultAnswerWaitMs, CompositorBridge bridge = {});
    ~QtPasteboard() override;

    qint64 changeCount() const override { return m_count; }
    QStringList types() const override { return m_contents.types; }
    QByteArray data(const QString& type) const override;
    QList<QUrl> fileURLs() const override;
    std::optional<QString> text() const override;
    bool lastReadTimedOut() const override { return m_contents.unanswered; }
    QStringList oversizedTypes() const override { return m_contents.oversized; }
    // A bridged copy has no owner: the compositor only stands in for the program that copied.
    std::optional<QString> changeOwner() const override { return m_contents.owner; }
    QString unknownOwners() const override { return m_unknownOwners; }

    bool writeImage(const QImage& image) override;
    void writeText(const QString& text) override;
    void writeData(const QString& type, const QByteArray& bytes) override;
    void writeFiles(const QList<QUrl>& files) override;

    // Whether a fetch of another application's contents is under way.
    bool fetching() const { return m_fetching; }

private:
    void fetch();
    void fetched(quint64 generation, X11ClipboardReader::Contents contents);
    void announce(X11ClipboardReader::Contents contents);

    const int m_answerWaitMs;
    qint64 m_count = 0;
    // Bumped by each of our own writes: a fetch begun before one is stale.
    quint64 m_generation = 0;
    bool m_fetching = false;
    bool m_fetchAgain = false;
    X11ClipboardReader::Contents m_contents;
    // Our own image, encoded only when somebody asks for its bytes.
    QImage m_ownImage;
    // Owned by the fetching thread once it runs; outlives every fetch.
    std::unique_ptr<X11ClipboardReader> m_reader;
    const bool m_onX11;
    const QString m_unknownOwners;
    QThread m_thread;
    QObject* m_worker = nullptr;
};

} // namespace vesk

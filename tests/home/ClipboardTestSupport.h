#pragma once

// A clipboard store over the in-memory clipboard, on the manual scheduler and a clock that moves
// with it, writing its history into the test run's private History folder (emptied first).
#include "vesk/core/FileLocations.h"
#include "vesk/core/Scheduler.h"
#include "vesk/home/ClipboardStore.h"
#include "vesk/platform/sim/SimPasteboard.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTimeZone>

#include <functional>
#include <memory>

#include <sys/stat.h>

namespace vesk::test {

inline QByteArray pngBytes(int width, int height, QColor color = Qt::red)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// The permission bits of a path (never through a link), or -1.
inline int unixMode(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

struct ClipboardRig {
    // Noon local time, so a few hours either way stay on the same day.
    static QDateTime noon() { return QDateTime(QDate(2026, 3, 10), QTime(12, 0)); }

    ManualScheduler scheduler;
    SimPasteboard pasteboard;
    bool visible = true;
    QStringList ignored{QStringLiteral("org.keepassxc.KeePassXC")};
    std::unique_ptr<ClipboardStore> store;
    int copies = 0;
    // How start() reads the history: at once (the default), on the store's own thread, or held
    // back until the test runs `read` and then `takeIn`.
    enum class Reading { atOnce, ownThread, held } reading = Reading::atOnce;
    std::function<void()> read;
    std::function<void()> takeIn;

    ClipboardRig()
    {
        QDir(FileLocations::historyDir()).removeRecursively();
        make();
    }

    // A new store (a relaunch) over the same clipboard and History folder.
    void make()
    {
        ClipboardStore::Environment env;
        env.pasteboard = &pasteboard;
        env.scheduler = &scheduler;
        env.now = scheduler.clockFrom(noon());
        env.visible = [this] { return visible; };
        env.ignoredApps = [this] { return ignored; };
        if (reading != Reading::ownThread)
            env.readOffMainThread = [this](std::function<void()> r, std::function<void()> done) {
                read = std::move(r);
                takeIn = std::move(done);
                if (reading == Reading::atOnce) {
                    read();
                    takeIn();
                }
            };
        store = std::make_unique<ClipboardStore>(std::move(env));
        store->onCopy = [this] { ++copies; };
    }

    // Waits for the store's saves first: the path is about to be looked at.
    QString history(const QString& name = {}) const
    {
        if (store)
            store->waitForSaves();
        return name.isEmpty() ? FileLocations::historyDir() : QDir(FileLocations::historyDir()).filePath(name);
    }

    void copyText(const QString& text, std::optional<QString> app = std::nullopt)
    {
        pasteboard.copyFromElsewhere(QStringLiteral("text/plain"), text.toUtf8(), std::move(app));
    }
    // Copy, then one poll.
    void record(const QString& text)
    {
        copyText(text);
        store->poll();
    }
    const QList<ClipboardStore::Item>& items() const { return store->items.value(); }
    const QList<ClipboardStore::Item>& earlier() const { return store->earlier.value(); }
};

inline QString textOf(const ClipboardStore::Item& item)
{
    const auto* text = std::get_if<ClipboardStore::Item::Text>(&item.content);
    return text ? text->text : QString();
}

} // namespace vesk::test

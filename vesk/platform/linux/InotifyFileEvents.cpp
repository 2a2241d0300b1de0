/*
 * Watches single folders through inotify and delivers their changes in batches from one shared
 * worker thread. Starting a watch opens a descriptor on the caller's thread, then builds on the
 * worker the object that reads, gathers and delivers its events. The caller gets a handle whose
 * destruction ends the watch. Creating and destroying watches blocks on the worker's event loop,
 * so handles must be gone before the owning object stops that thread.
 */
#include "vesk/platform/linux/InotifyFileEvents.h"

#include <QFile>
#include <QMetaObject>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>

namespace vesk {

namespace {

// Creation, writes and attribute changes all fall through to changed.
FolderChange::Kind kindOf(quint32 mask)
{
    if (mask & IN_MOVED_FROM)
        return FolderChange::Kind::movedFrom;
    if (mask & IN_MOVED_TO)
        return FolderChange::Kind::movedTo;
    if (mask & IN_DELETE)
        return FolderChange::Kind::removed;
    return FolderChange::Kind::changed;
}

// Lives on the watcher thread: the inotify descriptor, its notifier and the gathering of changes.
class Watch final : public QObject {
public:
    Watch(int fd, QString folder, double coalesce, FileEvents::ChangeDelivery deliver)
        : m_fd(fd), m_folder(std::move(folder)), m_deliver(std::move(deliver))
    {
        m_gather.setSingleShot(true);
        // The interval is given in seconds: 0.25 becomes 250 ms.
        m_gather.setInterval(int(coalesce * 1000));
        QObject::connect(&m_gather, &QTimer::timeout, this, [this] { flush(); });
        m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
        QObject::connect(m_notifier, &QSocketNotifier::activated, this, [this] { read(); });
    }
    ~Watch() override { ::close(m_fd); }

private:
    void read()
    {
        // Events are read in place, hence the alignment; the size must hold at least one event
        // with its longest name, or the read fails.
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            // The descriptor is non-blocking, so an emptied queue ends the loop with an error
            // instead of stalling the thread.
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                // An overflow carries no path: the kernel dropped events, so a receiver can no
                // longer rely on the list being complete. Other events without a name concern the
                // folder itself and are skipped.
                if (e->mask & IN_Q_OVERFLOW)
                    m_pending.append(FolderChange{FolderChange::Kind::overflow, {}, 0});
                else if (e->len > 0)
                    m_pending.append(FolderChange{kindOf(e->mask),
                                                  m_folder + QLatin1Char('/') + QFile::decodeName(e->name), e->cookie});
                // The length includes the name's padding: "a.txt" takes 16 bytes after the 16-byte
                // header, so the next event starts 32 further on.
                at += ssize_t(sizeof(inotify_event) + e->len);
            }
        }
        // The first change after a quiet spell goes out at once; later ones wait for the gathering.
        if (!m_gather.isActive()) {
            flush();
            m_gather.start();
        }
    }
    void flush()
    {
        if (m_pending.isEmpty())
            return;
        const QList<FolderChange> changes = std::exchange(m_pending, {});
        m_deliver(changes);
        // Keeps the spacing while changes continue. With 0.5 s, changes at 0, 0.1 and 0.2 s go out
        // at 0 and 0.5 s; the timer finds nothing at 1.0 s and stays stopped.
        m_gather.start();
    }

    int m_fd;
    QString m_folder;
    FileEvents::ChangeDelivery m_deliver;
    QSocketNotifier* m_notifier;
    QTimer m_gather;
    QList<FolderChange> m_pending;
};

class Handle final : public FolderWatch {
public:
    explicit Handle(Watch* watch) : m_watch(watch) {}
    ~Handle() override
    {
        // A blocking call to the thread it is made from would deadlock, hence the direct delete.
        if (QThread::currentThread() == m_watch->thread())
            delete m_watch;
        else
            QMetaObject::invokeMethod(m_watch, [w = m_watch] { delete w; }, Qt::BlockingQueuedConnection);
    }

private:
    Watch* m_watch;
};

} // namespace

InotifyFileEvents::InotifyFileEvents()
{
    m_thread.setObjectName(QStringLiteral("vesk.file-events"));
    m_context.moveToThread(&m_thread);
    m_thread.start();
}

InotifyFileEvents::~InotifyFileEvents()
{
    m_thread.quit();
    m_thread.wait();
}

std::unique_ptr<FolderWatch> InotifyFileEvents::watch(const QString& folder, double coalesce, Delivery deliver)
{
    return start(folder, coalesce, IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB,
                 [deliver = std::move(deliver)](const QList<FolderChange>& changes) {
                     QStringList paths;
                     // Repeated paths collapse to their first place, and overflows are dropped for
                     // having no path.
                     for (const FolderChange& c : changes)
                         if (!c.path.isEmpty() && !paths.contains(c.path))
                             paths << c.path;
                     if (!paths.isEmpty())
                         deliver(paths);
                 });
}

// Unlike watch(), also reports removals and departures; the halves of a rename within the folder
// share a cookie.
std::unique_ptr<FolderWatch> InotifyFileEvents::watchChanges(const QString& folder, double coalesce,
                                                             ChangeDelivery deliver)
{
    return start(folder, coalesce,
                 IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB,
                 std::move(deliver));
}

std::unique_ptr<FolderWatch> InotifyFileEvents::start(const QString& folder, double coalesce, quint32 mask,
                                                      ChangeDelivery deliver)
{
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0)
        return nullptr;
    // Fails for anything but a directory. Events from here on queue in the kernel until the
    // notifier exists.
    if (inotify_add_watch(fd, QFile::encodeName(folder).constData(), mask | IN_ONLYDIR) < 0) {
        ::close(fd);
        return nullptr;
    }
    Watch* watch = nullptr;
    // Built on the worker so its timer and notifier belong there; calling this from a delivery
    // would deadlock.
    QMetaObject::invokeMethod(
        &m_context, [&] { watch = new Watch(fd, folder, coalesce, std::move(deliver)); }, Qt::BlockingQueuedConnection);
    return std::make_unique<Handle>(watch);
}

} // namespace vesk

#include "vesk/system/ScreenshotFileProvider.h"

#include "vesk/core/MainThread.h"
#include "vesk/system/ScreenshotFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>

namespace vesk {

QDateTime fileCreationDate(const QString& path)
{
    const QFileInfo info(path);
    const QDateTime birth = info.birthTime();
    return birth.isValid() ? birth : info.metadataChangeTime();
}

ScreenshotFileProvider::Watcher::Watcher(QString location, Capture onCapture, Clock now)
    : m_location(std::move(location)), m_onCapture(std::move(onCapture)), m_now(std::move(now)), m_startedAt(m_now())
{
}

ScreenshotFileProvider::Watcher::~Watcher() { stop(); }

void ScreenshotFileProvider::Watcher::start(FileEvents& events)
{
    m_events = &events;
    follow(false);
}

void ScreenshotFileProvider::Watcher::follow(bool appeared)
{
    if (!m_events)
        return;
    m_watch.reset();
    m_watchingFolder = false;
    if (QFileInfo(m_location).isDir()) {
        // Latency 0.2 s without defer: the first change at once, later ones gathered for 0.2 s.
        m_watch = m_events->watch(m_location, 0.2, [this](const QStringList& paths) { handleFolderEvents(paths); });
        m_watchingFolder = true;
        if (appeared) {
            // The tool makes the folder and writes the screenshot at once, before this watch began.
            QStringList paths;
            const QDir folder(m_location);
            for (const QString& name : folder.entryList(QDir::Files | QDir::NoDotAndDotDot))
                paths << folder.filePath(name);
            handleFolderEvents(paths);
        }
        return;
    }
    // Wait for the folder: watch its nearest existing parent for the next step of the way.
    QString next = QDir::cleanPath(m_location);
    QString parent = QFileInfo(next).path();
    while (!QFileInfo(parent).isDir() && parent != next) {
        next = parent;
        parent = QFileInfo(next).path();
    }
    if (parent == next)
        return;
    m_watch = m_events->watch(parent, 0.2, [this, next](const QStringList& paths) {
        if (paths.contains(next))
            postToMain(&m_mainContext, [this] { follow(true); });
    });
    // Made between the look and the watch: no event will tell.
    if (QFileInfo::exists(next))
        postToMain(&m_mainContext, [this] { follow(true); });
}

void ScreenshotFileProvider::Watcher::stop()
{
    m_events = nullptr;
    m_watch.reset();
    m_watchingFolder = false;
}

void ScreenshotFileProvider::Watcher::handleFolderEvents(const QStringList& paths)
{
    const QMutexLocker lock(&m_seenLock);
    for (const QString& path : paths) {
        if (m_seen.contains(path))
            continue;
        const QFileInfo info(path);
        if (!info.isFile())
            continue;
        const QDateTime created = fileCreationDate(path);
        if (!created.isValid())
            continue;
        const QStringList prefixes = screenshotNamePrefixes();
        const QString name = info.fileName();
        if (name.startsWith(QLatin1Char('.')))
            continue;
        if (!screenshotExtensions().contains(info.suffix().toLower()))
            continue;
        if (std::none_of(prefixes.begin(), prefixes.end(), [&](const QString& p) { return name.startsWith(p); }))
            continue;
        if (created < m_startedAt.addSecs(-2))
            continue;
        if (created.msecsTo(m_now()) >= 30000)
            continue;
        m_seen.insert(path);
        m_onCapture(ScreenshotInfo{QUrl::fromLocalFile(path), created});
    }
}

ScreenshotFileProvider::ScreenshotFileProvider(FileEvents& events, Clock now) : m_events(events), m_now(std::move(now)) {}

ScreenshotFileProvider::~ScreenshotFileProvider() { stop(); }

CapabilityState ScreenshotFileProvider::state(Capability) const
{
    const QString name = QFileInfo(screenshotFolder()).fileName();
    CapabilityState s;
    s.capability = Capability::screenshot;
    s.status = CapabilityStatus::available;
    s.path = ImplementationPath::filesystem;
    s.providerID = id();
    s.method = QStringLiteral("Screenshot folder (") + name + QLatin1Char(')');
    // This desktop asks nothing before a folder is read (no Desktop or Documents gate), so neither
    // the method nor the missing permissions name a question.
    return s;
}

void ScreenshotFileProvider::start(EventSink sink)
{
    // A second start without a stop must not leave the first watch delivering too.
    if (m_watcher)
        m_watcher->stop();
    m_emit = std::move(sink);
    watchFolder(screenshotFolder());
    followSpectacleSettings();
}

void ScreenshotFileProvider::watchFolder(const QString& folder)
{
    m_watcher = std::make_unique<Watcher>(
        folder,
        [this](const ScreenshotInfo& info) {
            postToMain(&m_mainContext, [this, info] {
                if (m_emit)
                    m_emit(SystemEvent::screenshotCaptured(info));
            });
        },
        m_now);
    m_watcher->start(m_events);
}

void ScreenshotFileProvider::followSpectacleSettings()
{
    m_settingsWatch.reset();
    if (screenshotToolFor(qEnvironmentVariable("XDG_CURRENT_DESKTOP")) != ScreenshotTool::spectacle)
        return;
    // The folder, not the file: Spectacle saves by writing a new file over the old one.
    const QString settings = spectacleSettingsFile();
    m_settingsWatch = m_events.watchChanges(QFileInfo(settings).path(), 0.2, [this, settings](const QList<FolderChange>& changes) {
        // Removed too: Spectacle's defaults apply again.
        const bool touched = std::any_of(changes.begin(), changes.end(), [&](const FolderChange& c) {
            return c.path == settings || c.kind == FolderChange::Kind::overflow;
        });
        if (touched)
            postToMain(&m_mainContext, [this] { spectacleSettingsChanged(); });
    });
}

void ScreenshotFileProvider::spectacleSettingsChanged()
{
    if (!m_watcher || !m_emit)
        return;
    const QString folder = screenshotFolder();
    if (folder == m_watcher->location())
        return;
    m_watcher->stop();
    watchFolder(folder);
}

void ScreenshotFileProvider::stop()
{
    m_settingsWatch.reset();
    m_watcher.reset();
    m_emit = nullptr;
}

} // namespace vesk

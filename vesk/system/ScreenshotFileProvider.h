#pragma once

#include "vesk/core/CapabilityProvider.h"
#include "vesk/core/Clock.h"
#include "vesk/platform/FileEvents.h"

#include <QMutex>
#include <QObject>
#include <QSet>

#include <functional>
#include <memory>

namespace vesk {

// The screenshot capability: watches the screenshot folder and reports each new screenshot file
// as screenshotCaptured, on the main thread.
class ScreenshotFileProvider final : public CapabilityProvider {
public:
    // Follows one folder's events on the file-events thread and reports each file that looks like a
    // fresh screenshot, once.
    class Watcher {
    public:
        using Capture = std::function<void(const ScreenshotInfo&)>;

        Watcher(QString location, Capture onCapture, Clock now);
        ~Watcher();
        Watcher(const Watcher&) = delete;
        Watcher& operator=(const Watcher&) = delete;

        // Without a watch (the folder cannot be watched) it silently reports nothing. A folder that
        // does not exist yet is waited for: its nearest existing parent is watched until it appears,
        // then it is watched and read once for the screenshots saved as it was made. Main thread.
        void start(FileEvents& events);
        void stop();

        // The filter, for each path of one delivery; runs on the delivering thread.
        void handleFolderEvents(const QStringList& paths);

        // Whether the screenshot folder itself is watched (not a parent waiting for it).
        bool watchesFolder() const { return m_watch && m_watchingFolder; }

        const QString& location() const { return m_location; }

    private:
        void follow(bool appeared);

        QString m_location;
        Capture m_onCapture;
        Clock m_now;
        FileEvents* m_events = nullptr;
        std::unique_ptr<FolderWatch> m_watch;
        bool m_watchingFolder = false;
        QMutex m_seenLock; // the folder's watch and the read after its creation can overlap
        QSet<QString> m_seen;
        QDateTime m_startedAt;
        // A parent's news hops to the main thread with this as context, so none runs after the watcher.
        QObject m_mainContext;
    };

    ScreenshotFileProvider(FileEvents& events, Clock now = systemClock());
    ~ScreenshotFileProvider() override;

    QString id() const override { return QStringLiteral("fs.screenshot-folder"); }
    ImplementationPath path() const override { return ImplementationPath::filesystem; }
    std::set<Capability> capabilities() const override { return {Capability::screenshot}; }

    CapabilityState state(Capability capability) const override;
    void start(EventSink sink) override;
    void stop() override;

    const Watcher* watcher() const { return m_watcher.get(); }

private:
    void watchFolder(const QString& folder);
    // Spectacle's settings can move its folder while vesk runs: its spectaclerc is followed.
    void followSpectacleSettings();
    void spectacleSettingsChanged();

    FileEvents& m_events;
    Clock m_now;
    EventSink m_emit;
    std::unique_ptr<Watcher> m_watcher;
    std::unique_ptr<FolderWatch> m_settingsWatch;
    // Captures hop to the main thread with this as their context, so none runs after the provider.
    QObject m_mainContext;
};

// A file's creation time: its birth time where the file system keeps one, else its status-change
// time; invalid when neither can be read.
QDateTime fileCreationDate(const QString& path);

} // namespace vesk

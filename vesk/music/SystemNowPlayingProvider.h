#pragma once

#include "vesk/core/Clock.h"
#include "vesk/core/Published.h"
#include "vesk/core/Scheduler.h"
#include "vesk/music/MusicProvider.h"

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <optional>

namespace vesk {

class ProcessTable;
class Workspace;

// What the system's media players report (MPRIS), read through our now-playing adapter: a child
// program that streams the chosen player's state as JSON lines ({"payload":{…}} in full, or
// {"diff":true,"payload":{…}} where null removes a key) and takes one-shot "send"/"seek" commands.
// The copy that runs is installed owner-only in the data folder and replaced when the shipped one
// differs. One streaming process is kept alive, restarted with a growing delay when it exits.
class SystemNowPlayingProvider final : public QObject, public MusicProvider {
    Q_OBJECT
public:
    enum class Status { off, running, failed };

    struct Adapter {
        QString resourceCopy;  // the adapter as shipped beside the application
        QString installFolder; // the folder the running copy goes in; empty: none
    };

    static constexpr auto adapterName = "vesk-nowplaying";
    // Adapter output is outside input: longer lines are dropped unread.
    static constexpr qsizetype maxLineBytes = 16 * 1024 * 1024;
    // A shipped adapter larger than this is not copied.
    static constexpr qint64 maxAdapterBytes = 256 * 1024 * 1024;
    // Exits in a row, without a payload between them, before the source gives up.
    static constexpr int maxRestarts = 5;
    // A reading lagging the extrapolated position by less than this does not move it back.
    static constexpr double jitterSeconds = 0.8;

    SystemNowPlayingProvider(Adapter adapter, Scheduler& scheduler, Clock clock, const Workspace* workspace,
                             ProcessTable* processes, QObject* parent = nullptr);
    ~SystemNowPlayingProvider() override;

    // "nowPlaying.systemWide"; absent or not a Boolean means on.
    static bool isEnabled();

    void start();
    void stop();
    // The installed adapter program, copying the shipped one when it is missing there or differs.
    std::optional<QString> installAdapter();
    void killStaleStreams(const QString& program);
    void runAdapter(const QStringList& arguments);
    void consumeAdapterOutput(const QByteArray& chunk);
    void applyNowPlayingState();
    void handleExit(int status);
    void reset();
    std::optional<QString> lookUpAppName(const std::optional<QString>& bundleID) const;

    const Published<Status>& status() const { return m_status; }
    const QJsonObject& state() const { return m_state; }
    int restarts() const { return m_restarts; }
    std::optional<QString> appName() const { return m_appName; }
    bool isStreaming() const { return m_process != nullptr; }
    QString installedProgram() const;

    QString name() const override;
    std::optional<QString> sourceBundleID() const override { return m_sourceID; }
    std::optional<MusicTrack> currentTrack() const override { return m_currentTrack; }
    std::optional<QByteArray> artwork() const override { return m_artwork; }
    PlaybackState playbackState() const override { return m_playbackState; }
    bool positionKnown() const override { return m_positionKnown; }
    void play() override;
    void pause() override;
    void next() override;
    void previous() override;
    // Negative seconds seek to 0; a target that is not finite is refused.
    void seek(double seconds) override;
    void queue(std::function<void(MusicQueue)> done) override;
    void playQueueItem(const QString&) override {}
    std::optional<QString> claimedBundleID() const override { return std::nullopt; }
    QString typeName() const override { return QStringLiteral("SystemNowPlayingProvider"); }

    // The whole microseconds of a seek target as decimal digits; none when not finite.
    static std::optional<QByteArray> microsecondsText(double seconds);
    // Artwork bytes from the adapter's Base64 text: strict decoding, and only bytes that read as a
    // picture within the image allocation limit.
    static std::optional<QByteArray> decodeArtwork(const QString& base64);

private:
    void handleLine(const QByteArray& line);
    void endProcess();

    Adapter m_adapter;
    Scheduler& m_scheduler;
    Clock m_clock;
    const Workspace* m_workspace;
    ProcessTable* m_processes;

    std::optional<QString> m_sourceID;
    std::optional<MusicTrack> m_currentTrack;
    PlaybackState m_playbackState;
    std::optional<QByteArray> m_artwork;
    bool m_positionKnown = false;
    std::optional<double> m_lastElapsed;
    std::optional<QString> m_lastStamp;
    Published<Status> m_status{Status::off};
    std::optional<QString> m_appName;
    QJsonObject m_state;
    QPointer<QProcess> m_process;
    quint64 m_generation = 0; // which process the buffer belongs to
    QByteArray m_buffer;
    qsizetype m_scanned = 0;   // bytes of m_buffer known to hold no line feed
    bool m_discarding = false; // inside an over-long line: skip to its line feed
    int m_restarts = 0;
    ScheduledWork m_restart;
};

QString toString(SystemNowPlayingProvider::Status status);

} // namespace vesk

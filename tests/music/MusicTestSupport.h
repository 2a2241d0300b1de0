#pragma once

#include "support/TestSupport.h"
#include "vesk/core/Scheduler.h"
#include "vesk/music/MusicProvider.h"
#include "vesk/music/SystemNowPlayingProvider.h"
#include "vesk/platform/sim/SimProcessTable.h"
#include "vesk/platform/sim/SimWorkspace.h"

#include <QBuffer>
#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QtEndian>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>

namespace vesk::test {

// A dedicated source whose state a test sets; commands are recorded.
class FakeSource final : public MusicProvider {
public:
    QString sourceName = QStringLiteral("Fake");
    std::optional<QString> bundleID;
    std::optional<QString> claimed;
    std::optional<MusicTrack> track;
    std::optional<QByteArray> art;
    PlaybackState state;
    bool known = false;
    QStringList commands;

    QString name() const override { return sourceName; }
    std::optional<QString> sourceBundleID() const override { return bundleID; }
    std::optional<MusicTrack> currentTrack() const override { return track; }
    std::optional<QByteArray> artwork() const override { return art; }
    PlaybackState playbackState() const override { return state; }
    bool positionKnown() const override { return known; }
    void play() override { commands << QStringLiteral("play"); }
    void pause() override { commands << QStringLiteral("pause"); }
    void next() override { commands << QStringLiteral("next"); }
    void previous() override { commands << QStringLiteral("previous"); }
    void seek(double seconds) override { commands << QStringLiteral("seek ") + QString::number(seconds); }
    void queue(std::function<void(MusicQueue)> done) override
    {
        done(MusicQueue{sourceName, {}, std::nullopt});
    }
    void playQueueItem(const QString& id) override { commands << QStringLiteral("playQueue ") + id; }
    std::optional<QString> claimedBundleID() const override { return claimed; }
    QString typeName() const override { return QStringLiteral("ScriptablePlayerProvider"); }

    // Stores nothing new; tells the watcher a report came.
    void report() { changed(); }
};

inline MusicTrack song(const QString& title, const QString& artist = QStringLiteral("Artist"))
{
    return MusicTrack{title + QStringLiteral("-id"), title, artist, std::nullopt, std::nullopt};
}

// One adapter output line.
inline QByteArray payloadLine(const QJsonObject& payload, bool diff = false)
{
    QJsonObject line{{QStringLiteral("payload"), payload}};
    if (diff)
        line.insert(QStringLiteral("diff"), true);
    return QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
}

// A small opaque picture, encoded as PNG.
inline QByteArray pngBytes(QColor color = QColor(20, 120, 220))
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A mono WAV of `seconds` of silence, tagged "Vesk Song" by "Vesk Band".
inline QByteArray taggedWav(int seconds = 1)
{
    auto le32 = [](quint32 v) {
        QByteArray b(4, 0);
        qToLittleEndian(v, b.data());
        return b;
    };
    auto le16 = [](quint16 v) {
        QByteArray b(2, 0);
        qToLittleEndian(v, b.data());
        return b;
    };
    auto tag = [&](const char* id, const QByteArray& text) {
        QByteArray value = text + '\0';
        if (value.size() % 2)
            value += '\0';
        return QByteArray(id) + le32(quint32(text.size() + 1)) + value;
    };
    const quint32 rate = 8000;
    const QByteArray fmt = QByteArray("fmt ") + le32(16) + le16(1) + le16(1) + le32(rate) + le32(rate * 2) + le16(2) + le16(16);
    const QByteArray info = QByteArray("INFO") + tag("INAM", "Vesk Song") + tag("IART", "Vesk Band") + tag("IPRD", "Vesk Album");
    const QByteArray list = QByteArray("LIST") + le32(quint32(info.size())) + info;
    const QByteArray samples(qsizetype(rate) * 2 * seconds, '\0');
    const QByteArray data = QByteArray("data") + le32(quint32(samples.size())) + samples;
    const QByteArray body = QByteArray("WAVE") + fmt + list + data;
    return QByteArray("RIFF") + le32(quint32(body.size())) + body;
}

inline QString veskBinaryDir() { return qEnvironmentVariable("VESK_BINARY_DIR"); }

// A system now-playing source on the manual scheduler whose adapter is the fake adapter program,
// installed into a temporary folder.
struct SystemSourceRig {
    ScopedDefaults defaults;
    QTemporaryDir dir;
    ManualScheduler scheduler;
    QDateTime epoch = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    Clock clock = scheduler.clockFrom(epoch);
    SimWorkspace workspace;
    SimProcessTable processes;
    std::shared_ptr<SystemNowPlayingProvider> system;
    SystemNowPlayingProvider& source;
    int changes = 0;

    explicit SystemSourceRig(QString resource = fixtureProgram(QStringLiteral("fake_nowplaying_adapter")))
        : system(std::make_shared<SystemNowPlayingProvider>(
              SystemNowPlayingProvider::Adapter{std::move(resource), dir.filePath(QStringLiteral("data/vesk"))}, scheduler,
              clock, &workspace, &processes)),
          source(*system)
    {
        source.setOnChange([this] { ++changes; });
    }
    QString installed() const { return dir.filePath(QStringLiteral("data/vesk/vesk-nowplaying")); }
    QDateTime now() const { return clock(); }
    void feed(const QJsonObject& payload, bool diff = false) { source.consumeAdapterOutput(payloadLine(payload, diff)); }
};

} // namespace vesk::test

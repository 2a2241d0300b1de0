#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>

#include <map>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace nowplaying {

// Follows every MPRIS player on the session bus and writes the chosen one's state to standard
// output as JSON lines: the whole payload when the stream starts or the chosen player changes,
// else only what changed ("diff": true, null for a key that went). Changes within the debounce
// interval make one line. The chosen player is the one that last started playing, else the one
// that last changed.
class PlayerStream final : public QObject {
    Q_OBJECT
public:
    // Artwork larger than this is not sent.
    static constexpr qint64 maxArtworkBytes = 10 * 1024 * 1024;
    // The first line waits this long at most for the players that run at start to answer.
    static constexpr int initialWaitMs = 2000;

    PlayerStream(QDBusConnection bus, int debounceMs);
    ~PlayerStream() override;
    void start();

private slots:
    void nameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);
    void propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated,
                           const QDBusMessage& message);
    void seeked(qlonglong position, const QDBusMessage& message);

private:
    struct Player {
        QString busName;
        QString owner; // unique name, which signals come from
        QString desktopEntry;
        QVariantMap metadata;
        QString status;
        double rate = 1;
        std::optional<qint64> position; // µs, read at positionAt
        QDateTime positionAt;
        quint64 startedPlaying = 0; // order of the last start of playback
        quint64 changed = 0;        // order of the last change
        QString artKey;             // the track and art address the artwork belongs to
        std::optional<QByteArray> artwork;
        QPointer<QNetworkReply> download;
    };

    void addPlayer(const QString& busName, const QString& owner);
    void removePlayer(const QString& busName);
    Player* playerByOwner(const QString& owner);
    void readAll(const QString& busName);
    void applyPlayerProperties(Player& player, const QVariantMap& values);
    void applyRootProperties(Player& player, const QVariantMap& values);
    void readPosition(const QString& busName);
    void touched(Player& player);
    void refreshArtwork(Player& player);
    void artworkArrived(const QString& busName, const QString& key, const QByteArray& bytes);
    void scheduleEmit();
    void emitNow();
    QJsonObject payloadOf(const Player& player) const;
    void writeLine(const QJsonObject& object);

    QDBusConnection m_bus;
    int m_debounceMs;
    QTimer m_debounce;
    std::map<QString, Player> m_players; // by bus name
    quint64 m_order = 0;
    int m_initialReads = 0; // replies the first line waits for
    QString m_chosen;       // bus name the last line described
    bool m_started = false; // a first line was written
    QJsonObject m_last;     // payload of the last line
    QNetworkAccessManager* m_network = nullptr;
};

} // namespace nowplaying

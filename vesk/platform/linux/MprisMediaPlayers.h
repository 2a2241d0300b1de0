#pragma once

#include "vesk/platform/MediaPlayers.h"

#include <QDBusConnection>
#include <QHash>

namespace vesk {

// MPRIS players on the session bus, named by their DesktopEntry. A player's name is read when it
// comes onto the bus (NameOwnerChanged) and when this starts; commands are asynchronous calls.
class MprisMediaPlayers final : public MediaPlayers {
    Q_OBJECT
public:
    static constexpr int callTimeoutMs = 10'000;

    explicit MprisMediaPlayers(QDBusConnection bus, QObject* parent = nullptr);

    bool isPresent(const QString& appID) const override;
    void send(const QString& appID, Command command, const std::optional<QUrl>& uri,
              std::function<void(Outcome)> done) override;

private slots:
    void nameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);

private:
    void readIdentity(const QString& busName);
    void call(const QString& busName, const QString& method, const QVariantList& arguments, std::function<void(Outcome)> done);

    QDBusConnection m_bus;
    QHash<QString, QString> m_appIDs; // by bus name, for players whose entry is known
};

} // namespace vesk

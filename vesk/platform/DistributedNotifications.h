#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

namespace vesk {

// Notifications that other applications post to every listener, by name with a user-info map
// (players announce their playback this way). Delivered on the main thread.
class DistributedNotifications : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void posted(const QString& name, const QVariantMap& userInfo);
};

} // namespace vesk

#pragma once

#include "vesk/music/MusicQueue.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace vesk {

// How the home panel asks the rest of the application to act. The composition root builds one
// bundle; each closure holds the application weakly and does nothing once it is gone.
struct HomeActions {
    std::function<void(const QString& action)> music;
    std::function<void(int minutes)> startTimer;
    std::function<void(const QString& action)> timer;
    // Answers through the callback, on the main thread.
    std::function<void(std::function<void(MusicQueue)>)> queue;
    std::function<void()> openSettings;
    std::function<void(const QString& id)> openNotification;
    std::function<void(const QString& id)> openEarlier;
    std::function<void(const QString& id)> clearNotification;
    std::function<void()> clearAllNotifications;
    std::function<void(const QString& id)> restoreNotification;
    std::function<void(const QStringList& ids)> markRead;
    std::function<void(const QString& action, const QString& id)> perform;
};

} // namespace vesk

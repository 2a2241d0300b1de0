#pragma once

#include "vesk/core/Pill.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QUrl>

#include <functional>

namespace vesk {

// What the island view can ask of the rest of the application. Built once by the window
// controller; every closure holds its targets weakly and does nothing once they are gone.
struct IslandActions {
    std::function<void(const QString& id)> openActivity;
    std::function<void(const QString& id)> closeActivity;
    std::function<void(const QString& id, int level)> setDetailLevel;
    std::function<void(const QString& action, const QString& id)> perform; // action text first
    std::function<void(const QString& id, bool hovering)> hoverActivity;
    std::function<void()> activateNotch;            // the click on the notch
    std::function<void(const QPointF& screenPoint)> pluckBegan; // screen coordinates, y up
    std::function<void(const QPointF& screenPoint)> pluckMoved;
    std::function<void()> pluckEnded;
    std::function<void(const QString& id)> retractPill;
    std::function<void(const QString& id)> backToList;
    std::function<void(const PillPresentation& pill)> openLegacyPill;
    std::function<void(bool hovering)> hoverLegacyPill;
    std::function<void()> openSettings;
    std::function<void()> quit;
};

// Where files dropped on the island go.
struct DropActions {
    std::function<void(const QList<QUrl>& files)> airDrop; // send them
    std::function<void(const QList<QUrl>& files)> hold;    // keep them in the file tray
};

} // namespace vesk

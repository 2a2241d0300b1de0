#pragma once

#include "vesk/core/Scheduler.h"
#include "vesk/island/model/NotchGeometry.h"
#include "vesk/island/shell/NotchGeometryService.h"
#include "vesk/platform/PanelWindow.h"

#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace vesk {

class AnimatedValue;
class AnimationEngine;
class IdleIsland;
class Screens;

// A small resting island at the top of every display that does not show the island (floating
// island on, more than one screen): clicking one brings the island there. Panels fade in over
// 0.3 s and out over 0.18 s; a panel that went is never reused. Main thread only.
class IdleIslands final : public QObject {
    Q_OBJECT
public:
    static constexpr double fadeIn = 0.3;
    static constexpr double fadeOut = 0.18;

    IdleIslands(Screens& screens, PanelWindowFactory makePanel, Scheduler& scheduler, AnimationEngine* engine,
                std::function<void(quint32 displayID)> onClick, QObject* parent = nullptr);
    ~IdleIslands() override;

    // Over a hardware notch, the notch itself; elsewhere 0.8 of the notch's size, centred on it,
    // 8 pt below the top of the screen (screen coordinates, y up).
    static QRectF islandRect(const NotchGeometry& geometry);

    // The island's own geometry and activation; the panels follow one main-loop turn later.
    void update(const NotchGeometry& geometry, NotchGeometryService::Activation activation);
    void rebuild();

    // The panel shown on a display (fading in or at rest); null when it has none.
    PanelWindow* panel(quint32 displayID) const;
    std::size_t panelCount() const { return m_panels.size(); }
    std::size_t leavingCount() const { return m_leaving.size(); }

private:
    struct Entry;
    void fadeOutAndDrop(std::unique_ptr<Entry> entry);

    Screens& m_screens;
    PanelWindowFactory m_makePanel;
    Scheduler& m_scheduler;
    AnimationEngine* m_engine;
    std::function<void(quint32)> m_onClick;
    std::optional<std::pair<NotchGeometry, NotchGeometryService::Activation>> m_last;
    std::map<quint32, std::unique_ptr<Entry>> m_panels;
    std::map<int, std::unique_ptr<Entry>> m_leaving;
    int m_nextLeaving = 0;
    ScheduledWork m_rebuild;
    QMetaObject::Connection m_observer;
};

} // namespace vesk

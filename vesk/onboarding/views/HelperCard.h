#pragma once

#include "vesk/core/Scheduler.h"
#include "vesk/island/motion/VeskMotion.h"
#include "vesk/onboarding/PermissionKind.h"

#include <QIcon>
#include <QPointF>
#include <QWidget>

#include <functional>
#include <memory>

class QMimeData;

namespace vesk {

// The card beside the desktop's settings window while a permission is guided, 440 × 92: our icon
// (drag it into the settings' list), what to switch on, a small switch that shows how, and a close
// button. A press anywhere else drags the card's window. Main thread only.
class HelperCard final : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize cardSize{440, 92};
    // The switch demonstration: on after 0.9 s, off 1.6 s later, and again.
    static constexpr double demoOffDelay = 0.9;
    static constexpr double demoOnDelay = 1.6;

    struct Callbacks {
        std::function<void()> close;
        std::function<void()> dragBegan;
        std::function<void(QPointF movedBy)> dragged; // global pixels, y down
        std::function<bool()> reduceMotion;           // none: the app's display option
    };
    // The switch moves on under a spring and back under a short ease, one frame every 1/60 s.
    static constexpr Animation switchOnMotion = Animation::springWith(SpringParameters::response(0.35, 0.8));
    static constexpr Animation switchOffMotion = Animation::easeInOut(0.25);
    static constexpr double frameSeconds = 1.0 / 60;

    HelperCard(PermissionKind kind, QIcon icon, QString executablePath, std::shared_ptr<Scheduler> scheduler,
               Callbacks callbacks, QWidget* parent = nullptr);
    ~HelperCard() override;

    PermissionKind kind() const { return m_kind; }
    QString title() const; // "Turn on vesk for <kind>"
    bool switchOn() const { return m_on; }
    // Where the drawn knob stands: 0 at the leading edge (off), 1 at the trailing edge (on).
    double switchPosition() const { return m_position; }
    bool switchMoving() const { return m_frame.isPending(); }
    // Ends the demonstration (the card is off screen); a new card starts its own.
    void stopDemo()
    {
        m_demo.cancel();
        m_frame.cancel();
    }

    QRectF iconRect() const;
    QRectF switchRect() const;
    QRectF closeRect() const;
    // What dragging the icon offers: our executable's file URL. The caller owns it.
    QMimeData* iconDragData() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    enum class Press { none, icon, close, background };
    void demoStep(bool turnOn);
    void switchFrame();

    PermissionKind m_kind;
    QIcon m_icon;
    QString m_executablePath;
    std::shared_ptr<Scheduler> m_scheduler;
    Callbacks m_callbacks;
    bool m_on = false;
    ScheduledWork m_demo;
    // The knob's movement: its animation, the time into it, and where it started.
    Animation m_motion;
    double m_elapsed = 0;
    double m_from = 0;
    SpringState m_spring;
    double m_position = 0;
    ScheduledWork m_frame;
    Press m_press = Press::none;
    QPointF m_pressGlobal;
};

} // namespace vesk

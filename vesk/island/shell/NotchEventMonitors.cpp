/*
 * Watches the application's window events through an event filter and passes clicks, scrolling and
 * key presses to the window controller. Pointer positions and press times go to the global input
 * first, so that the controller's decisions rest on the current event. Separately,
 * mouseDownMonitorInstaller() gives the geometry service a function that reports mouse downs
 * inside or outside this application for as long as the returned token is held.
 */
#include "vesk/island/shell/NotchEventMonitors.h"

#include "vesk/core/Scheduler.h"
#include "vesk/island/shell/NotchWindowController.h"
#include "vesk/platform/GlobalInput.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPointingDevice>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <cmath>

namespace vesk {

namespace {

// Calls its handler for every mouse down sent to a window of this application.
class LocalMouseDowns final : public QObject {
public:
    explicit LocalMouseDowns(std::function<void()> handler) : m_handler(std::move(handler))
    {
        // Installed on the application object, the filter sees events for its objects on the main
        // thread; Qt removes it when this object is destroyed.
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Widgets receive their own copy of a window's press, so testing for a window keeps the
        // handler from running again for the same click.
        if (watched->isWindowType()
            && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick))
            m_handler();
        return false;
    }

private:
    std::function<void()> m_handler;
};

} // namespace

NotchEventMonitors::NotchEventMonitors(NotchWindowController& controller, GlobalInput* input, Scheduler& scheduler)
    : m_controller(controller), m_input(input), m_scheduler(scheduler)
{
    if (auto* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

NotchEventMonitors::~NotchEventMonitors() = default;

NotchGeometryService::MouseDownMonitorInstaller NotchEventMonitors::mouseDownMonitorInstaller(GlobalInput* input)
{
    // The installer may be kept longer than the input; the QPointer then reads null and no monitor
    // is made.
    QPointer<GlobalInput> source(input);
    return [source](NotchGeometryService::MonitorScope scope, std::function<void()> handler) -> std::shared_ptr<void> {
        if (scope == NotchGeometryService::MonitorScope::local) {
            if (!QCoreApplication::instance())
                return nullptr;
            return std::make_shared<LocalMouseDowns>(std::move(handler));
        }
        if (!source)
            return nullptr;
        auto connection = std::make_shared<QMetaObject::Connection>(QObject::connect(
            source.data(), &GlobalInput::mouseDownOutside, source.data(),
            [handler = std::move(handler)](Qt::MouseButton, QPointF) { handler(); }));
        // The token's deleter does the disconnecting and holds its own reference to the
        // connection, so the handler stops when the last copy of the token is released.
        return std::shared_ptr<void>(connection.get(), [connection](void*) { QObject::disconnect(*connection); });
    };
}

std::optional<Trace::WindowDescription> NotchEventMonitors::ownWindow(quint64 windowNumber)
{
    for (QWindow* w : QGuiApplication::allWindows()) {
        // winId() would create a native window for one that has none yet, so the handle is tested
        // first.
        if (!w->handle() || w->winId() != WId(windowNumber))
            continue;
        QString name = QString::fromLatin1(w->metaObject()->className());
        // A top-level widget is backed by a window of Qt's own class, so the widget's class name
        // is the more telling one.
        if (QWidget* widget = QWidget::find(w->winId()))
            name = QString::fromLatin1(widget->metaObject()->className());
        if (w->type() == Qt::Popup)
            name += QStringLiteral(" (Popover)");
        return Trace::WindowDescription{name, QSizeF(w->size())};
    }
    return std::nullopt;
}

void NotchEventMonitors::notePanelPointer(const QWindow& window, const QMouseEvent& event)
{
    // The global input may hear of this pointer activity only after the panel's event (a pointer
    // warped onto the island and clicked at once, or moved and clicked within one read): hit-testing
    // then takes the position the event itself carries, not the one before it.
    if (!m_input || !window.handle() || quint64(window.winId()) != m_controller.m_panel->window().nativeId())
        return;
    const QPointF local = event.position();
    // With y up, bottom() (y plus height) is the panel's upper edge on screen. For a frame at
    // (600, 868) sized 240 by 32, the local point (10, 5) becomes (610, 895).
    const QRectF frame = m_controller.m_panel->window().frame();
    if (!std::isfinite(local.x()) || !std::isfinite(local.y()))
        return;
    // The panel's frame is in screen coordinates (y up); the event's position in the panel's (y down).
    m_input->pointerSeen(QPointF(frame.left() + local.x(), frame.bottom() - local.y()));
}

bool NotchEventMonitors::eventFilter(QObject* watched, QEvent* event)
{
    // Widgets get their own copy of a window's event; the window's is the one to look at.
    if (!watched->isWindowType())
        return false;
    // The isWindowType() test above is what makes this cast valid.
    auto* window = static_cast<QWindow*>(watched);
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        notePanelPointer(*window, *static_cast<QMouseEvent*>(event));
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // Has to come before handleMouseDown(), whose hit-testing should use the position of this
        // press.
        notePanelPointer(*window, *static_cast<QMouseEvent*>(event));
        if (m_input)
            m_input->pressSeen(static_cast<QMouseEvent*>(event)->timestamp());
        const quint64 number = quint64(window->winId());
        m_controller.handleMouseDown(true, number, ownWindow(number));
        return false;
    }
    case QEvent::Wheel: {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        ScrollPhases::Wheel w;
        // Qt's timestamp is in milliseconds: 12500 becomes 12.5 seconds.
        w.time = double(wheel->timestamp()) / 1000.0;
        w.angleDelta = QPointF(wheel->angleDelta());
        w.windowNumber = quint64(window->winId());
        // Without an input or a device the wheel record keeps its default device traits.
        if (m_input && wheel->pointingDevice()) {
            const ScrollDevice device = m_input->scrollDevice(wheel->pointingDevice()->systemId());
            w.isTouchpad = device.isTouchpad;
            w.naturalScrolling = device.naturalScrolling;
        }
        const ScrollEvent e = m_phases.phase(w);
        // Each wheel event within a gesture books the gesture's end again, gestureGap later. If
        // end() then has nothing to report, the controller is not called.
        if (m_phases.inGesture()) {
            m_gestureEnd = m_scheduler.schedule(ScrollPhases::gestureGap, [this] {
                if (const auto end = m_phases.end())
                    m_controller.handleScroll(*end);
            });
        }
        m_controller.m_lastUserInput = m_controller.now();
        // A true result stops the event here, so its window never receives it; false lets it go
        // on. The same holds for key presses below.
        return m_controller.handleScroll(e);
    }
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        return m_controller.handleEscape(key->key(), quint64(window->winId()));
    }
    default: return false;
    }
}

} // namespace vesk

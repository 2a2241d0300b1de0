/*
 * Runs the floating music panel from its appearance to its docking. show and popOut both build a
 * fresh window and view in makeWindow, place them and fade them in; from then on the view's
 * callbacks lead drags to placeWindow, moved and released. A release either stores the place or
 * calls dock, whose animation ends in hide, where window and view are destroyed. Scrolls come in
 * through an application-wide event filter and become skips or a dock in handleScroll. As y grows
 * upward, top() of a rectangle is its lower edge on screen and bottom() its upper one.
 */
#include "vesk/music/views/FloatingPlayer.h"

#include "vesk/core/Defaults.h"
#include "vesk/core/PreferenceKeys.h"
#include "vesk/island/motion/VeskMotion.h"
#include "vesk/music/MusicTrace.h"
#include "vesk/music/SkipFeedback.h"
#include "vesk/music/views/FloatingPlayerView.h"
#include "vesk/platform/GlobalInput.h"
#include "vesk/platform/Screens.h"

#include <QCoreApplication>
#include <QPainterPath>
#include <QPointingDevice>
#include <QWheelEvent>
#include <QWindow>

#include <charconv>
#include <cmath>
#include <limits>

namespace vesk {

namespace {

// to_chars ignores the locale, so no decimal comma can clash with the comma between the
// coordinates, and it writes the shortest text that reads back as the same double.
QString originNumber(double v)
{
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, v);
    return error == std::errc() ? QString::fromLatin1(text, int(end - text)) : QStringLiteral("0");
}

std::optional<double> originCoordinate(QStringView text)
{
    const QByteArray latin = text.trimmed().toLatin1();
    double v = 0;
    const char* begin = latin.constData();
    const char* end = begin + latin.size();
    // from_chars does not accept a leading plus sign, so it is stepped over.
    if (begin != end && *begin == '+')
        ++begin;
    const auto [stop, error] = std::from_chars(begin, end, v);
    // The whole text must be the number, so "12px" is refused. from_chars also reads "inf" and
    // "nan", which the finite test turns away.
    if (error != std::errc() || stop != end || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace

FloatingPlayer::FloatingPlayer(Setup setup, QObject* parent)
    : QObject(parent),
      m_setup(std::move(setup)),
      m_alpha(m_setup.env.engine, 1),
      m_rise(m_setup.env.engine, 0)
{
    m_alpha.onChange = [this](double alpha) {
        if (m_window)
            m_window->setAlpha(alpha);
    };
    m_rise.onChange = [this](double t) {
        // m_dockFrom only holds a current place while docking; without the flag a change of m_rise
        // could throw the panel back to an old one. Halfway through, the panel is 9 points up and
        // half transparent.
        if (m_window && m_docking) {
            m_window->setFrame(QRectF(m_dockFrom + QPointF(0, 18 * t), windowSize));
            m_window->setAlpha(1 - t);
        }
    };
}

FloatingPlayer::~FloatingPlayer()
{
    if (m_scrollMonitor)
        QCoreApplication::instance()->removeEventFilter(this);
}

double FloatingPlayer::pull(double dx, double dy)
{
    // From 300 points sideways on there is no pull at all. Within that the height decides: dy 200
    // gives 0, 140 gives 0.5, and 80 or less gives 1.
    if (std::abs(dx) >= 300)
        return 0;
    return std::clamp((200 - dy) / 120, 0.0, 1.0);
}

bool FloatingPlayer::nearDock(double dx, double dy)
{
    // These limits lie inside those of pull, so a card that would dock on release already pulls
    // with the full 1. A negative dy counts as near too.
    return std::abs(dx) < 260 && dy < 80;
}

QString FloatingPlayer::originText(QPointF origin)
{
    return QLatin1Char('{') + originNumber(origin.x()) + QStringLiteral(", ") + originNumber(origin.y()) + QLatin1Char('}');
}

QPointF FloatingPlayer::parseOrigin(const QString& text)
{
    QStringView t = QStringView(text).trimmed();
    // The size is tested first because front() and back() may not be called on an empty view.
    if (t.size() < 2 || t.front() != u'{' || t.back() != u'}')
        return {};
    const QStringView inner = t.mid(1, t.size() - 2);
    const qsizetype comma = inner.indexOf(u',');
    if (comma < 0)
        return {};
    const auto x = originCoordinate(inner.left(comma));
    const auto y = originCoordinate(inner.mid(comma + 1));
    // Text with a third number fails here as well: in "{1, 2, 3}" the second part is "2, 3", which
    // is not one number.
    if (!x || !y || std::abs(*x) > 1e6 || std::abs(*y) > 1e6)
        return {};
    return {*x, *y};
}

std::pair<double, double> FloatingPlayer::measure() const
{
    const QRectF notch = m_setup.notchRect ? m_setup.notchRect() : QRectF();
    const QRectF w = m_window ? m_window->frame() : QRectF();
    // y grows upward: the window's top edge is its largest y.
    const double dx = w.center().x() - notch.center().x();
    const double dy = notch.top() - (w.bottom() - 40);
    return {dx, dy};
}

void FloatingPlayer::reportPull(double pull, double dx, double dy)
{
    if (onPull)
        onPull(pull, dx, dy);
}

QPointF FloatingPlayer::keptOnScreen(QPointF origin) const
{
    if (!m_setup.screens)
        return origin;
    const std::vector<ScreenInfo> screens = m_setup.screens->screens();
    const QRectF frame(origin, windowSize);
    const ScreenInfo* nearest = nullptr;
    double best = std::numeric_limits<double>::infinity();
    for (const ScreenInfo& screen : screens) {
        // Overlapping one screen is enough to leave the origin as it is, even when part of the
        // panel hangs over the edge.
        if (screen.frame.intersects(frame))
            return origin;
        const QPointF c = frame.center();
        // Distance from the panel's centre to the screen's rectangle, axis by axis, 0 where the
        // centre lies within its span. For a screen from 0 to 1920 a centre at x 2000 gives 80.
        const double ddx = std::max({screen.frame.left() - c.x(), 0.0, c.x() - screen.frame.right()});
        const double ddy = std::max({screen.frame.top() - c.y(), 0.0, c.y() - screen.frame.bottom()});
        const double d = std::hypot(ddx, ddy);
        if (d < best) {
            best = d;
            nearest = &screen;
        }
    }
    if (!nearest)
        return origin;
    // A place saved on a screen that is gone would float the player where nobody sees it while the
    // island leaves the music out: bring it into the nearest screen's visible area.
    const QRectF area = nearest->visibleFrame.isValid() ? nearest->visibleFrame : nearest->frame;
    // The inner max keeps the upper limit from falling below the lower one, which std::clamp does
    // not allow. In an area narrower than the panel the origin lands on the area's left edge.
    return {std::clamp(origin.x(), area.left(), std::max(area.left(), area.right() - windowSize.width())),
            std::clamp(origin.y(), area.top(), std::max(area.top(), area.bottom() - windowSize.height()))};
}

void FloatingPlayer::show()
{
    if (m_floating.value())
        return;
    makeWindow();
    Defaults& defaults = m_setup.defaults ? *m_setup.defaults : Defaults::standard();
    QPointF origin;
    // A saved text that cannot be read counts as the place (0, 0), not as missing, so the default
    // place below is used only when nothing was saved.
    if (const auto saved = defaults.textValue(Pref::keyName(Pref::floatingPlayerOrigin.name)))
        origin = keptOnScreen(parseOrigin(*saved));
    else {
        const QRectF notch = m_setup.notchRect ? m_setup.notchRect() : QRectF();
        // Centred under the notch. The origin is the panel's lower edge, so with a height of 144
        // its upper edge lies 240 - 144 = 96 points below the notch.
        origin = QPointF(notch.center().x() - windowSize.width() / 2, notch.top() - 240);
    }
    placeWindow(origin);
    // The fade must start from 0 and the panel must already be transparent when it is raised, or
    // it would flash at full strength first.
    m_alpha.setImmediately(0);
    m_window->setAlpha(0);
    m_window->raise();
    // Set once the panel is built and placed, so whoever reacts to the change finds window() and
    // view() in place.
    m_floating.set(true);
    fadeIn();
}

void FloatingPlayer::popOut(QPointF at)
{
    if (m_floating.value())
        return;
    Trace::musicPlucked();
    if (m_setup.perform)
        m_setup.perform(QStringLiteral("pip"));
    makeWindow();
    // The given point becomes the panel's centre: (1000, 500) puts the origin at (796, 428).
    placeWindow(at - QPointF(windowSize.width() / 2, windowSize.height() / 2));
    m_alpha.setImmediately(0);
    m_window->setAlpha(0);
    m_window->raise();
    m_floating.set(true);
    fadeIn();
}

void FloatingPlayer::makeWindow()
{
    if (m_window) {
        // An older panel goes the same way as in hide: taken off screen, parted from its content,
        // then deleted before the view it showed.
        m_window->orderOut();
        m_window->setContent(nullptr);
    }
    m_window.reset();
    m_view.reset();
    m_window = m_setup.makePanel ? m_setup.makePanel() : nullptr;
    if (!m_window)
        return;
    m_window->setStaysOnTop(true);
    m_window->setAcceptsKeyboard(false);
    m_window->setClickThrough(false);
    // The callbacks reach this object through a QPointer, so one that runs after its destruction
    // does nothing.
    QPointer<FloatingPlayer> self(this);
    FloatingPlayerView::Callbacks callbacks;
    callbacks.perform = m_setup.perform;
    callbacks.dock = [self] {
        if (self)
            self->dock();
    };
    callbacks.dragBegan = [self] {
        // The view reports the whole distance since the press, not single steps, so each move is
        // added to this starting place. Adding it to the current frame would count earlier moves
        // again.
        if (self && self->m_window)
            self->m_dragWindowStart = self->m_window->frame().topLeft();
    };
    callbacks.dragged = [self](QPointF movedBy) {
        // While docking, m_rise sets the frame, and a drag still going on would fight it.
        if (!self || !self->m_window || self->m_docking)
            return;
        self->placeWindow(self->m_dragWindowStart + movedBy);
        self->moved();
    };
    callbacks.released = [self] {
        if (self)
            self->released();
    };
    // Static because the view subscribes to it and keeps that subscription after this method has
    // returned.
    static const Published<std::optional<NowPlayingInfo>> nothing{std::nullopt};
    m_view = std::make_unique<FloatingPlayerView>(m_setup.music ? *m_setup.music : nothing, m_setup.env, std::move(callbacks));
    m_view->setScale(1);
    m_window->setContent(m_view.get());
    updateRegions();
    // Scrolls over the panel are read while it floats.
    if (!m_scrollMonitor) {
        // The flag keeps a second makeWindow from installing the filter again; hide clears it.
        m_scrollMonitor = true;
        QCoreApplication::instance()->installEventFilter(this);
    }
}

void FloatingPlayer::updateRegions()
{
    if (!m_window || !m_view)
        return;
    m_window->setInputRegion(m_view->inputRegion());
    // Without a compositor only the card (and its back button) may show: the rest would be black.
    QPainterPath visible;
    const QRectF card = FloatingPlayerView::cardRect;
    visible.addRoundedRect(card, card.height() / 2, card.height() / 2);
    visible.addEllipse(m_view->backButtonRect());
    // The path becomes a single polygon here. Winding fill keeps the area shared by card and
    // button filled, where the odd-even rule would cut a hole.
    m_window->setVisibleRegion(QRegion(visible.toFillPolygon().toPolygon(), Qt::WindingFill));
}

void FloatingPlayer::placeWindow(QPointF origin)
{
    if (m_window)
        m_window->setFrame(QRectF(origin, windowSize));
}

bool FloatingPlayer::moveWindow(QPointF origin)
{
    if (!m_window)
        return false;
    placeWindow(origin);
    return true;
}

void FloatingPlayer::fadeIn()
{
    if (!m_view)
        return;
    // Jumps to the small size without animation, so that the growth to 1 has somewhere to start.
    m_view->setScale(0.86);
    m_alpha.animateTo(1, Animation::easeInOut(0.16));
    m_view->setScale(1, VeskMotion::emerge);
}

void FloatingPlayer::moved()
{
    if (!m_window)
        return;
    const auto [dx, dy] = measure();
    reportPull(pull(dx, dy), dx, dy);
}

void FloatingPlayer::released()
{
    if (!m_window)
        return;
    const auto [dx, dy] = measure();
    // Tested before anything is saved: a release near the notch docks and leaves the stored place
    // alone, so the next show uses the earlier one.
    if (nearDock(dx, dy)) {
        dock();
        return;
    }
    Defaults& defaults = m_setup.defaults ? *m_setup.defaults : Defaults::standard();
    const QPointF origin = m_window->frame().topLeft();
    defaults.write(Pref::floatingPlayerOrigin, originText(origin));
    Trace::floatingPlayerPlaced(origin);
    reportPull(0, 0, 0);
}

void FloatingPlayer::dock()
{
    // The back button, a swipe and a release can each ask for docking; requests after the first
    // are ignored until hide clears the flag.
    if (!m_window || m_docking)
        return;
    m_docking = true;
    Trace::floatingPlayerDocking();
    reportPull(1, 0, 0);
    // Kept before m_rise starts, because each of its frames is an offset from this place and not
    // from the frame before.
    m_dockFrom = m_window->frame().topLeft();
    m_rise.setImmediately(0);
    m_rise.animateTo(1, Animation::easeIn(0.24));
    if (m_view)
        m_view->setScale(0.86, VeskMotion::settle);
    QPointer<FloatingPlayer> self(this);
    // Planned for 0.24 s, the length of the rise, so the panel is removed when it has faded out.
    // Without a scheduler it runs at once and no animation is seen.
    auto done = [self] {
        if (!self)
            return;
        self->reportPull(0, 0, 0);
        self->hide();
    };
    if (m_setup.scheduler)
        m_dockDone = m_setup.scheduler->schedule(0.24, done);
    else
        done();
}

void FloatingPlayer::hide()
{
    if (m_window) {
        m_window->orderOut();
        m_window->setContent(nullptr);
    }
    m_window.reset();
    m_view.reset();
    m_docking = false;
    m_rise.setImmediately(0);
    // Comes after the window and view are gone, so listeners are not told that the player has left
    // while its panel still exists.
    m_floating.set(false);
    if (m_scrollMonitor) {
        m_scrollMonitor = false;
        QCoreApplication::instance()->removeEventFilter(this);
    }
    // Drops the planned end of a gesture, which belonged to the panel just closed.
    m_gestureEnd = {};
}

bool FloatingPlayer::handleScroll(const ScrollEvent& event)
{
    if (!m_window || event.windowNumber != m_window->nativeId())
        return false;
    // Momentum goes on after the fingers have lifted and would add distance they never covered.
    if (event.isMomentum || event.phase == ScrollPhase::none)
        return false;
    if (event.phase == ScrollPhase::began) {
        m_swipe = QSizeF(0, 0);
        m_swipeFired = false;
    }
    // After this a negative width means the fingers moved right-to-left and a negative height that
    // they moved up, whatever the scrolling preference.
    const double m = event.isDirectionInvertedFromDevice ? 1 : -1;
    // Steps add up over the gesture, so three of -15 make -45 and pass the limit of 40.
    m_swipe += QSizeF(event.scrollingDelta.x() * m, event.scrollingDelta.y() * m);
    // The rest of a gesture that has acted is swallowed, so one long swipe skips one track.
    if (m_swipeFired)
        return true;
    const double w = m_swipe.width();
    const double h = m_swipe.height();
    // The longer axis decides: a sum of (-45, 30) asks for the next track, while (-45, -60) fails
    // here and docks below.
    if (std::abs(w) > 40 && std::abs(w) > std::abs(h)) {
        m_swipeFired = true;
        Trace::floatingPlayerSwipe(w);
        if (m_setup.env.skip)
            m_setup.env.skip->fire(w < 0);
        if (m_setup.perform)
            m_setup.perform(w < 0 ? QStringLiteral("next") : QStringLiteral("previous"));
        return true;
    }
    if (h < -40 && std::abs(h) > std::abs(w)) {
        m_swipeFired = true;
        dock();
        return true;
    }
    // Movement under the limit, or downward, has no effect but still counts as taken.
    return true;
}

bool FloatingPlayer::eventFilter(QObject* watched, QEvent* event)
{
    // The input region depends on hovering, so it is worked out again here. Returning false lets
    // the view handle the event as well.
    if (event->type() == QEvent::HoverMove || event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        if (watched == m_view.get())
            updateRegions();
        return false;
    }
    // The filter sees a wheel event at the native window and again at the widgets under it; taking
    // only the window's keeps one step from counting twice. The type test also has to come before
    // the cast to QWindow.
    if (event->type() != QEvent::Wheel || !watched->isWindowType() || !m_window)
        return false;
    auto* window = static_cast<QWindow*>(watched);
    if (quint64(window->winId()) != m_window->nativeId())
        return false;
    const auto* wheel = static_cast<QWheelEvent*>(event);
    ScrollPhases::Wheel w;
    w.time = double(wheel->timestamp()) / 1000.0;
    w.angleDelta = QPointF(wheel->angleDelta());
    w.windowNumber = m_window->nativeId();
    if (m_setup.input && wheel->pointingDevice()) {
        const ScrollDevice device = m_setup.input->scrollDevice(wheel->pointingDevice()->systemId());
        w.isTouchpad = device.isTouchpad;
        w.naturalScrolling = device.naturalScrolling;
    }
    const ScrollEvent e = m_phases.phase(w);
    if (m_phases.inGesture() && m_setup.scheduler) {
        QPointer<FloatingPlayer> self(this);
        // Each step plans the end anew in place of the one before, so the gesture closes once
        // gestureGap has passed without another step.
        m_gestureEnd = m_setup.scheduler->schedule(ScrollPhases::gestureGap, [self] {
            if (self)
                if (const auto end = self->m_phases.end())
                    self->handleScroll(*end);
        });
    }
    return handleScroll(e);
}

} // namespace vesk

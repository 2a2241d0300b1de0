/*
 * Chooses the screen for the island and publishes that screen's geometry. The constructor computes
 * a first value and connects the signals; after that, screen changes, wake, settings changes and
 * clicks on another screen lead to refresh(), which is also where click monitors come and go. The
 * cached policy and activation hold what the settings last said, so defaultsChanged() can tell a
 * real change from an unrelated one. A moved-to display, when set, overrides the policy until
 * refresh() or a policy change drops it.
 */
#include "vesk/island/shell/NotchGeometryService.h"

#include "vesk/core/Defaults.h"
#include "vesk/core/Preferences.h"
#include "vesk/platform/SessionEvents.h"

namespace vesk {

namespace {

// Half-open, like the window system's own test: a point on the shared edge of two screens side by
// side belongs to the one on the right (or above).
bool frameContains(const QRectF& frame, const QPointF& p)
{
    // With frames spanning 0 to 1920 and 1920 to 3840, x = 1920 fails the first test and passes
    // the second. QRectF::contains() would accept the point in both.
    return p.x() >= frame.left() && p.x() < frame.right() && p.y() >= frame.top() && p.y() < frame.bottom();
}

} // namespace

NotchGeometryService::NotchGeometryService(Screens& screens, MouseDownMonitorInstaller installMonitor,
                                           SessionEvents* session, QObject* parent)
    : QObject(parent)
    , m_screens(screens)
    , m_installMonitor(std::move(installMonitor))
{
    m_island = floatingIslandEnabled();
    m_policy = storedPolicy();
    m_activation = storedActivation();
    const auto first = screenFor(m_policy, m_screens.pointerLocation());
    // Set before any signal is connected, so readers find a usable value straight after
    // construction, even with no screen attached.
    geometry.set(first ? NotchGeometry::forScreen(*first) : NotchGeometry::defaultGeometry());

    m_observers.push_back(connect(&m_screens, &Screens::screensChanged, this, &NotchGeometryService::refresh));
    m_observers.push_back(connect(&Defaults::standard(), &Defaults::changed, this, [this] { defaultsChanged(); }));
    if (session) {
        m_observers.push_back(connect(session, &SessionEvents::systemDidWake, this, &NotchGeometryService::refresh));
        // The signal reports both directions; only displays coming back on call for a
        // recomputation.
        m_observers.push_back(connect(session, &SessionEvents::displaysAsleepChanged, this, [this](bool asleep) {
            if (!asleep)
                refresh();
        }));
    }
}

NotchGeometryService::~NotchGeometryService()
{
    // The base class would disconnect too, but only after this class's members are destroyed, and
    // the handlers use those members.
    for (const auto& c : m_observers)
        disconnect(c);
}

void NotchGeometryService::refresh()
{
    const std::vector<ScreenInfo> list = m_screens.screens();
    // With one screen, or with moving turned off, an earlier choice of display must not linger and
    // come back when a second screen is attached.
    if (m_activation == Activation::never || list.size() < 2)
        m_movedTo.reset();

    const auto chosen = screenFor(m_policy, m_screens.pointerLocation());
    NotchGeometry candidate = chosen ? NotchGeometry::forScreen(*chosen) : NotchGeometry::defaultGeometry();

    if (m_movedTo) {
        const auto it = std::find_if(list.begin(), list.end(),
                                     [&](const ScreenInfo& s) { return s.displayID == *m_movedTo; });
        if (it != list.end())
            candidate = NotchGeometry::forScreen(*it); // the display the user chose wins over the policy
        else
            m_movedTo.reset(); // it went away
    }

    // Published before the monitors are handled, because the branch below can return early.
    geometry.setIfChanged(candidate);

    if (m_activation == Activation::clickScreen && list.size() > 1) {
        // Monitors already held are kept: a second set would run screenClicked() twice for one
        // click.
        if (!m_clickMonitors.empty() || !m_installMonitor)
            return;
        // The handler is handed to code outside this class, so it holds a guarded pointer and does
        // nothing once the service is gone.
        QPointer<NotchGeometryService> self(this);
        for (auto scope : {MonitorScope::global, MonitorScope::local}) {
            auto token = m_installMonitor(scope, [self] {
                if (self)
                    self->screenClicked();
            });
            if (token) // a refused monitor is skipped; the next refresh tries again
                m_clickMonitors.push_back(std::move(token));
        }
    } else {
        // Dropping the tokens removes the monitors. This also happens when the list shrinks to one
        // screen, where there is nowhere to move to.
        m_clickMonitors.clear();
    }
}

std::optional<ScreenInfo> NotchGeometryService::screenFor(ScreenPolicy policy, const QPointF& point) const
{
    const std::vector<ScreenInfo> list = m_screens.screens();
    auto first = [&](auto pred) -> std::optional<ScreenInfo> {
        for (const auto& s : list)
            if (pred(s))
                return s;
        return std::nullopt;
    };
    switch (policy) {
    case ScreenPolicy::pointer:
        if (auto s = first([&](const ScreenInfo& screen) { return frameContains(screen.frame, point); }))
            return s;
        // A pointer that is on no screen, for example in a gap between displays, falls back to the
        // notch policy.
        return screenFor(ScreenPolicy::builtInNotch, m_screens.pointerLocation());
    case ScreenPolicy::builtInNotch:
        // The order matters: a screen with a top inset wins, then a built-in one without, then the
        // main screen, then whichever is listed first. The result is empty only when there is no
        // screen at all.
        if (auto s = first([](const ScreenInfo& screen) { return screen.safeAreaTopInset > 0; }))
            return s;
        if (auto s = first([](const ScreenInfo& screen) { return screen.isBuiltIn; }))
            return s;
        if (auto s = m_screens.mainScreen())
            return s;
        if (!list.empty())
            return list.front();
        return std::nullopt;
    case ScreenPolicy::mainDisplay:
        if (!list.empty())
            return list.front();
        return std::nullopt;
    case ScreenPolicy::external:
        if (auto s = first([](const ScreenInfo& screen) { return !screen.isBuiltIn; }))
            return s;
        // With only the built-in display connected, "external" ends up on that display instead of
        // leaving the island without a screen.
        return screenFor(ScreenPolicy::builtInNotch, point);
    }
    return std::nullopt;
}

NotchGeometryService::ScreenPolicy NotchGeometryService::storedPolicy()
{
    const auto text = Defaults::standard().textValue(Pref::keyName(Pref::displayScreen.name));
    if (!text)
        return ScreenPolicy::builtInNotch;
    if (*text == QLatin1String("mainDisplay"))
        return ScreenPolicy::mainDisplay;
    // The external choice counts only while the floating island is enabled, so switching that
    // setting changes the policy in force although the stored text stays the same.
    if (*text == QLatin1String("external"))
        return floatingIslandEnabled() ? ScreenPolicy::external : ScreenPolicy::builtInNotch;
    // "pointer" is never in force; unknown texts fall back too.
    return ScreenPolicy::builtInNotch;
}

NotchGeometryService::Activation NotchGeometryService::storedActivation()
{
    // Without the floating island the stored activation is ignored, so neither a click on a screen
    // nor one on an island moves anything.
    if (!floatingIslandEnabled())
        return Activation::never;
    const auto text = Defaults::standard().textValue(Pref::keyName(Pref::displayActivate.name));
    if (!text)
        return Activation::clickIsland;
    if (*text == QLatin1String("clickScreen"))
        return Activation::clickScreen;
    if (*text == QLatin1String("never"))
        return Activation::never;
    return Activation::clickIsland;
}

void NotchGeometryService::defaultsChanged()
{
    // One settings change can pass through all three tests. With "external" and "clickScreen"
    // stored, turning the floating island off changes the policy to builtInNotch, the activation
    // to never and the island flag, so refresh() runs three times and the last run sees all the
    // new values.
    if (const auto p = storedPolicy(); p != m_policy) {
        m_policy = p;
        // A newly chosen policy replaces an earlier move by click; otherwise the moved-to display
        // would go on winning in refresh().
        m_movedTo.reset();
        refresh();
    }
    if (const auto a = storedActivation(); a != m_activation) {
        m_activation = a;
        refresh();
    }
    if (const bool island = floatingIslandEnabled(); island != m_island) {
        m_island = island;
        refresh();
    }
}

void NotchGeometryService::screenClicked()
{
    // The monitor's handler carries no position, so the pointer is asked for now.
    const QPointF p = m_screens.pointerLocation();
    if (frameContains(geometry().screenFrame, p))
        return;
    for (const auto& s : m_screens.screens()) {
        if (frameContains(s.frame, p)) {
            if (m_activation != Activation::never) {
                m_movedTo = s.displayID;
                refresh();
            }
            return;
        }
    }
}

QString toString(NotchGeometryService::ScreenPolicy policy)
{
    using P = NotchGeometryService::ScreenPolicy;
    switch (policy) {
    case P::pointer: return QStringLiteral("pointer");
    case P::builtInNotch: return QStringLiteral("builtInNotch");
    case P::mainDisplay: return QStringLiteral("mainDisplay");
    case P::external: return QStringLiteral("external");
    }
    return {};
}

QString toString(NotchGeometryService::Activation activation)
{
    using A = NotchGeometryService::Activation;
    switch (activation) {
    case A::clickIsland: return QStringLiteral("clickIsland");
    case A::clickScreen: return QStringLiteral("clickScreen");
    case A::never: return QStringLiteral("never");
    }
    return {};
}

// The exact inverse of toString(), compared case-sensitively; unknown text gives no value rather
// than a default. Going through toString() keeps the spellings in one place.
std::optional<NotchGeometryService::ScreenPolicy> screenPolicyFromString(const QString& text)
{
    using P = NotchGeometryService::ScreenPolicy;
    for (auto p : {P::pointer, P::builtInNotch, P::mainDisplay, P::external})
        if (toString(p) == text)
            return p;
    return std::nullopt;
}

} // namespace vesk

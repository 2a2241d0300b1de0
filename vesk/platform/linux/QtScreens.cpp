/*
 * Converts Qt's screen geometry and pointer position into a y-up space and forwards Qt's screen
 * signals as screensChanged. Every conversion goes through pivotY, which is read afresh each time,
 * so results from before a change of the primary screen don't mix with later ones. Nothing is
 * cached: callers ask again after the signal.
 */
#include "vesk/platform/linux/QtScreens.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace vesk {

namespace {

double pivotY()
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return 0;
    const QRect g = primary->geometry();
    // One past the last pixel row, unlike QRect::bottom(): a 1080-pixel-high primary at y 0 gives
    // 1080, not 1079.
    return double(g.y()) + double(g.height());
}

} // namespace

QtScreens::QtScreens(QObject* parent)
    : Screens(parent)
{
    // A plain QCoreApplication (the banner-restoring helper) has no screens to follow.
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    for (QScreen* s : QGuiApplication::screens())
        watch(s);
    connect(app, &QGuiApplication::screenAdded, this, [this](QScreen* s) {
        watch(s);
        emit screensChanged();
    });
    connect(app, &QGuiApplication::screenRemoved, this, &Screens::screensChanged);
    // A new primary moves the pivot, so converted coordinates can change even when no screen has
    // moved.
    connect(app, &QGuiApplication::primaryScreenChanged, this, &Screens::screensChanged);
}

void QtScreens::watch(QScreen* screen)
{
    connect(screen, &QScreen::geometryChanged, this, &Screens::screensChanged);
    connect(screen, &QScreen::availableGeometryChanged, this, &Screens::screensChanged);
}

QRectF QtScreens::toBottomLeft(const QRectF& r)
{
    // The height is subtracted because the origin moves from the top edge to the bottom one. With
    // a pivot of 1080, a 30-high bar at y 0 lands at 1050; applied again, 1080 - 1050 - 30 gives
    // 0.
    return QRectF(r.x(), pivotY() - r.y() - r.height(), r.width(), r.height());
}

QRectF QtScreens::fromBottomLeft(const QRectF& r)
{
    return toBottomLeft(r);
}

QPointF QtScreens::toBottomLeft(const QPointF& p)
{
    return QPointF(p.x(), pivotY() - p.y());
}

quint32 QtScreens::displayID(const QString& outputName)
{
    if (outputName.isEmpty())
        return 0;
    // FNV-1a: the same name gives the same number in every run (qHash is seeded per process).
    quint32 h = 2166136261u;
    for (const char c : outputName.toUtf8()) {
        // The cast keeps bytes of 128 and above from being sign-extended where char is signed,
        // which would change the hash.
        h ^= quint8(c);
        h *= 16777619u;
    }
    // Zero is reserved for a nameless screen, so a hash that happens to be 0 becomes 1.
    return h == 0 ? 1 : h;
}

bool QtScreens::isBuiltInOutput(const QString& outputName)
{
    // Only the start is compared, so a connector number as in eDP-1 doesn't matter.
    for (const auto prefix : {"eDP", "LVDS", "DSI"})
        if (outputName.startsWith(QLatin1String(prefix), Qt::CaseInsensitive))
            return true;
    return false;
}

ScreenInfo QtScreens::info(const QScreen* screen)
{
    ScreenInfo s;
    s.name = screen->name();
    s.displayID = displayID(s.name);
    s.isBuiltIn = isBuiltInOutput(s.name);
    s.frame = toBottomLeft(QRectF(screen->geometry()));
    s.visibleFrame = toBottomLeft(QRectF(screen->availableGeometry()));
    return s;
}

std::vector<ScreenInfo> QtScreens::screens() const
{
    std::vector<ScreenInfo> list;
    // Qt lists the primary screen first.
    for (const QScreen* s : QGuiApplication::screens())
        list.push_back(info(s));
    return list;
}

std::optional<ScreenInfo> QtScreens::mainScreen() const
{
    // The screen with the focused window wins; without one the primary is used, and with no screen
    // at all the answer is nullopt.
    if (const QWindow* focus = QGuiApplication::focusWindow(); focus && focus->screen())
        return info(focus->screen());
    if (const QScreen* primary = QGuiApplication::primaryScreen())
        return info(primary);
    return std::nullopt;
}

QPointF QtScreens::pointerLocation() const
{
    return toBottomLeft(QPointF(QCursor::pos()));
}

} // namespace vesk

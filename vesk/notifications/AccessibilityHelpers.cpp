#include "vesk/notifications/AccessibilityHelpers.h"

#include "vesk/core/Defaults.h"
#include "vesk/platform/Screens.h"

#include <algorithm>

namespace vesk {

std::optional<QString> axText(const Accessibility& ax, const AXElement& element, const QString& attribute)
{
    const auto r = ax.copyAttribute(element, attribute);
    if (!r.ok())
        return std::nullopt;
    if (const auto* text = std::get_if<QString>(&*r.value))
        return *text;
    return std::nullopt;
}

QList<AXElement> axElementArray(const Accessibility& ax, const AXElement& element, const QString& attribute)
{
    const auto r = ax.copyAttribute(element, attribute);
    if (!r.ok())
        return {};
    if (const auto* list = std::get_if<QList<AXElement>>(&*r.value))
        return *list;
    return {};
}

QList<AXElement> axChildren(const Accessibility& ax, const AXElement& element)
{
    return axElementArray(ax, element, QStringLiteral("AXChildren"));
}

namespace {

// False once `visit` asks to stop.
bool walk(const Accessibility& ax, const AXElement& element, int depth, int maxDepth,
          const std::function<bool(const AXElement&)>& visit)
{
    if (!visit(element))
        return false;
    if (depth >= maxDepth)
        return true;
    const QList<AXElement> children = axChildren(ax, element);
    for (const AXElement& child : children)
        if (!walk(ax, child, depth + 1, maxDepth, visit))
            return false;
    return true;
}

} // namespace

void axVisit(const Accessibility& ax, const AXElement& root, int maxDepth, const std::function<void(const AXElement&)>& visit)
{
    walk(ax, root, 0, maxDepth, [&](const AXElement& e) {
        visit(e);
        return true;
    });
}

std::optional<AXElement> axFindFirst(const Accessibility& ax, const AXElement& root, int maxDepth,
                                     const std::function<bool(const AXElement&)>& matches)
{
    std::optional<AXElement> found;
    walk(ax, root, 0, maxDepth, [&](const AXElement& e) {
        if (!matches(e))
            return true;
        found = e;
        return false;
    });
    return found;
}

QStringList axActionNames(const Accessibility& ax, const AXElement& element)
{
    const auto r = ax.actionNames(element);
    return r.ok() ? *r.value : QStringList{};
}

std::optional<qint64> notificationCenterPID(const Accessibility& ax)
{
    const QList<qint64> pids = ax.applicationPIDs(QString::fromLatin1(NotificationCenter::bundleID));
    if (pids.isEmpty())
        return std::nullopt;
    return pids.first();
}

std::optional<AXElement> findBannerWindow(const Accessibility& ax)
{
    if (!ax.isTrusted())
        return std::nullopt;
    const auto pid = notificationCenterPID(ax);
    if (!pid)
        return std::nullopt;
    for (const AXElement& window : axElementArray(ax, ax.applicationElement(*pid), QStringLiteral("AXWindows")))
        if (axText(ax, window, QStringLiteral("AXSubrole")) == QLatin1String("AXSystemDialog"))
            return window;
    return std::nullopt;
}

bool showsNotificationCenter(const Accessibility& ax, const AXElement& window)
{
    // The list's controls sit in the window's first group; a window of banners has one child per
    // live banner, and this runs on every banner posted, so only the first few are looked into.
    constexpr qsizetype kChildrenLookedAt = 8;
    const QList<AXElement> children = axChildren(ax, window);
    for (const AXElement& child : children.first(std::min(children.size(), kChildrenLookedAt))) {
        const QList<AXElement> grandchildren = axChildren(ax, child);
        for (const AXElement& grandchild : grandchildren) {
            const QList<AXElement> elements = axChildren(ax, grandchild);
            for (const AXElement& element : elements) {
                const auto identifier = axText(ax, element, QStringLiteral("AXIdentifier"));
                if (identifier == QLatin1String("widget-editor-button") || identifier == QLatin1String("AXShowHistoryButton"))
                    return true;
                if (axText(ax, element, QStringLiteral("AXRole")) == QLatin1String("AXOpaqueProviderGroup"))
                    return true;
            }
        }
    }
    return false;
}

QPointF axPosition(const Accessibility& ax, const AXElement& element)
{
    const auto r = ax.copyAttribute(element, QStringLiteral("AXPosition"));
    if (r.ok())
        if (const auto* point = std::get_if<QPointF>(&*r.value))
            return *point;
    return {0, 0};
}

std::optional<QRectF> axFrame(const Accessibility& ax, const AXElement& element)
{
    const auto position = ax.copyAttribute(element, QStringLiteral("AXPosition"));
    if (!position.ok())
        return std::nullopt;
    const auto size = ax.copyAttribute(element, QStringLiteral("AXSize"));
    if (!size.ok())
        return std::nullopt;
    const auto* p = std::get_if<QPointF>(&*position.value);
    const auto* s = std::get_if<QSizeF>(&*size.value);
    if (!p || !s)
        return std::nullopt;
    return QRectF(*p, *s);
}

bool isCallControl(const Accessibility& ax, const AXElement& element)
{
    const auto role = axText(ax, element, QStringLiteral("AXRole"));
    if (role == QLatin1String("AXButton") || role == QLatin1String("AXPopUpButton"))
        return true;
    if (axText(ax, element, QStringLiteral("AXIdentifier")) == QLatin1String("AvatarView"))
        return true;
    if (role == QLatin1String("AXGenericElement"))
        return !axText(ax, element, QStringLiteral("AXDescription")).value_or(QString()).isEmpty();
    return false;
}

double screensRightEdge(const Screens& screens)
{
    const auto all = screens.screens();
    if (all.empty())
        return -1;
    double edge = all.front().frame.right();
    for (const ScreenInfo& s : all)
        edge = std::max(edge, s.frame.right());
    return edge - 1;
}

bool notificationsOnlyInVesk()
{
    return Defaults::standard().boolValue(Pref::keyName(Pref::notificationsOnlyInVesk.name)).value_or(false);
}

} // namespace vesk

#include "vesk/notifications/AppActions.h"

#include "vesk/notifications/AccessibilityHelpers.h"
#include "vesk/notifications/NotificationText.h"

#include <QSet>

namespace vesk {

std::optional<QString> appActionTitle(const QString& actionName)
{
    static const QSet<QString> standard{"show details", "hide details", "close", "clear",     "clear all", "show",
                                        "options",      "reply",        "send",  "show more", "show less"};
    const qsizetype newline = actionName.indexOf(u'\n');
    const QString line = newline < 0 ? actionName : actionName.left(newline);
    if (!line.startsWith(QLatin1String("Name:")))
        return std::nullopt;
    const QString title = cleanMessageText(line.mid(5)).trimmed();
    if (title.isEmpty() || standard.contains(title.toLower()))
        return std::nullopt;
    return title;
}

QStringList appActions(const Accessibility& ax, const AXElement& element)
{
    QStringList titles;
    for (const QString& name : axActionNames(ax, element))
        if (const auto title = appActionTitle(name))
            titles << *title;
    return titles;
}

bool performCustomAction(Accessibility& ax, const AXElement& element, const QString& title)
{
    const QString wanted = title.toLower();
    for (const QString& name : axActionNames(ax, element)) {
        if (actionLabel(name) != wanted)
            continue;
        const std::int32_t code = ax.performAction(element, name);
        return code == AXError::success || code == AXError::cannotComplete;
    }
    return false;
}

} // namespace vesk

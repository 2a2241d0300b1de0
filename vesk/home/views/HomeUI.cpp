#include "vesk/home/views/HomeUI.h"

#include <QStringList>

namespace vesk::HomeUI {

QList<TabEntry> visibleTabs(const QList<TabEntry>& entries, const QString& hiddenSections)
{
    const QStringList hidden = hiddenSections.split(QLatin1Char(','), Qt::SkipEmptyParts);
    QList<TabEntry> visible;
    for (const auto& entry : entries)
        if (!hidden.contains(toString(entry.tab)))
            visible.append(entry);
    return visible;
}

QColor accent(HomeTab tab)
{
    switch (tab) {
    case HomeTab::music:
        return QColor(255, 138, 91);
    case HomeTab::timer:
        return QColor(255, 158, 10);
    case HomeTab::activity:
        return QColor(10, 132, 255);
    case HomeTab::clipboard:
        return QColor(191, 90, 242);
    }
    return QColor(191, 90, 242);
}

} // namespace vesk::HomeUI

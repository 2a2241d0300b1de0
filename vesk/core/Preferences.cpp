#include "vesk/core/Preferences.h"

#include "vesk/core/Defaults.h"

namespace vesk {

QString toString(HomeTab tab)
{
    switch (tab) {
    case HomeTab::music: return QStringLiteral("music");
    case HomeTab::timer: return QStringLiteral("timer");
    case HomeTab::activity: return QStringLiteral("activity");
    case HomeTab::clipboard: return QStringLiteral("clipboard");
    }
    return {};
}

std::optional<HomeTab> homeTabFromString(const QString& raw)
{
    for (HomeTab tab : allHomeTabs)
        if (toString(tab) == raw)
            return tab;
    return std::nullopt;
}

bool floatingIslandEnabled() { return Defaults::standard().read(Pref::trialDynamicIsland); }

double pillDurationFactor()
{
    const auto stored = Defaults::standard().textValue(Pref::keyName(Pref::pillsDuration.name));
    if (stored == QStringLiteral("short"))
        return 0.7;
    if (stored == QStringLiteral("long"))
        return 1.7;
    return 1.0;
}

bool boolPreference(const QString& key, bool fallback)
{
    return Defaults::standard().boolValue(key).value_or(fallback);
}

qint64 quietFromMinutes() { return Defaults::standard().read(Pref::focusQuietFrom); }
qint64 quietToMinutes() { return Defaults::standard().read(Pref::focusQuietTo); }

bool isWithinQuietHours(const QDateTime& date)
{
    if (!boolPreference(Pref::keyName(Pref::focusQuietHours.name), Pref::focusQuietHours.fallback))
        return false;
    const QTime t = date.toLocalTime().time();
    const qint64 m = qint64(t.hour()) * 60 + t.minute();
    const qint64 from = quietFromMinutes();
    const qint64 to = quietToMinutes();
    if (to < from)
        return m >= from || m < to;
    return from <= m && m < to;
}

std::set<HomeTab> hiddenHomeSections()
{
    std::set<HomeTab> hidden;
    const QString stored = Defaults::standard().read(Pref::homeHiddenSections);
    for (const QString& piece : stored.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (auto tab = homeTabFromString(piece))
            hidden.insert(*tab);
    return hidden;
}

HomeTab firstVisibleHomeTab()
{
    const auto hidden = hiddenHomeSections();
    for (HomeTab tab : allHomeTabs)
        if (!hidden.count(tab))
            return tab;
    return HomeTab::music;
}

void setHiddenHomeSections(HomeTab tab, bool visible)
{
    auto hidden = hiddenHomeSections();
    if (visible)
        hidden.erase(tab);
    else if (hidden.size() < 3)
        hidden.insert(tab);
    QStringList pieces;
    for (HomeTab t : allHomeTabs)
        if (hidden.count(t))
            pieces << toString(t);
    Defaults::standard().write(Pref::homeHiddenSections, pieces.join(QLatin1Char(',')));
}

} // namespace vesk

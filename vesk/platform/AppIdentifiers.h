#pragma once

#include <QString>

#include <array>
#include <utility>

namespace vesk {

// The application identifiers the rest of the system knows players and browsers by, for the
// desktop entries that have one of their own; any other entry's id is its own identifier.
inline constexpr std::array<std::pair<const char*, const char*>, 5> appIdentifierTable{{
    {"spotify", "com.spotify.client"},
    {"google-chrome", "com.google.Chrome"},
    {"brave-browser", "com.brave.Browser"},
    {"microsoft-edge", "com.microsoft.edgemac"},
    {"vivaldi-stable", "com.vivaldi.Vivaldi"},
}};

// A desktop entry id (with or without ".desktop") as an application identifier.
inline QString appIdentifierForDesktopEntry(QString entry)
{
    if (entry.endsWith(QLatin1String(".desktop")))
        entry.chop(8);
    for (const auto& [desktop, identifier] : appIdentifierTable)
        if (entry == QLatin1String(desktop))
            return QString::fromLatin1(identifier);
    return entry;
}

// The desktop entry id of an application identifier.
inline QString desktopEntryForAppIdentifier(const QString& identifier)
{
    for (const auto& [desktop, id] : appIdentifierTable)
        if (identifier == QLatin1String(id))
            return QString::fromLatin1(desktop);
    return identifier;
}

} // namespace vesk

#pragma once

#include "vesk/platform/IconTheme.h"

#include <QStringList>

namespace vesk {

// The freedesktop icon themes, read through Qt's icon loader, which this sets up for the whole
// process (every QIcon::fromTheme follows): where the platform names no theme of its own (a plain
// X session answers "hicolor"), the theme the user chose in GTK's settings.ini or KDE's kdeglobals,
// else the first installed of the common themes; behind it the first other installed one of those,
// and hicolor behind every theme. Main thread only.
class XdgIconTheme final : public IconTheme {
public:
    struct Setup {
        // Where themes are looked for; empty: Qt's own list (the "icons" folders of the XDG data
        // folders, ~/.icons).
        QStringList searchPaths;
        // The folder of the user's settings files ($XDG_CONFIG_HOME).
        QString configHome;
    };
    explicit XdgIconTheme(const Setup& setup);

    std::optional<Found> find(const QString& name, int pixelSize) const override;

    QString themeName() const { return m_theme; }
    QString fallbackThemeName() const { return m_fallback; }

    // The common themes tried, in order, where neither the platform nor the user names one.
    static const QStringList& commonThemes();
    // The icon theme the user chose: GTK 4's or GTK 3's "gtk-icon-theme-name", else KDE's [Icons]
    // "Theme", read from the settings files under `configHome`; none where none is set.
    static std::optional<QString> chosenTheme(const QString& configHome);

private:
    QString m_theme;
    QString m_fallback;
};

} // namespace vesk

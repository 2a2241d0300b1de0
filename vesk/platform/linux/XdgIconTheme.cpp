#include "vesk/platform/linux/XdgIconTheme.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>

#include <algorithm>
#include <optional>

namespace vesk {

namespace {

bool installed(const QString& theme)
{
    if (!IconTheme::isPlainName(theme))
        return false;
    for (const QString& folder : QIcon::themeSearchPaths())
        if (!folder.startsWith(u':') && QFileInfo::exists(QDir(folder).filePath(theme + QStringLiteral("/index.theme"))))
            return true;
    return false;
}

// The value of `key` in the `[group]` of an INI-style settings file; none when it is not there.
std::optional<QString> settingIn(const QString& path, const QByteArray& group, const QByteArray& key)
{
    QFile file(path);
    if (file.size() > 1024 * 1024 || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    bool inGroup = false;
    std::optional<QString> value;
    for (QByteArray line : file.readAll().split('\n')) {
        line = line.trimmed();
        if (line.startsWith('[')) {
            inGroup = line == '[' + group + ']';
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (inGroup && eq > 0 && line.left(eq).trimmed() == key)
            value = QString::fromUtf8(line.mid(eq + 1).trimmed());
    }
    return value && !value->isEmpty() ? value : std::nullopt;
}

// `image` at least `side` pixels on its longer edge (themes may hold only smaller sizes).
QImage atLeast(QImage image, int side)
{
    if (!image.isNull() && std::max(image.width(), image.height()) < side)
        image = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

XdgIconTheme::XdgIconTheme(const Setup& setup)
{
    if (!setup.searchPaths.isEmpty())
        QIcon::setThemeSearchPaths(setup.searchPaths);
    // A platform that knows the desktop (GNOME's, KDE's) names its theme; a plain X session leaves
    // Qt with hicolor alone, which holds hardly more than applications' own icons.
    QStringList candidates;
    if (const QString platform = QIcon::themeName(); !platform.isEmpty() && platform != QLatin1String("hicolor"))
        candidates << platform;
    if (const auto chosen = chosenTheme(setup.configHome))
        candidates << *chosen;
    candidates << commonThemes();
    m_theme = QStringLiteral("hicolor");
    for (const QString& theme : std::as_const(candidates))
        if (installed(theme)) {
            m_theme = theme;
            break;
        }
    m_fallback = QStringLiteral("hicolor");
    for (const QString& theme : commonThemes())
        if (theme != m_theme && installed(theme)) {
            m_fallback = theme;
            break;
        }
    QIcon::setThemeName(m_theme);
    QIcon::setFallbackThemeName(m_fallback);
}

const QStringList& XdgIconTheme::commonThemes()
{
    static const QStringList themes{QStringLiteral("Adwaita"),   QStringLiteral("breeze"),    QStringLiteral("Yaru"),
                                    QStringLiteral("Papirus"),   QStringLiteral("elementary"), QStringLiteral("Tango"),
                                    QStringLiteral("oxygen")};
    return themes;
}

std::optional<QString> XdgIconTheme::chosenTheme(const QString& configHome)
{
    if (configHome.isEmpty())
        return std::nullopt;
    const QDir config(configHome);
    for (const char* gtk : {"gtk-4.0/settings.ini", "gtk-3.0/settings.ini"})
        if (auto name = settingIn(config.filePath(QLatin1String(gtk)), "Settings", "gtk-icon-theme-name"))
            return name;
    return settingIn(config.filePath(QStringLiteral("kdeglobals")), "Icons", "Theme");
}

std::optional<IconTheme::Found> XdgIconTheme::find(const QString& name, int pixelSize) const
{
    if (!isPlainName(name) || pixelSize <= 0)
        return std::nullopt;
    const QSize size(pixelSize, pixelSize);
    // Only the exact name: Qt's loader would otherwise settle for a shorter one ("dialog" for
    // "dialog-information").
    const auto load = [&](const QString& n) -> QImage {
        return QIcon::hasThemeIcon(n) ? atLeast(QIcon::fromTheme(n).pixmap(size).toImage(), pixelSize) : QImage();
    };
    const bool symbolicName = name.endsWith(QLatin1String("-symbolic"));
    if (QImage image = load(name); !image.isNull())
        return Found{std::move(image), symbolicName};
    if (!symbolicName)
        if (QImage image = load(name + QStringLiteral("-symbolic")); !image.isNull())
            return Found{std::move(image), true};
    // Outside any theme: a picture of that name in the unthemed folders (/usr/share/pixmaps).
    for (const QString& folder : QIcon::fallbackSearchPaths())
        for (const char* extension : {".png", ".svg", ".xpm"}) {
            const QString path = QDir(folder).filePath(name + QLatin1String(extension));
            if (!QFileInfo(path).isFile())
                continue;
            if (QImage image = atLeast(QIcon(path).pixmap(size).toImage(), pixelSize); !image.isNull())
                return Found{std::move(image), false};
        }
    return std::nullopt;
}

} // namespace vesk

#include "vesk/app/DisplayCheck.h"

#include "vesk/platform/DisplayServer.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QSet>

#include <X11/Xlib.h>

namespace vesk::DisplayCheck {

namespace {

constexpr auto platformInterface = "org.qt-project.Qt.QPA.QPlatformIntegrationFactoryInterface.5.3";

// The value after Qt's option `name` ("-name value" or "--name value"), or nullopt.
std::optional<QString> optionValue(const QStringList& arguments, const QString& name)
{
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i)
        if (arguments.at(i) == QLatin1Char('-') + name || arguments.at(i) == QStringLiteral("--") + name)
            return arguments.at(i + 1);
    return std::nullopt;
}

// The folders Qt searches for platform plugins, without asking QCoreApplication (which would fix
// its library paths before the application exists).
QStringList pluginFolders(const QStringList& arguments)
{
    QStringList folders;
    if (auto path = optionValue(arguments, QStringLiteral("platformpluginpath")))
        folders << *path;
    if (const QString env = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH"); !env.isEmpty())
        folders << env;
    QStringList roots = qEnvironmentVariable("QT_PLUGIN_PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts);
    roots << QLibraryInfo::path(QLibraryInfo::PluginsPath);
    roots << QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    for (const QString& root : roots)
        folders << root + QStringLiteral("/platforms");
    return folders;
}

// The names of the platform plugins present, in lower case. Read from the plugins' metadata;
// nothing is loaded.
QSet<QString> availablePlatforms(const QStringList& arguments)
{
    QSet<QString> names;
    for (const QString& folder : pluginFolders(arguments)) {
        const QDir dir(folder);
        for (const QString& file : dir.entryList(QDir::Files)) {
            const QJsonObject meta = QPluginLoader(dir.filePath(file)).metaData();
            if (meta.value(QStringLiteral("IID")).toString() != QLatin1String(platformInterface))
                continue;
            for (const auto key : meta.value(QStringLiteral("MetaData")).toObject().value(QStringLiteral("Keys")).toArray())
                names.insert(key.toString().toLower());
        }
    }
    return names;
}

// Why the X display can't be opened, or empty.
QString xDisplayProblem(const QStringList& arguments, const DisplayServer& server)
{
    const std::optional<QString> named = optionValue(arguments, QStringLiteral("display"));
    const QString shown = named.value_or(qEnvironmentVariable("DISPLAY"));
    if (shown.isEmpty())
        return server.session() == DisplayServer::Session::wayland
                   ? QStringLiteral("needs XWayland on a Wayland session (DISPLAY is not set)")
                   : QStringLiteral("cannot open the X display (DISPLAY is not set)");
    const QByteArray name = shown.toLocal8Bit();
    Display* display = ::XOpenDisplay(name.constData());
    if (!display)
        return QStringLiteral("cannot open the X display \"%1\"").arg(shown);
    ::XCloseDisplay(display);
    return {};
}

// The plugin name of one ";"-separated choice ("wayland:option" → "wayland").
QString platformName(const QString& choice) { return choice.section(QLatin1Char(':'), 0, 0).trimmed().toLower(); }

} // namespace

std::optional<QString> requestedPlatform(const QStringList& arguments)
{
    const QString requested = optionValue(arguments, QStringLiteral("platform")).value_or(qEnvironmentVariable("QT_QPA_PLATFORM"));
    if (requested.isEmpty())
        return std::nullopt;
    return requested;
}

std::optional<QString> problem(const QStringList& arguments, const DisplayServer& server)
{
    const QString requested = requestedPlatform(arguments).value_or(QStringLiteral("xcb"));
    const QSet<QString> available = availablePlatforms(arguments);
    QStringList reasons;
    for (const QString& choice : requested.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = platformName(choice);
        // With no plugin metadata readable (a static build), only Qt itself can tell.
        if (!available.isEmpty() && !available.contains(name)) {
            QStringList names = available.values();
            names.sort();
            reasons << QStringLiteral("no display platform \"%1\" (available: %2)").arg(name, names.join(QStringLiteral(", ")));
            continue;
        }
        if (name != QLatin1String("xcb"))
            return std::nullopt;
        const QString x = xDisplayProblem(arguments, server);
        if (x.isEmpty())
            return std::nullopt;
        reasons << x;
    }
    if (reasons.isEmpty())
        return std::nullopt;
    return QStringLiteral("vesk: ") + reasons.join(QStringLiteral("; "));
}

std::optional<QString> notX11(const QStringList& arguments)
{
    const std::optional<QString> requested = requestedPlatform(arguments);
    if (!requested)
        return std::nullopt;
    // Qt takes the first choice whose plugin is there.
    const QSet<QString> available = availablePlatforms(arguments);
    for (const QString& choice : requested->split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = platformName(choice);
        if (!available.isEmpty() && !available.contains(name))
            continue;
        if (name == QLatin1String("xcb"))
            return std::nullopt;
        // What hangs on Qt's own X11 connection: the panels' placement, the clipboard, window pictures.
        return QStringLiteral("vesk: on the \"%1\" display platform the island is not kept above other windows at "
                              "the top of the screen, the clipboard history keeps nothing and notification photos are "
                              "not captured; vesk is made for X11 (leave out -platform and QT_QPA_PLATFORM)")
            .arg(name);
    }
    return std::nullopt;
}

} // namespace vesk::DisplayCheck

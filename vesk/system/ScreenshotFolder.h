#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// Where screenshots land and how their files are named. Each reads the screenshot settings (the
// "com.apple.screencapture" store) again at every call.
namespace vesk {

// The screenshot tool of a desktop session, from $XDG_CURRENT_DESKTOP (a colon-separated list).
enum class ScreenshotTool { gnomeShell, spectacle, other };
ScreenshotTool screenshotToolFor(const QString& currentDesktop);

// Where Spectacle saves, from the text of its spectaclerc: the save location of the newest
// releases' key that is present, "~" and $HOME expanded, file URLs made paths; when none names a
// local folder, Plasma 6's default (its translated "Screenshots" folder in `pictures`), else `pictures`.
QString spectacleSaveFolder(const QString& configText, const QString& pictures, const QString& home);
// $XDG_CONFIG_HOME/spectaclerc.
QString spectacleSettingsFile();

// The folder set under "location" ("~" expanded) when not empty; else where this desktop's
// screenshot tool saves: GNOME Shell the pictures folder's "Screenshots", Spectacle its configured
// folder (else the pictures folder); elsewhere the pictures folder's "Screenshots" when it exists,
// else the Desktop. The folder may not exist yet: those tools make it with the first screenshot.
QString screenshotFolder();
// The custom "name" prefix when set, then the built-in ones ("Screenshot", "Screen Shot", ...).
QStringList screenshotNamePrefixes();
// png, jpg, jpeg, heic, tiff, tif, pdf (compared lowercased).
const QSet<QString>& screenshotExtensions();

} // namespace vesk

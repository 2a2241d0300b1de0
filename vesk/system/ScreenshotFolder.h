#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// Where screenshots land and how their files are named. Each reads the screenshot settings (the
// "com.apple.screencapture" store) again at every call.
namespace vesk {

// The folder set under "location" ("~" expanded) when not empty; else the pictures folder's
// "Screenshots" when it exists (GNOME and KDE save there); else the Desktop.
QString screenshotFolder();
// The custom "name" prefix when set, then the built-in ones ("Screenshot", "Screen Shot", ...).
QStringList screenshotNamePrefixes();
// png, jpg, jpeg, heic, tiff, tif, pdf (compared lowercased).
const QSet<QString>& screenshotExtensions();

} // namespace vesk

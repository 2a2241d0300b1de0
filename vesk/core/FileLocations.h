#pragma once

#include <QString>

namespace vesk::FileLocations {

// The application's folders, mapped onto the XDG base directories. Each is read from the
// environment at the call, unless a test root has been set, which places every root under it.
QString homeDir();
QString configHome();     // $XDG_CONFIG_HOME: where other applications keep their settings too
QString configDir();      // $XDG_CONFIG_HOME/vesk: the settings store
QString appSupportDir();  // $XDG_DATA_HOME/vesk
QString historyDir();     // .../vesk/History (owner-only)
QString logsDir();        // $XDG_STATE_HOME/vesk/logs
QString cacheDir();       // $XDG_CACHE_HOME/vesk
QString desktopDir();     // the XDG desktop folder when it exists, else home
QString picturesDir();    // the XDG pictures folder (~/Pictures when none is named); may not exist
QString downloadDir();    // the XDG download folder (~/Downloads when none is named); may not exist
// $XDG_RUNTIME_DIR, or a folder named with the uid under the temp dir, made with mode 0700 and used
// only while it is a real folder of ours with that mode. Empty when there is no such folder.
QString runtimeDir();

// Points every root at sub-folders of `root` (home, .config, .local/share, ...). Empty restores
// the environment's values.
void setTestRoot(const QString& root);

} // namespace vesk::FileLocations

/*
 * Works out the program's folders afresh at each call. The base folders go through xdgDir, which
 * prefers a test root, then an absolute environment value, then a default under the home folder.
 * The desktop, pictures and download folders are looked up in user-dirs.dirs, itself found through
 * xdgDir. Only runtimeDir can create a folder; the others just build paths. The test root is the
 * one piece of shared state, kept under a mutex.
 */
#include "vesk/core/FileLocations.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QRegularExpression>
#include <QTextStream>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace vesk::FileLocations {

namespace {

QMutex g_mutex;
QString g_testRoot;

QString testRoot()
{
    // Returns a copy and unlocks on return, so xdgDir can go on to homeDir, which takes this
    // non-recursive mutex again.
    QMutexLocker lock(&g_mutex);
    return g_testRoot;
}

// An XDG base directory: the variable when it holds an absolute path, else home + fallback.
QString xdgDir(const char* variable, const char* fallback)
{
    // A test root wins over the variable: /t with .config gives /t/.config, beside /t/home and not
    // inside it.
    if (const QString root = testRoot(); !root.isEmpty())
        return root + QLatin1Char('/') + QLatin1String(fallback);
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return homeDir() + QLatin1Char('/') + QLatin1String(fallback);
}

// The folder named `variable` (XDG_DESKTOP_DIR, ...) in user-dirs.dirs, with $HOME expanded.
QString userDir(const QString& variable)
{
    QFile file(xdgDir("XDG_CONFIG_HOME", ".config") + QStringLiteral("/user-dirs.dirs"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    // Anchored at the line start, so an entry commented out with # does not match; the value must
    // be in double quotes.
    const QRegularExpression line(QStringLiteral(R"re(^\s*%1\s*=\s*"([^"]*)")re").arg(variable));
    QTextStream in(&file);
    while (!in.atEnd()) {
        const auto m = line.match(in.readLine());
        if (m.hasMatch()) {
            QString path = m.captured(1);
            path.replace(QStringLiteral("$HOME"), homeDir());
            // The first matching line decides, even when its path is relative and the result is
            // therefore empty.
            return QDir::isAbsolutePath(path) ? QDir::cleanPath(path) : QString();
        }
    }
    return {};
}

} // namespace

void setTestRoot(const QString& root)
{
    QMutexLocker lock(&g_mutex);
    g_testRoot = root;
}

QString homeDir()
{
    if (const QString root = testRoot(); !root.isEmpty())
        return root + QStringLiteral("/home");
    return QDir::homePath();
}

QString configHome() { return xdgDir("XDG_CONFIG_HOME", ".config"); }
QString configDir() { return configHome() + QStringLiteral("/vesk"); }
QString appSupportDir() { return xdgDir("XDG_DATA_HOME", ".local/share") + QStringLiteral("/vesk"); }
QString historyDir() { return appSupportDir() + QStringLiteral("/History"); }
QString logsDir() { return xdgDir("XDG_STATE_HOME", ".local/state") + QStringLiteral("/vesk/logs"); }
QString cacheDir() { return xdgDir("XDG_CACHE_HOME", ".cache") + QStringLiteral("/vesk"); }

QString desktopDir()
{
    const QString named = userDir(QStringLiteral("XDG_DESKTOP_DIR"));
    if (!named.isEmpty() && QDir(named).exists())
        return named;
    const QString standard = homeDir() + QStringLiteral("/Desktop");
    return QDir(standard).exists() ? standard : homeDir();
}

QString picturesDir()
{
    const QString named = userDir(QStringLiteral("XDG_PICTURES_DIR"));
    return named.isEmpty() ? homeDir() + QStringLiteral("/Pictures") : named;
}

QString downloadDir()
{
    const QString named = userDir(QStringLiteral("XDG_DOWNLOAD_DIR"));
    return named.isEmpty() ? homeDir() + QStringLiteral("/Downloads") : named;
}

QString runtimeDir()
{
    if (const QString root = testRoot(); !root.isEmpty())
        return root + QStringLiteral("/run");
    const QString value = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!value.isEmpty() && QDir::isAbsolutePath(value) && QDir(value).exists())
        return value;
    // Anyone can make a folder under the temporary folder, so the name alone proves nothing: it is
    // used only as a folder (not a link) of ours that nobody else can enter.
    const QString fallback = QDir::tempPath() + QStringLiteral("/vesk-runtime-%1").arg(::getuid());
    const QByteArray native = QFile::encodeName(fallback);
    // An entry that already exists is left as it is and goes on to the checks below; any other
    // mkdir error ends here.
    if (::mkdir(native.constData(), 0700) == 0)
        ::chmod(native.constData(), 0700); // whatever the umask
    else if (errno != EEXIST)
        return {};
    // lstat examines the entry itself, so a link is refused even when it leads to a proper folder.
    // The mask includes the setuid, setgid and sticky bits: 01700 fails just as 0755 does.
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()
        || (st.st_mode & 07777) != 0700)
        return {};
    return fallback;
}

} // namespace vesk::FileLocations

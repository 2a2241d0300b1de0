/*
 * Indexes the desktop entries of the XDG application folders into hashes by name and by id, and
 * answers lookups, launches and running checks from them. The const lookups take m_mutex and then
 * call refreshLocked, which rebuilds the hashes when a folder's stamp differs; the mutex is not
 * recursive, so code holding it must not call entryPath or nameForApplicationID. App identifiers
 * pass through desktopEntryForAppIdentifier before they reach the hashes, whose keys are entry ids
 * without the ".desktop" suffix. Once watchApplications has run, unitNew and unitRemoved count
 * live units per entry and turn the first and last into launch and quit signals.
 */
#include "vesk/platform/linux/DesktopEntryWorkspace.h"

#include "vesk/platform/AppIdentifiers.h"

#include <QDBusMessage>
#include <QDBusReply>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QSet>

#include <sys/stat.h>
#include <unistd.h>

namespace vesk {

namespace {

struct Entry {
    QString name;
    QString icon;
    bool hidden = false;
};

// Reads the first Name and Icon of the main group. A file that cannot be opened or is larger than
// 1 MiB gives an entry with an empty name, which refreshLocked leaves out of the index.
Entry readEntry(const QString& path)
{
    Entry entry;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text) || file.size() > 1 << 20)
        return entry;
    bool inMain = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u'[')) {
            inMain = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMain)
            continue;
        if (line.startsWith(QLatin1String("Name=")) && entry.name.isEmpty())
            entry.name = line.mid(5);
        else if (line.startsWith(QLatin1String("Icon=")) && entry.icon.isEmpty())
            entry.icon = line.mid(5);
        else if (line == QLatin1String("Hidden=true"))
            entry.hidden = true;
    }
    return entry;
}

} // namespace

DesktopEntryWorkspace::DesktopEntryWorkspace(QStringList dataDirs) : m_dataDirs(std::move(dataDirs)) {}

// Earlier folders take precedence in the index, so the user's own data folder goes in front of the
// system ones. The defaults for unset or empty variables are those of the XDG base directory
// convention.
QStringList DesktopEntryWorkspace::applicationFolders() const
{
    QStringList roots = m_dataDirs;
    if (roots.isEmpty()) {
        QString home = qEnvironmentVariable("XDG_DATA_HOME");
        if (home.isEmpty())
            home = QDir::homePath() + QStringLiteral("/.local/share");
        roots << home;
        QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
        if (dirs.isEmpty())
            dirs = QStringLiteral("/usr/local/share:/usr/share");
        roots << dirs.split(u':', Qt::SkipEmptyParts);
    }
    QStringList folders;
    for (const QString& root : roots)
        folders << QDir(root).filePath(QStringLiteral("applications"));
    return folders;
}

void DesktopEntryWorkspace::refreshLocked() const
{
    const QStringList folders = applicationFolders();
    // Asked on every lookup (a flood of notifications asks per notification): the folders' times
    // as the kernel gives them, without a date made of each.
    QList<qint64> stamps;
    for (const QString& folder : folders) {
        struct stat st {};
        stamps << (::stat(QFile::encodeName(folder).constData(), &st) == 0 ? qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec
                                                                         : qint64(-1));
    }
    // m_stamps is empty before the first build. An absent folder counts as -1, so its later
    // creation also changes the list and brings a rebuild.
    if (stamps == m_stamps && !m_stamps.isEmpty())
        return;
    // These stamps were taken before the scan, so a folder that changes while it is being read is
    // compared against its older time on the next lookup.
    m_stamps = stamps;
    QHash<QString, QString>& idsByName = m_idsByName;
    idsByName.clear();
    m_namesByID.clear();
    m_pathsByID.clear();
    m_iconsByID.clear();
    QSet<QString> seenIDs; // an id in an earlier folder shadows the same id later
    for (const QString& folder : folders) {
        const QDir base(folder);
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The id is the path below the folder without its 8-character suffix and with dashes
            // for slashes: "tools/viewer.desktop" becomes "tools-viewer".
            QString id = base.relativeFilePath(path);
            id.chop(8);
            id.replace(u'/', u'-');
            if (seenIDs.contains(id))
                continue;
            // Taken before the entry is read, so a hidden or unusable entry in an earlier folder
            // still keeps the same id in later folders out of the index.
            seenIDs.insert(id);
            const Entry entry = readEntry(path);
            if (entry.hidden || entry.name.isEmpty())
                continue;
            m_namesByID.insert(id, entry.name);
            m_pathsByID.insert(id, path);
            if (!entry.icon.isEmpty())
                m_iconsByID.insert(id, entry.icon);
            if (!idsByName.contains(entry.name))
                idsByName.insert(entry.name, id);
        }
    }
}

std::optional<QString> DesktopEntryWorkspace::applicationIDForName(const QString& name) const
{
    std::lock_guard lock(m_mutex);
    refreshLocked();
    const auto it = m_idsByName.constFind(name);
    return it == m_idsByName.cend() ? std::nullopt : std::optional(*it);
}

std::optional<QString> DesktopEntryWorkspace::nameForApplicationID(const QString& id) const
{
    QString key = id;
    if (key.endsWith(QLatin1String(".desktop")))
        key.chop(8);
    std::lock_guard lock(m_mutex);
    refreshLocked();
    const auto it = m_namesByID.constFind(key);
    return it == m_namesByID.cend() ? std::nullopt : std::optional(*it);
}

namespace {
QString withoutDesktopSuffix(QString id)
{
    if (id.endsWith(QLatin1String(".desktop")))
        id.chop(8);
    return id;
}
} // namespace

QString DesktopEntryWorkspace::entryPath(const QString& identifier) const
{
    std::lock_guard lock(m_mutex);
    refreshLocked();
    return m_pathsByID.value(desktopEntryForAppIdentifier(withoutDesktopSuffix(identifier)));
}

bool DesktopEntryWorkspace::hasApplication(const QString& id) const
{
    return !entryPath(id).isEmpty();
}

bool DesktopEntryWorkspace::openApplication(const QString& id)
{
    const QString path = entryPath(id);
    if (path.isEmpty())
        return false;
    // True means that gio was started, not that the application came up. The path is one argument
    // of its own, so spaces in it need no quoting.
    return QProcess::startDetached(QStringLiteral("gio"), {QStringLiteral("launch"), path});
}

bool DesktopEntryWorkspace::openApplicationInBackground(const QString& identifier)
{
    return openApplication(identifier);
}

// Walks /proc and stops at the first process of this user that matches by command name or by
// launch variable. The short command name is tried before the environment, which can be long.
bool DesktopEntryWorkspace::isRunning(const QString& identifier) const
{
    const QString path = entryPath(identifier);
    if (path.isEmpty())
        return false;
    const QByteArray launchedFrom = QByteArrayLiteral("GIO_LAUNCHED_DESKTOP_FILE=") + QFile::encodeName(path);
    // The kernel keeps 15 bytes of the command name.
    const QByteArray command = QFile::encodeName(desktopEntryForAppIdentifier(withoutDesktopSuffix(identifier))).left(15);
    const uid_t me = ::getuid();
    const qint64 self = ::getpid();
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : pids) {
        bool numeric = false;
        if (pid.toLongLong(&numeric) == self || !numeric)
            continue;
        const QByteArray folder = QByteArrayLiteral("/proc/") + pid.toLatin1();
        struct stat info {};
        if (::stat(folder.constData(), &info) != 0 || info.st_uid != me)
            continue;
        // An entry id longer than 15 bytes is compared by its start: "org.example.Viewer" matches
        // as "org.example.Vie".
        QFile comm(QString::fromLatin1(folder + "/comm"));
        if (comm.open(QIODevice::ReadOnly) && comm.read(64).trimmed() == command)
            return true;
        QFile environ(QString::fromLatin1(folder + "/environ"));
        // The environment is a run of NUL-separated strings; comparing whole strings keeps a path
        // that merely begins with this one from matching.
        if (environ.open(QIODevice::ReadOnly) && environ.read(1 << 20).split('\0').contains(launchedFrom))
            return true;
    }
    return false;
}

DesktopEntryWorkspace::~DesktopEntryWorkspace() = default;

std::optional<QString> DesktopEntryWorkspace::entryForUnit(const QString& unit)
{
    QString name = unit;
    bool scope = false;
    if (name.endsWith(QLatin1String(".scope"))) {
        scope = true;
        name.chop(6);
    } else if (name.endsWith(QLatin1String(".service"))) {
        name.chop(8);
        if (const qsizetype at = name.indexOf(QLatin1Char('@')); at >= 0)
            name.truncate(at);
    } else {
        return std::nullopt;
    }
    // Splitting comes before unescaping, so that a dash belonging to the id is not taken for a
    // separator.
    QStringList parts = name.split(QLatin1Char('-'));
    if (parts.size() < 2 || parts.front() != QLatin1String("app"))
        return std::nullopt;
    parts.removeFirst();
    if (scope)
        parts.removeLast(); // the instance
    // What is left is the entry id, after a launcher's name when there are two parts; dashes
    // inside the id are escaped.
    if (parts.isEmpty() || parts.size() > 2)
        return std::nullopt;
    QString entry = parts.back();
    entry.replace(QLatin1String("\\x2d"), QLatin1String("-"));
    if (entry.isEmpty())
        return std::nullopt;
    return entry;
}

bool DesktopEntryWorkspace::watchApplications(const QDBusConnection& bus)
{
    static const QString service = QStringLiteral("org.freedesktop.systemd1");
    static const QString path = QStringLiteral("/org/freedesktop/systemd1");
    static const QString manager = QStringLiteral("org.freedesktop.systemd1.Manager");
    m_bus = bus;
    // Both signals are connected before Subscribe is sent, so that the slots are in place when the
    // manager begins to announce units. If either connection fails, Subscribe is not sent and the
    // result is false.
    const bool connected = m_bus->connect(service, path, manager, QStringLiteral("UnitNew"), this,
                                          SLOT(unitNew(QDBusMessage)))
                           && m_bus->connect(service, path, manager, QStringLiteral("UnitRemoved"), this,
                                             SLOT(unitRemoved(QDBusMessage)));
    // The manager sends its unit signals only to clients that subscribed; launch goes on meanwhile.
    return connected && m_bus->send(QDBusMessage::createMethodCall(service, path, manager, QStringLiteral("Subscribe")));
}

// m_unitsByEntry is used by this slot and unitRemoved alone, without the mutex. With two units of
// one application the count goes 0, 1, 2 and back to 0; the launch is emitted on leaving 0 and the
// quit on reaching it again.
void DesktopEntryWorkspace::unitNew(const QDBusMessage& message)
{
    const std::optional<QString> entry = entryForUnit(message.arguments().value(0).toString());
    if (!entry)
        return;
    // A second unit of a running application is no launch.
    if (m_unitsByEntry[*entry]++ == 0)
        emit applicationLaunched(appIdentifierForDesktopEntry(*entry));
}

void DesktopEntryWorkspace::unitRemoved(const QDBusMessage& message)
{
    const std::optional<QString> entry = entryForUnit(message.arguments().value(0).toString());
    if (!entry)
        return;
    // The entry must be in the index as well, because a unit name can parse into an id that no
    // installed application has.
    if (!m_unitsByEntry.contains(*entry)) {
        // Started before we watched: its end is the end of its last process.
        if (const QString id = appIdentifierForDesktopEntry(*entry); hasApplication(id) && !isRunning(id))
            emit applicationTerminated(id);
        return;
    }
    if (--m_unitsByEntry[*entry] <= 0) {
        m_unitsByEntry.remove(*entry);
        emit applicationTerminated(appIdentifierForDesktopEntry(*entry));
    }
}

// The first launch variable in the environment decides. Its path must equal an indexed entry's
// path exactly; the index is keyed by id, so the paths are searched one by one.
std::optional<QString> DesktopEntryWorkspace::applicationIDForProcess(qint64 pid) const
{
    if (pid <= 0)
        return std::nullopt;
    QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
    if (!environ.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray all = environ.read(1 << 20);
    const QByteArray key = QByteArrayLiteral("GIO_LAUNCHED_DESKTOP_FILE=");
    for (const QByteArray& entry : all.split('\0')) {
        if (!entry.startsWith(key))
            continue;
        const QString path = QString::fromLocal8Bit(entry.mid(key.size()));
        std::lock_guard lock(m_mutex);
        refreshLocked();
        for (auto it = m_pathsByID.cbegin(); it != m_pathsByID.cend(); ++it)
            if (it.value() == path)
                return it.key();
        return std::nullopt;
    }
    return std::nullopt;
}

bool DesktopEntryWorkspace::openURL(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

std::optional<QString> DesktopEntryWorkspace::iconForApplicationID(const QString& id) const
{
    std::lock_guard lock(m_mutex);
    refreshLocked();
    const auto it = m_iconsByID.constFind(withoutDesktopSuffix(id));
    return it == m_iconsByID.cend() ? std::nullopt : std::optional(*it);
}

std::optional<QString> DesktopEntryWorkspace::applicationName(const QString& identifier) const
{
    if (identifier.isEmpty())
        return std::nullopt;
    return nameForApplicationID(desktopEntryForAppIdentifier(identifier));
}

QImage DesktopEntryWorkspace::applicationIcon(const QString& identifier, int pixelSize) const
{
    if (identifier.isEmpty() || pixelSize <= 0)
        return {};
    const std::optional<QString> icon = iconForApplicationID(desktopEntryForAppIdentifier(identifier));
    if (!icon || icon->isEmpty())
        return {};
    if (QFileInfo(*icon).isAbsolute()) {
        // A file an entry names is outside data: decoded with a bound, at the size asked.
        QImageReader reader(*icon);
        // The limit is in megabytes, and Qt keeps it for the whole process, so other image readers
        // are bound by it too.
        reader.setAllocationLimit(16);
        const QSize full = reader.size();
        // This only shrinks: a 512×256 icon asked for at 64 is decoded as 64×32, while a smaller
        // one keeps its own size.
        if (full.isValid() && (full.width() > pixelSize || full.height() > pixelSize))
            reader.setScaledSize(full.scaled(pixelSize, pixelSize, Qt::KeepAspectRatio));
        return reader.read();
    }
    return m_icons ? m_icons->applicationIcon(*icon, pixelSize) : QImage();
}

} // namespace vesk

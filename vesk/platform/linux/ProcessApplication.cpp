/*
 * Finds which application a process belongs to, trying the surest source first: the Flatpak info
 * file, then the cgroup's unit name, then the executable's file name, then the kernel's short
 * process name. The two parsers work on bytes already read and return nothing for an id of the
 * wrong shape, so the next source gets its turn. The last two sources give a program name, not a
 * checked desktop id.
 */
#include "vesk/platform/linux/ProcessApplication.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace vesk::ProcessApplication {

namespace {

constexpr qint64 maxRead = 64 * 1024;

// A file that cannot be opened reads as empty, in which the parsers find nothing.
QByteArray readSmall(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(maxRead);
}

// Desktop ids hold letters, digits and "._-"; anything else is not an id.
bool plausibleId(const QString& id)
{
    static const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9._-]{0,254}$"));
    return shape.match(id).hasMatch();
}

} // namespace

std::optional<QString> flatpakName(const QByteArray& info)
{
    bool inApplication = false;
    for (const QByteArray& raw : info.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            // Each section header sets this anew, so a "name=" line in another section is passed
            // over.
            inApplication = line == "[Application]";
            continue;
        }
        if (inApplication && line.startsWith("name=")) {
            const QString id = QString::fromUtf8(line.mid(5)).trimmed();
            return plausibleId(id) ? std::optional(id) : std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<QString> cgroupApplication(const QByteArray& cgroup)
{
    for (const QByteArray& line : cgroup.split('\n')) {
        const qsizetype slash = line.lastIndexOf('/');
        if (slash < 0)
            continue;
        QString unit = QString::fromUtf8(line.mid(slash + 1)).trimmed();
        if (!unit.startsWith(QLatin1String("app-")))
            continue;
        QStringList parts;
        if (unit.endsWith(QLatin1String(".scope"))) {
            unit.chop(6);
            parts = unit.mid(4).split(QLatin1Char('-'));
            if (parts.size() < 2)
                continue;
            parts.removeLast(); // the random suffix
        } else if (unit.endsWith(QLatin1String(".service"))) {
            unit.chop(8);
            const qsizetype at = unit.indexOf(QLatin1Char('@'));
            if (at >= 0)
                unit.truncate(at);
            parts = unit.mid(4).split(QLatin1Char('-'));
        } else {
            continue;
        }
        // Launcher names and escaped ids hold no "-": two parts are launcher and id.
        if (parts.size() == 2)
            parts.removeFirst();
        // With more parts it is unclear where the id begins, so the next line is tried.
        if (parts.size() != 1)
            continue;
        // Unescaped only after the split, or a hyphen inside the id would count as a separator.
        const QString id = parts.first().replace(QLatin1String("\\x2d"), QLatin1String("-"));
        if (plausibleId(id))
            return id;
    }
    return std::nullopt;
}

std::optional<QString> of(pid_t pid)
{
    if (pid <= 0)
        return std::nullopt;
    const QString proc = QStringLiteral("/proc/") + QString::number(pid);
    if (auto id = flatpakName(readSmall(proc + QStringLiteral("/root/.flatpak-info"))))
        return id;
    if (auto id = cgroupApplication(readSmall(proc + QStringLiteral("/cgroup"))))
        return id;
    QString exe = QFileInfo(proc + QStringLiteral("/exe")).symLinkTarget();
    // The kernel adds this mark when the running file was removed or replaced, as in an upgrade.
    if (exe.endsWith(QLatin1String(" (deleted)")))
        exe.chop(10);
    QString name = QFileInfo(exe).fileName();
    // The link gives an empty target when it cannot be read; the name used instead is cut by the
    // kernel to 15 bytes.
    if (name.isEmpty())
        name = QString::fromUtf8(readSmall(proc + QStringLiteral("/comm"))).trimmed();
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

} // namespace vesk::ProcessApplication

#include "vesk/platform/linux/XdgAutostartLoginItem.h"

#include "vesk/platform/linux/DesktopExec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>

namespace vesk {

namespace {

// The keys of the [Desktop Entry] group; none when the file is missing, not regular or too large.
std::optional<QMap<QString, QString>> readEntry(const QString& path, qint64 maxSize)
{
    const QFileInfo info(path);
    if (!info.exists() || info.isSymLink() || !info.isFile() || info.size() > maxSize)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.read(maxSize + 1);
    if (bytes.size() > maxSize)
        return std::nullopt;
    QMap<QString, QString> entry;
    bool inGroup = false;
    for (const QByteArray& raw : bytes.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (inGroup && eq > 0 && !entry.contains(line.left(eq).trimmed()))
            entry.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return entry;
}

} // namespace

XdgAutostartLoginItem::XdgAutostartLoginItem(QString folder, QString program, QStringList arguments)
    : m_folder(std::move(folder)), m_program(std::move(program)), m_arguments(std::move(arguments))
{
}

QString XdgAutostartLoginItem::filePath() const { return QDir(m_folder).filePath(QStringLiteral("vesk.desktop")); }

bool XdgAutostartLoginItem::startsOurProgram(const QMap<QString, QString>& entry) const
{
    const auto arguments = DesktopExec::decode(entry.value(QStringLiteral("Exec")));
    return arguments && !arguments->isEmpty() && arguments->first() == m_program;
}

bool XdgAutostartLoginItem::isEnabled() const
{
    const auto entry = readEntry(filePath(), maxEntrySize);
    if (!entry || !startsOurProgram(*entry))
        return false;
    if (entry->value(QStringLiteral("Hidden")) == QLatin1String("true"))
        return false;
    return entry->value(QStringLiteral("X-GNOME-Autostart-enabled")) != QLatin1String("false");
}

std::optional<QByteArray> XdgAutostartLoginItem::entryText() const
{
    const auto exec = DesktopExec::encode(QStringList{m_program} + m_arguments);
    if (!exec)
        return std::nullopt;
    QByteArray text = "[Desktop Entry]\n"
                      "Type=Application\n"
                      "Name=vesk\n"
                      "Comment=Live activities in the strip at the top of the screen\n";
    text += "Exec=" + exec->toUtf8() + "\n";
    text += "Terminal=false\n"
            "X-GNOME-Autostart-enabled=true\n";
    return text;
}

std::optional<QString> XdgAutostartLoginItem::enable()
{
    const auto text = entryText();
    if (!text)
        return QStringLiteral("vesk can’t start at login from a folder whose name holds a control character.");
    if (!QDir().mkpath(m_folder))
        return QStringLiteral("The autostart folder %1 can’t be created.").arg(m_folder);
    QSaveFile file(filePath());
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly) || file.write(*text) != text->size() || !file.commit())
        return QStringLiteral("The login item couldn’t be saved in %1: %2").arg(m_folder, file.errorString());
    return std::nullopt;
}

std::optional<QString> XdgAutostartLoginItem::disable()
{
    const auto entry = readEntry(filePath(), maxEntrySize);
    if (!entry || !startsOurProgram(*entry))
        return std::nullopt; // not ours: another program's entry stays
    QFile file(filePath());
    if (!file.remove())
        return QStringLiteral("The login item couldn’t be removed from %1: %2").arg(m_folder, file.errorString());
    return std::nullopt;
}

} // namespace vesk

/*
 * Recognises player bus names, keeps the chosen one in a small file and turns D-Bus values into
 * plain Qt ones. The write and read functions share the path from chosenPlayerFile, so both sides
 * must see the same runtime directory. A name read back has to pass isPlayerName before it is
 * returned, and plainMap hands each value to the recursive plain.
 */
#include "tools/nowplaying/Mpris.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace nowplaying {

bool isPlayerName(const QString& name)
{
    return name.startsWith(busPrefix) && name != busPrefix + QStringLiteral("playerctld");
}

QString chosenPlayerFile()
{
    QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return QDir(dir).filePath(QStringLiteral("vesk-nowplaying-player"));
}

void writeChosenPlayer(const QString& busName)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a concurrent
    // reader gets the old name or the new one, not a part of one.
    QSaveFile file(chosenPlayerFile());
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(busName.toUtf8());
    file.commit();
}

QString readChosenPlayer()
{
    QFile file(chosenPlayerFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Content without the player prefix gives an empty string, just as a file that can't be opened
    // does, so callers have one case to handle.
    const QString name = QString::fromUtf8(file.read(256)).trimmed();
    return isPlayerName(name) ? name : QString();
}

QVariant plain(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<QDBusVariant>())
        return plain(value.value<QDBusVariant>().variant());
    if (value.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    if (value.metaType() != QMetaType::fromType<QDBusArgument>())
        return value;
    const QDBusArgument argument = value.value<QDBusArgument>();
    switch (argument.currentType()) {
    case QDBusArgument::MapType: {
        QVariantMap map;
        argument.beginMap();
        while (!argument.atEnd()) {
            argument.beginMapEntry();
            const QVariant key = plain(argument.asVariant());
            const QVariant item = plain(argument.asVariant());
            argument.endMapEntry();
            map.insert(key.toString(), item);
        }
        argument.endMap();
        return map;
    }
    case QDBusArgument::ArrayType: {
        QVariantList list;
        argument.beginArray();
        while (!argument.atEnd()) {
            list << plain(argument.asVariant());
        }
        argument.endArray();
        return list;
    }
    // Structures and other D-Bus types are not unpacked and stay a QDBusArgument.
    default:
        return value;
    }
}

QVariantMap plainMap(const QVariantMap& map)
{
    QVariantMap out;
    for (auto it = map.begin(); it != map.end(); ++it)
        out.insert(it.key(), plain(it.value()));
    return out;
}

} // namespace nowplaying

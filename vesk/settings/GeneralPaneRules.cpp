/*
 * Works out the General pane's answers without any widget: minutes to a time of day and back,
 * whether a home toggle may change, edits to the ignored list, and the id behind a chosen file.
 * The functions keep no state; the list edits work on a copy that the caller must store.
 */
#include "vesk/settings/GeneralPaneRules.h"

#include "vesk/core/Preferences.h"

#include <QFile>
#include <QFileInfo>

namespace vesk::GeneralPaneRules {

QDateTime quietTime(qint64 minutes, const QDate& day, const QDateTime& now)
{
    if (minutes < 0 || minutes >= 24 * 60)
        return now;
    // A clock change can skip the wanted time: take the first minute after it that exists.
    for (qint64 m = minutes; m < 24 * 60; ++m) {
        const QTime wanted(int(m / 60), int(m % 60));
        const QDateTime candidate(day, wanted);
        // Qt may call a skipped time invalid or move it, so all three checks are needed. If 02:00
        // to 02:59 is missing, 150 minutes (02:30) walks on to 180 and gives 03:00.
        if (candidate.isValid() && candidate.time() == wanted && candidate.date() == day)
            return candidate;
    }
    return now;
}

qint64 quietMinutes(const QTime& time) { return time.isValid() ? time.hour() * 60 + time.minute() : 0; }

bool homeToggleEnabled(HomeTab tab)
{
    const auto hidden = hiddenHomeSections();
    return hidden.count(tab) > 0 || hidden.size() < 3;
}

QStringList withIgnored(QStringList list, const QStringList& ids)
{
    for (const QString& id : ids)
        if (!id.isEmpty() && !list.contains(id))
            list << id;
    return list;
}

QStringList withoutIgnored(QStringList list, const QString& id)
{
    list.removeAll(id);
    return list;
}

std::optional<QString> desktopIDOfFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.isSymLink() || info.size() > maxEntrySize || info.suffix() != QLatin1String("desktop"))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // One byte past the limit is requested, so a file that grew after the size check is still
    // refused.
    const QByteArray bytes = file.read(maxEntrySize + 1);
    if (bytes.size() > maxEntrySize || !bytes.contains("[Desktop Entry]"))
        return std::nullopt;
    const QString id = info.completeBaseName();
    if (id.isEmpty())
        return std::nullopt;
    return id;
}

} // namespace vesk::GeneralPaneRules

/*
 * Turns local paths into file URLs for the desktop to open or select; a reveal returns before its
 * reply arrives, and a missing bus or an error reply both end in openParent.
 */
#include "vesk/platform/linux/FileManagerReveal.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace vesk {

namespace {
void openParent(const QString& path)
{
    // absolutePath() drops the last component: "/tmp/a.png" opens "/tmp".
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}
} // namespace

void FileManagerReveal::openFolder(const QString& folder)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(folder).absoluteFilePath()));
}

void FileManagerReveal::revealAll(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    const QString first = paths.first();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openParent(first);
        return;
    }
    QStringList uris;
    for (const QString& path : paths)
        uris << QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded);
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << uris << QString();
    // Asynchronous: starting a file manager can take a while, and the caller's dialog is gone.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    // Runs after this method has returned, so it holds its own copy of the path and does not use
    // `this`.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [first](QDBusPendingCallWatcher* w) {
        if (QDBusPendingReply<>(*w).isError())
            openParent(first);
        // The watcher has no parent, so it must free itself, and only once its signal has been
        // delivered.
        w->deleteLater();
    });
}

} // namespace vesk

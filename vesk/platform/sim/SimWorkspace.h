/*
 * Simulates installed and running applications with lookup tables and records of requests. Opening
 * an application checks that it is installed and notes the request, but does not mark it as
 * running. Running state changes through launch() and terminate(), which update the list first and
 * then emit their signal.
 */
#pragma once

#include "vesk/platform/Workspace.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <algorithm>

namespace vesk {

// Applications from tables that tests fill; what is opened is recorded, and launches and quits
// happen when a test says so.
class SimWorkspace final : public Workspace {
public:
    QHash<QString, QString> idsByName;
    QHash<QString, QString> namesByID;
    QHash<qint64, QString> idsByProcess;
    QStringList extraIDs; // installed, without a name in the table
    QStringList openedApplications;
    QStringList openedInBackground;
    QStringList running;
    QList<QUrl> openedURLs;
    QHash<QString, QImage> iconsByID;
    mutable QStringList iconLookups; // every identifier applicationIcon was asked for

    std::optional<QString> applicationIDForName(const QString& name) const override
    {
        const auto it = idsByName.constFind(name);
        // An absent name gives no value; a name stored with an empty identifier would still give
        // that empty identifier.
        return it == idsByName.cend() ? std::nullopt : std::optional(*it);
    }
    bool hasApplication(const QString& id) const override
    {
        // The table is keyed by name, so the identifier is looked for among its values, one by
        // one.
        return extraIDs.contains(id) || std::find(idsByName.cbegin(), idsByName.cend(), id) != idsByName.cend();
    }
    bool openApplication(const QString& id) override
    {
        // An unknown identifier is refused and leaves no record.
        if (!hasApplication(id))
            return false;
        openedApplications << id;
        return true;
    }
    std::optional<QString> applicationIDForProcess(qint64 pid) const override
    {
        const auto it = idsByProcess.constFind(pid);
        return it == idsByProcess.cend() ? std::nullopt : std::optional(*it);
    }
    bool openURL(const QUrl& url) override
    {
        openedURLs << url;
        return true;
    }
    std::optional<QString> applicationName(const QString& identifier) const override
    {
        const auto it = namesByID.constFind(identifier);
        return it == namesByID.cend() ? std::nullopt : std::optional(*it);
    }
    QImage applicationIcon(const QString& identifier, int) const override
    {
        iconLookups << identifier;
        // An identifier without an icon gives a null image, though the lookup above is still
        // recorded.
        return iconsByID.value(identifier);
    }
    bool isRunning(const QString& identifier) const override { return running.contains(identifier); }
    bool openApplicationInBackground(const QString& identifier) override
    {
        if (!hasApplication(identifier))
            return false;
        openedInBackground << identifier;
        return true;
    }

    void launch(const QString& identifier)
    {
        // Appended without a duplicate check, so launching twice lists the identifier twice;
        // terminate() removes every entry at once.
        running << identifier;
        emit applicationLaunched(identifier);
    }
    void terminate(const QString& identifier)
    {
        running.removeAll(identifier);
        emit applicationTerminated(identifier);
    }
};

} // namespace vesk

#pragma once

#include "vesk/platform/IconTheme.h"
#include "vesk/platform/Workspace.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDateTime>
#include <QHash>
#include <QStringList>

#include <memory>
#include <mutex>

namespace vesk {

// Applications from the desktop entries in the "applications" folders of $XDG_DATA_HOME and
// $XDG_DATA_DIRS, earlier folders first. A name is matched exactly against the entries' untranslated
// Name; entries marked Hidden are deleted ones and never match. The index is rebuilt when one of
// the folders changed since it was built. Launches and quits are those of the units the user's
// service manager starts applications in ("app-[<launcher>-]<entry id>-<n>.scope" or
// "app-[<launcher>-]<entry id>[@<n>].service"), announced by its signals.
class DesktopEntryWorkspace final : public Workspace {
    Q_OBJECT
public:
    // Empty: the XDG folders of the environment.
    explicit DesktopEntryWorkspace(QStringList dataDirs = {});
    ~DesktopEntryWorkspace() override;

    // Follows the user's service manager on `bus`; false when the bus cannot be asked.
    bool watchApplications(const QDBusConnection& bus);
    // The desktop entry id an application unit was started for, or nothing for other units.
    static std::optional<QString> entryForUnit(const QString& unit);

    std::optional<QString> applicationIDForName(const QString& name) const override;
    bool hasApplication(const QString& id) const override;
    // Launched through "gio launch <entry file>" (an argument list; the entry's Exec is run by GIO).
    bool openApplication(const QString& id) override;
    // From the "GIO_LAUNCHED_DESKTOP_FILE" a launcher put into the process's environment.
    std::optional<QString> applicationIDForProcess(qint64 pid) const override;
    bool openURL(const QUrl& url) override;
    // A process of this user launched from the entry (its "GIO_LAUNCHED_DESKTOP_FILE"), or whose
    // command name is the entry id.
    bool isRunning(const QString& identifier) const override;
    // Linux has no way to ask for a start behind the current window; the window manager decides.
    bool openApplicationInBackground(const QString& identifier) override;
    // The entry's Icon (a theme name or an absolute path), or nothing.
    std::optional<QString> iconForApplicationID(const QString& id) const;
    // Through the application-identifier table to the entry's Name.
    std::optional<QString> applicationName(const QString& identifier) const override;
    // The entry's Icon through the application-identifier table: a file when it is an absolute
    // path, else a name looked up in the icon theme (none without one).
    QImage applicationIcon(const QString& identifier, int pixelSize) const override;
    // Where icon names are looked up; it outlives the workspace. Set before first use.
    void setIconTheme(std::shared_ptr<const IconTheme> theme) { m_icons = std::move(theme); }
    // The Name of the entry with this id (with or without ".desktop"), for clients that name
    // themselves only by their desktop entry.
    std::optional<QString> nameForApplicationID(const QString& id) const;

private slots:
    void unitNew(const QDBusMessage& message);
    void unitRemoved(const QDBusMessage& message);

private:
    QString entryPath(const QString& identifier) const;
    QStringList applicationFolders() const;
    void refreshLocked() const;

    QStringList m_dataDirs;
    mutable std::mutex m_mutex;
    std::shared_ptr<const IconTheme> m_icons;
    mutable QHash<QString, QString> m_idsByName;
    mutable QHash<QString, QString> m_namesByID;
    mutable QHash<QString, QString> m_pathsByID;
    mutable QHash<QString, QString> m_iconsByID;
    mutable QList<qint64> m_stamps; // each folder's change time in nanoseconds, -1 when absent
    std::optional<QDBusConnection> m_bus;
    QHash<QString, int> m_unitsByEntry; // live application units per entry id
};

} // namespace vesk

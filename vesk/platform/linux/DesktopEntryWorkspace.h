#pragma once

#include "vesk/platform/Workspace.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>

#include <mutex>

namespace vesk {

// Applications from the desktop entries in the "applications" folders of $XDG_DATA_HOME and
// $XDG_DATA_DIRS, earlier folders first. A name is matched exactly against the entries' untranslated
// Name; entries marked Hidden are deleted ones and never match. The index is rebuilt when one of
// the folders changed since it was built.
class DesktopEntryWorkspace final : public Workspace {
public:
    // Empty: the XDG folders of the environment.
    explicit DesktopEntryWorkspace(QStringList dataDirs = {});

    std::optional<QString> applicationIDForName(const QString& name) const override;
    bool hasApplication(const QString& id) const override;
    // Launched through "gio launch <entry file>" (an argument list; the entry's Exec is run by GIO).
    bool openApplication(const QString& id) override;
    // From the "GIO_LAUNCHED_DESKTOP_FILE" a launcher put into the process's environment.
    std::optional<QString> applicationIDForProcess(qint64 pid) const override;
    bool openURL(const QUrl& url) override;
    // The entry's Icon (a theme name or an absolute path), or nothing.
    std::optional<QString> iconForApplicationID(const QString& id) const;
    // Through the application-identifier table to the entry's Name.
    std::optional<QString> applicationName(const QString& identifier) const override;
    // The entry's Icon through the application-identifier table: a file when it is an absolute
    // path, else a name looked up in the icon theme.
    QImage applicationIcon(const QString& identifier, int pixelSize) const override;
    // The Name of the entry with this id (with or without ".desktop"), for clients that name
    // themselves only by their desktop entry.
    std::optional<QString> nameForApplicationID(const QString& id) const;

private:
    QStringList applicationFolders() const;
    void refreshLocked() const;

    QStringList m_dataDirs;
    mutable std::mutex m_mutex;
    mutable QHash<QString, QString> m_idsByName;
    mutable QHash<QString, QString> m_namesByID;
    mutable QHash<QString, QString> m_pathsByID;
    mutable QHash<QString, QString> m_iconsByID;
    mutable QList<QDateTime> m_stamps;
};

} // namespace vesk

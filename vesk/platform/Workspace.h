#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

namespace vesk {

// The applications installed for this user: finding them, opening them and opening links, and
// which of them run. Identifiers are those of AppIdentifiers.h (a desktop entry id otherwise).
// Announces the launch and the end of an application on the main thread.
class Workspace : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~Workspace() override = default;
    // The identifier of the application whose name is exactly `name` (letter case counts), or
    // nothing. On Linux the identifier is the desktop entry's id ("org.gnome.Nautilus").
    virtual std::optional<QString> applicationIDForName(const QString& name) const = 0;
    // Whether an application with this identifier is installed.
    virtual bool hasApplication(const QString& id) const = 0;
    // Starts the application (or lets it come forward when it runs); false when it could not be asked.
    virtual bool openApplication(const QString& id) = 0;
    // The identifier of the application a running process was started as, or nothing.
    virtual std::optional<QString> applicationIDForProcess(qint64 pid) const = 0;
    // Hands a link to the desktop's handler for its scheme; false when none took it.
    virtual bool openURL(const QUrl& url) = 0;
    // The display name of the application with this identifier (an application identifier of
    // AppIdentifiers.h, or a desktop entry id), or nothing when none is installed.
    virtual std::optional<QString> applicationName(const QString& identifier) const = 0;
    // The icon of the application with this identifier, about `pixelSize` square; null when none
    // is installed or it names no icon that can be found.
    virtual QImage applicationIcon(const QString& identifier, int pixelSize) const = 0;
    // Whether a process of this user runs as the application with this identifier.
    virtual bool isRunning(const QString& identifier) const = 0;
    // Starts the application without asking for it to come forward; false when it is not installed
    // or could not be asked.
    virtual bool openApplicationInBackground(const QString& identifier) = 0;

signals:
    void applicationLaunched(const QString& identifier);
    void applicationTerminated(const QString& identifier);
};

} // namespace vesk

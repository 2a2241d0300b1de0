#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace vesk {

// Records the main display, with the pointer and the sound of the default output, to a movie file.
// One recording at a time. Signals arrive on the main thread.
class ScreenCapture : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~ScreenCapture() override = default;

    // Starts recording to `moviePath`. Either capturing() follows once the first frame is written,
    // or failed() (also at once, for example with "No display to record").
    virtual void start(const QString& moviePath) = 0;
    // Asks the recording to end cleanly; finished() or failed() follows.
    virtual void stop() = 0;
    // Ends it at once; failed() follows unless it already ended.
    virtual void kill() = 0;
    // Why this capture cannot leave the application's own windows out of a recording; none when
    // it leaves them out on request.
    virtual std::optional<QString> ownWindowsAlwaysIncluded() const = 0;
    // Why nothing can be recorded on this desktop at all (every start fails with it); none where
    // recordings can start.
    virtual std::optional<QString> unavailable() const = 0;

signals:
    void capturing();
    // The movie is complete.
    void finished();
    void failed(const QString& reason);
};

} // namespace vesk

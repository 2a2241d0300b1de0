#pragma once

#include "vesk/platform/ScreenCapture.h"

#include <QByteArray>
#include <QRect>
#include <QSize>

#include <memory>
#include <vector>

class QProcess;

namespace vesk {

// Records the main display with an ffmpeg child: x11grab of that monitor's area of the X screen (the
// RandR primary monitor, else the first), at most 60 frames a second, pointer drawn, the default
// sink's monitor through pulse (when a pulse server is there), QuickTime movie out, progress on a
// pipe. "q" on its standard input ends it cleanly. x11grab takes the screen as drawn, so the island
// is always in the recording.
class FfmpegScreenCapture final : public ScreenCapture {
    Q_OBJECT
public:
    // `display` empty: $DISPLAY. `program`: the ffmpeg to run (found on PATH when not absolute).
    explicit FfmpegScreenCapture(QString display = {}, QString program = QStringLiteral("ffmpeg"),
                                 QObject* parent = nullptr);
    ~FfmpegScreenCapture() override;

    void start(const QString& moviePath) override;
    void stop() override;
    void kill() override;

    std::optional<QString> ownWindowsAlwaysIncluded() const override;
    std::optional<QString> unavailable() const override { return std::nullopt; }

    // The argument list for one recording of `area` (pixels of the X screen; no shell ever sees it).
    static QStringList arguments(const QString& display, QRect area, bool withSound, const QString& moviePath);

    // One monitor as RandR lists it.
    struct Monitor {
        QRect area;
        bool primary = false;
        bool operator==(const Monitor&) const = default;
    };
    // The main display's area: the primary monitor, else the first, kept inside the screen; the
    // whole screen when no monitor is listed (or none lies on it).
    static QRect mainArea(const std::vector<Monitor>& monitors, QSize screen);
    // The main display's area of the X screen; empty when the display cannot be opened.
    static QRect mainDisplay(const QString& display);

private:
    void readProgress();
    void readErrors();
    void ended(int exitCode, bool crashed);

    QString m_display;
    QString m_program;
    std::unique_ptr<QProcess> m_process;
    QByteArray m_progress; // the unfinished last line only
    QByteArray m_errors;   // the newest few kilobytes
    bool m_capturing = false;
};

} // namespace vesk

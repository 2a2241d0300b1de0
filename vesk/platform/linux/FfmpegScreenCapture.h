#pragma once

#include "vesk/platform/ScreenCapture.h"

#include <QByteArray>
#include <QSize>

#include <memory>

class QProcess;

namespace vesk {

// Records the X screen with an ffmpeg child: x11grab at the screen's size in pixels, at most 60
// frames a second, pointer drawn, the default sink's monitor through pulse (when a pulse server is
// there), QuickTime movie out, progress on a pipe. "q" on its standard input ends it cleanly.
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

    // The argument list for one recording (no shell ever sees it).
    static QStringList arguments(const QString& display, QSize pixels, bool withSound, const QString& moviePath);
    // The X screen's size in pixels; empty when the display cannot be opened.
    static QSize screenPixels(const QString& display);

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

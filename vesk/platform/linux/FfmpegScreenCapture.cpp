#include "vesk/platform/linux/FfmpegScreenCapture.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <X11/Xlib.h>

namespace vesk {

namespace {

constexpr qsizetype progressLineCap = 4096;
constexpr qsizetype errorTailCap = 8192;

// A pulse server to take the sound from: the one named in the environment, else the per-user socket.
bool pulseServerPresent()
{
    if (!qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/pulse/native"));
}

} // namespace

FfmpegScreenCapture::FfmpegScreenCapture(QString display, QString program, QObject* parent)
    : ScreenCapture(parent),
      m_display(display.isEmpty() ? qEnvironmentVariable("DISPLAY") : std::move(display)),
      m_program(std::move(program))
{
}

FfmpegScreenCapture::~FfmpegScreenCapture()
{
    if (m_process) {
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(5000);
    }
}

QSize FfmpegScreenCapture::screenPixels(const QString& display)
{
    if (display.isEmpty())
        return {};
    const QByteArray name = display.toLocal8Bit();
    Display* d = XOpenDisplay(name.constData());
    if (!d)
        return {};
    const int screen = DefaultScreen(d);
    const QSize size(DisplayWidth(d, screen), DisplayHeight(d, screen));
    XCloseDisplay(d);
    return size;
}

QStringList FfmpegScreenCapture::arguments(const QString& display, QSize pixels, bool withSound, const QString& moviePath)
{
    // x11grab and the encoder want even sizes.
    const int width = pixels.width() & ~1;
    const int height = pixels.height() & ~1;
    QStringList args{"-hide_banner", "-nostats", "-loglevel", "error", "-n",
                     "-f", "x11grab", "-draw_mouse", "1", "-framerate", "60",
                     "-video_size", QStringLiteral("%1x%2").arg(width).arg(height),
                     "-i", display + QStringLiteral("+0,0")};
    if (withSound)
        args << "-f" << "pulse" << "-i" << "@DEFAULT_MONITOR@";
    args << "-c:v" << "libx264" << "-preset" << "ultrafast" << "-pix_fmt" << "yuv420p";
    if (withSound)
        args << "-c:a" << "aac";
    args << "-progress" << "pipe:1" << "-f" << "mov" << moviePath;
    return args;
}

void FfmpegScreenCapture::start(const QString& moviePath)
{
    if (m_process)
        return;
    const QSize pixels = screenPixels(m_display);
    if (pixels.isEmpty()) {
        emit failed(QStringLiteral("No display to record"));
        return;
    }
    const QString program = QDir::isAbsolutePath(m_program) ? m_program : QStandardPaths::findExecutable(m_program);
    if (program.isEmpty() || !QFileInfo(program).isExecutable()) {
        emit failed(QStringLiteral("ffmpeg is not installed"));
        return;
    }
    m_progress.clear();
    m_errors.clear();
    m_capturing = false;
    m_process = std::make_unique<QProcess>();
    connect(m_process.get(), &QProcess::readyReadStandardOutput, this, [this] { readProgress(); });
    connect(m_process.get(), &QProcess::readyReadStandardError, this, [this] { readErrors(); });
    connect(m_process.get(), &QProcess::finished, this,
            [this](int code, QProcess::ExitStatus status) { ended(code, status == QProcess::CrashExit); });
    connect(m_process.get(), &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            ended(-1, true);
    });
    m_process->start(program, arguments(m_display, pixels, pulseServerPresent(), moviePath));
}

void FfmpegScreenCapture::stop()
{
    if (m_process && m_process->state() == QProcess::Running)
        m_process->write("q");
}

void FfmpegScreenCapture::kill()
{
    if (m_process)
        m_process->kill();
}

void FfmpegScreenCapture::readProgress()
{
    m_progress += m_process->readAllStandardOutput();
    qsizetype newline;
    while ((newline = m_progress.indexOf('\n')) >= 0) {
        const QByteArray line = m_progress.left(newline).trimmed();
        m_progress.remove(0, newline + 1);
        if (!m_capturing && line.startsWith("frame=") && line.mid(6).toLongLong() > 0) {
            m_capturing = true;
            emit capturing();
        }
    }
    if (m_progress.size() > progressLineCap)
        m_progress.clear(); // no progress line is that long: drop the noise
}

void FfmpegScreenCapture::readErrors()
{
    m_errors += m_process->readAllStandardError();
    if (m_errors.size() > errorTailCap)
        m_errors = m_errors.right(errorTailCap);
}

void FfmpegScreenCapture::ended(int exitCode, bool crashed)
{
    if (!m_process)
        return;
    readErrors();
    // Let the process object go after this signal has been handled.
    QProcess* process = m_process.release();
    process->disconnect(this);
    process->deleteLater();
    if (!crashed && exitCode == 0) {
        emit finished();
        return;
    }
    const QList<QByteArray> lines = m_errors.trimmed().split('\n');
    const QString detail = lines.isEmpty() ? QString() : QString::fromUtf8(lines.last()).trimmed();
    QString reason = crashed ? (exitCode == -1 ? QStringLiteral("ffmpeg could not start") : QStringLiteral("ffmpeg stopped unexpectedly"))
                             : QStringLiteral("ffmpeg exited with code %1").arg(exitCode);
    if (!detail.isEmpty())
        reason += QStringLiteral(": ") + detail;
    emit failed(reason);
}

} // namespace vesk

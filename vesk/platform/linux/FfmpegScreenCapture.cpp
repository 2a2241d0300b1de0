/*
 * Records the main monitor of an X display by running ffmpeg as a child process. start finds the
 * area and the program, builds the command line and connects the process to readProgress,
 * readErrors and ended; m_process being set is what marks a recording as in progress. The first
 * progress line with a frame count above zero emits capturing, and ended reports finished or
 * failed once and clears m_process, so a new start is possible. stop asks for a proper end, kill
 * forces one, and both leave the outcome to ended.
 */
#include "vesk/platform/linux/FfmpegScreenCapture.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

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

// Disconnecting first keeps ended from running on this object while it is being destroyed; the
// wait then gives the killed process up to five seconds to go.
FfmpegScreenCapture::~FfmpegScreenCapture()
{
    if (m_process) {
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(5000);
    }
}

std::optional<QString> FfmpegScreenCapture::ownWindowsAlwaysIncluded() const
{
    return QStringLiteral("x11grab records the screen as drawn, so the island is always in it.");
}

// Prefers the primary monitor, then the first one listed, then the whole screen. An area is cut to
// the screen, and one that lies outside it is passed over for the next choice.
QRect FfmpegScreenCapture::mainArea(const std::vector<Monitor>& monitors, QSize screen)
{
    const QRect whole(QPoint(0, 0), screen);
    const auto primary = std::find_if(monitors.begin(), monitors.end(), [](const Monitor& m) { return m.primary; });
    for (const Monitor* m : {primary == monitors.end() ? nullptr : &*primary, monitors.empty() ? nullptr : &monitors.front()})
        if (m) {
            const QRect area = m->area.intersected(whole);
            if (!area.isEmpty())
                return area;
        }
    return whole;
}

QRect FfmpegScreenCapture::mainDisplay(const QString& display)
{
    if (display.isEmpty())
        return {};
    const QByteArray name = display.toLocal8Bit();
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(name.constData(), &screenNumber);
    // xcb_connect returns an object even on failure, and that too has to be released with
    // xcb_disconnect.
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return {};
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem) {
        xcb_disconnect(c);
        return {};
    }
    const xcb_screen_t* screen = it.data;
    std::vector<Monitor> monitors;
    // Monitors (RandR 1.5) carry the primary flag the desktop sets; an older server lists none.
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c, &xcb_randr_id);
    if (randr && randr->present) {
        // Replies are allocated with malloc and belong to the caller; a failed request gives null,
        // which free accepts.
        auto* version = xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr);
        const bool hasMonitors = version && (version->major_version > 1 || version->minor_version >= 5);
        free(version);
        if (hasMonitors) {
            auto* reply = xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, screen->root, 1), nullptr);
            if (reply) {
                for (auto m = xcb_randr_get_monitors_monitors_iterator(reply); m.rem; xcb_randr_monitor_info_next(&m))
                    monitors.push_back({QRect(m.data->x, m.data->y, m.data->width, m.data->height), m.data->primary != 0});
                free(reply);
            }
        }
    }
    // screen points into memory owned by the connection, so the size is copied out before
    // disconnecting.
    const QSize size(screen->width_in_pixels, screen->height_in_pixels);
    xcb_disconnect(c);
    return mainArea(monitors, size);
}

QStringList FfmpegScreenCapture::arguments(const QString& display, QRect area, bool withSound, const QString& moviePath)
{
    // The whole display is grabbed; the encoder wants even sizes, so an odd edge gains one black
    // line rather than losing a line of the picture.
    QStringList args{"-hide_banner", "-nostats", "-loglevel", "error", "-n",
                     "-f", "x11grab", "-draw_mouse", "1", "-framerate", "60",
                     "-video_size", QStringLiteral("%1x%2").arg(area.width()).arg(area.height()),
                     "-i", display + QStringLiteral("+%1,%2").arg(area.x()).arg(area.y())};
    if (withSound)
        args << "-f" << "pulse" << "-i" << "@DEFAULT_MONITOR@";
    // The bitwise or of both sizes has its lowest bit set when either is odd: 1367×768 is padded
    // to 1368×768, and an even area gets no filter.
    if ((area.width() | area.height()) & 1)
        args << "-vf" << QStringLiteral("pad=%1:%2").arg((area.width() + 1) & ~1).arg((area.height() + 1) & ~1);
    args << "-c:v" << "libx264" << "-preset" << "ultrafast" << "-pix_fmt" << "yuv420p";
    if (withSound)
        args << "-c:a" << "aac";
    // Progress goes to standard output, where readProgress picks up the "frame=" lines.
    args << "-progress" << "pipe:1" << "-f" << "mov" << moviePath;
    return args;
}

void FfmpegScreenCapture::start(const QString& moviePath)
{
    if (m_process)
        return;
    const QRect area = mainDisplay(m_display);
    if (area.isEmpty()) {
        emit failed(QStringLiteral("No display to record"));
        return;
    }
    const QString program = QDir::isAbsolutePath(m_program) ? m_program : QStandardPaths::findExecutable(m_program);
    if (program.isEmpty() || !QFileInfo(program).isExecutable()) {
        emit failed(QStringLiteral("ffmpeg is not installed"));
        return;
    }
    // State left from an earlier recording would end up in this one's error text or hold back its
    // capturing signal.
    m_progress.clear();
    m_errors.clear();
    m_capturing = false;
    m_process = std::make_unique<QProcess>();
    connect(m_process.get(), &QProcess::readyReadStandardOutput, this, [this] { readProgress(); });
    connect(m_process.get(), &QProcess::readyReadStandardError, this, [this] { readErrors(); });
    connect(m_process.get(), &QProcess::finished, this,
            [this](int code, QProcess::ExitStatus status) { ended(code, status == QProcess::CrashExit); });
    // A process that fails to start emits no finished signal, so this is the one path to ended
    // then; other errors are left to finished.
    connect(m_process.get(), &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            ended(-1, true);
    });
    m_process->start(program, arguments(m_display, area, pulseServerPresent(), moviePath));
}

void FfmpegScreenCapture::stop()
{
    // ffmpeg takes q on its input as a request to complete the file and exit, so the result comes
    // later, through ended.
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
    // Output arrives in arbitrary pieces, so an incomplete last line stays in m_progress until its
    // newline comes.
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

// Keeps the last 8192 bytes, since ended quotes the last line.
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
    // Done before m_process is released, because readErrors goes through it; the last output may
    // still be waiting.
    readErrors();
    // Let the process object go after this signal has been handled.
    QProcess* process = m_process.release();
    process->disconnect(this);
    process->deleteLater();
    // m_process is empty by now, so a slot on finished or failed may call start again.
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

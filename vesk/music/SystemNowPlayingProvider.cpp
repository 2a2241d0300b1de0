/*
 * Runs the adapter as a child process and turns its output into the current track, playback state
 * and artwork. Bytes go from consumeAdapterOutput, which cuts them into lines, to handleLine,
 * which merges each payload into m_state, and on to applyNowPlayingState, which rebuilds the
 * public fields and calls changed(). m_generation moves on whenever a stream starts or ends, so
 * late output or exits of an old process are ignored. Transport commands take a separate path:
 * each launches a detached adapter process, and its effect shows only when the stream reports it.
 */
#include "vesk/music/SystemNowPlayingProvider.h"

#include "vesk/core/CappedText.h"
#include "vesk/core/PreferenceKeys.h"
#include "vesk/core/Preferences.h"
#include "vesk/core/PrivateFiles.h"
#include "vesk/music/ArtworkStore.h"
#include "vesk/music/MusicTrace.h"
#include "vesk/platform/ProcessTable.h"
#include "vesk/platform/Workspace.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include <array>
#include <charconv>
#include <cmath>

namespace vesk {

namespace {

// The size is checked before reading, so an oversized file never reaches memory, and a read that
// fails midway gives nothing rather than a partial copy. An empty file gives an empty array, which
// is not the same as no value.
std::optional<QByteArray> readWhole(const QString& path, qint64 limit)
{
    if (path.isEmpty())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > limit)
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

// Uncapped, for artwork: cutting its Base64 text would ruin the picture.
std::optional<QString> rawStringValue(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? std::optional(v.toString()) : std::nullopt;
}

// A player's text, cut before anything measures, draws or stores it.
std::optional<QString> stringValue(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? std::optional(cappedText(v.toString())) : std::nullopt;
}

std::optional<double> numberValue(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isDouble() ? std::optional(v.toDouble()) : std::nullopt;
}

// to_chars ignores the locale and writes the shortest text that reads back as the same number, so
// 1234.0 becomes "1234".
QString numberText(double value)
{
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return QString::fromLatin1(text, result.ptr - text);
}

// A JSON value as text: strings as they are, numbers in decimal.
QString valueText(const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Double:
        return numberText(v.toDouble());
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    default:
        return {};
    }
}

// Standard Base64 without line breaks, padded to a multiple of four; anything else is refused.
// Qt's own decoder takes ten times longer on a picture of a few megabytes.
std::optional<QByteArray> strictBase64(QStringView text)
{
    // Maps each ASCII code to its six-bit value at compile time; -1 marks characters outside the
    // alphabet.
    static constexpr auto table = [] {
        std::array<qint8, 128> t{};
        t.fill(-1);
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i)
            t[size_t(alphabet[i])] = qint8(i);
        return t;
    }();
    const qsizetype size = text.size();
    if (size == 0 || size % 4 != 0)
        return std::nullopt;
    const qsizetype padding = text.endsWith(QLatin1String("==")) ? 2 : text.endsWith(QLatin1Char('=')) ? 1 : 0;
    // The exact output size: "TWE=" has 4 characters and one pad, so 4 / 4 * 3 - 1 = 2 bytes. The
    // loop fills all of them or the function returns nothing, so no uninitialized byte gets out.
    QByteArray out(size / 4 * 3 - padding, Qt::Uninitialized);
    char* o = out.data();
    const char16_t* in = text.utf16();
    qsizetype written = 0;
    for (qsizetype i = 0; i < size; i += 4) {
        const bool last = i + 4 == size;
        quint32 quad = 0;
        for (int k = 0; k < 4; ++k) {
            const char16_t c = in[i + k];
            qint8 value = -1;
            // The table covers 128 codes, so wider UTF-16 units must be kept from indexing it.
            if (c < 128)
                value = table[c];
            if (value < 0) {
                // A pad is accepted only in the last group and only in the counted positions.
                // "TQ==" passes with pads at k = 2 and 3; "T===" still counts two pads, so the one
                // at k = 1 is refused.
                if (!(last && c == u'=' && k >= 4 - padding))
                    return std::nullopt;
                value = 0;
            }
            quad = (quad << 6) | quint32(value);
        }
        const char bytes[3] = {char(quad >> 16), char(quad >> 8), char(quad)};
        // Pads entered the group as zero bits, and the bytes they stand in for are left out here.
        const qsizetype take = last ? 3 - padding : 3;
        for (qsizetype k = 0; k < take; ++k)
            o[written++] = bytes[k];
    }
    return out;
}

// Tries the form with milliseconds first, then the plain one. If neither fits, the result is an
// invalid date, which the caller has to test.
QDateTime parseStamp(const QString& stamp)
{
    QDateTime date = QDateTime::fromString(stamp, Qt::ISODateWithMs);
    if (!date.isValid())
        date = QDateTime::fromString(stamp, Qt::ISODate);
    return date;
}

} // namespace

QString toString(SystemNowPlayingProvider::Status status)
{
    switch (status) {
    case SystemNowPlayingProvider::Status::off:
        return QStringLiteral("off");
    case SystemNowPlayingProvider::Status::running:
        return QStringLiteral("running");
    case SystemNowPlayingProvider::Status::failed:
        return QStringLiteral("failed");
    }
    return {};
}

SystemNowPlayingProvider::SystemNowPlayingProvider(Adapter adapter, Scheduler& scheduler, Clock clock,
                                                   const Workspace* workspace, ProcessTable* processes, QObject* parent)
    : QObject(parent),
      m_adapter(std::move(adapter)),
      m_scheduler(scheduler),
      m_clock(std::move(clock)),
      m_workspace(workspace),
      m_processes(processes)
{
}

SystemNowPlayingProvider::~SystemNowPlayingProvider()
{
    // The process is a child: end it before the members its handlers touch go, and reap the
    // streams that were asked to end.
    endProcess();
    // Besides the stream just ended, streams from earlier stop() calls may still be shutting down
    // as direct children. Disconnecting first keeps their handlers off this half-destroyed object,
    // and the wait is limited to five seconds for each process.
    for (QProcess* process : findChildren<QProcess*>(Qt::FindDirectChildrenOnly)) {
        process->disconnect(this);
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
}

bool SystemNowPlayingProvider::isEnabled()
{
    return boolPreference(Pref::keyName(Pref::nowPlayingSystemWide.name), Pref::nowPlayingSystemWide.fallback);
}

QString SystemNowPlayingProvider::installedProgram() const
{
    if (m_adapter.installFolder.isEmpty())
        return {};
    return m_adapter.installFolder + QLatin1Char('/') + QLatin1String(adapterName);
}

// Compares the shipped and installed copies byte for byte and writes only when they differ. Both
// start() and runAdapter() come through here, so a missing or changed copy is replaced before it
// is launched.
std::optional<QString> SystemNowPlayingProvider::installAdapter()
{
    const QString installed = installedProgram();
    if (installed.isEmpty())
        return std::nullopt;
    const std::optional<QByteArray> shipped = readWhole(m_adapter.resourceCopy, maxAdapterBytes);
    const std::optional<QByteArray> current = readWhole(installed, maxAdapterBytes);
    // Without a readable shipped copy only an installed one can run.
    if (!shipped)
        return current ? std::optional(installed) : std::nullopt;
    if (current && *current == *shipped)
        return installed;
    if (!ensurePrivateDirectory(m_adapter.installFolder))
        return std::nullopt;
    if (!writeFileAtomically(installed, *shipped).ok)
        return std::nullopt;
    // The program needs its execute bit to launch; group and others get no access.
    if (!QFile::setPermissions(installed, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return std::nullopt;
    return installed;
}

// Has to run before the new stream is launched, so that the new one cannot be among the matches.
// Without a process table nothing is ended.
void SystemNowPlayingProvider::killStaleStreams(const QString& program)
{
    if (m_processes)
        m_processes->terminateMatching({program, QStringLiteral("stream")});
}

// Does nothing while a stream is held or the preference is off. The delayed restart also comes
// through here, so a preference switched off in the meantime stops the restart.
void SystemNowPlayingProvider::start()
{
    if (!isEnabled() || m_process)
        return;
    const std::optional<QString> program = installAdapter();
    if (!program)
        return;
    killStaleStreams(*program);

    auto* process = new QProcess(this);
    process->setProgram(*program);
    process->setArguments({QStringLiteral("stream"), QStringLiteral("--debounce=60")});
    process->setStandardErrorFile(QProcess::nullDevice());
    process->setStandardInputFile(QProcess::nullDevice());
    // The handlers below capture this number and compare it with m_generation, which tells them
    // whether their process is still the current one.
    const quint64 generation = ++m_generation;
    m_buffer.clear();
    m_scanned = 0;
    m_discarding = false;
    connect(process, &QProcess::readyReadStandardOutput, this, [this, process, generation] {
        const QByteArray bytes = process->readAllStandardOutput();
        if (generation == m_generation && process == m_process && !bytes.isEmpty())
            consumeAdapterOutput(bytes);
    });
    connect(process, &QProcess::finished, this, [this, process, generation](int code, QProcess::ExitStatus) {
        // An outdated process is still deleted here, but only the current one may change the
        // provider's state.
        process->deleteLater();
        if (generation == m_generation && process == m_process)
            handleExit(code);
    });
    process->start(QIODevice::ReadOnly);
    // Blocks without a time limit until the launch succeeds or fails. A failed launch sets the
    // status to failed and schedules no retry, unlike an exit after a successful start.
    if (!process->waitForStarted(-1)) {
        process->disconnect(this);
        delete process;
        m_status.setIfChanged(Status::failed);
        Trace::nowPlayingStreamFailed();
        return;
    }
    m_process = process;
    m_status.setIfChanged(Status::running);
    Trace::nowPlayingStreamStarted();
}

// Forgets the process and moves the generation on before asking it to end. terminate() does not
// wait, so the object remains a child and deletes itself once finished; the destructor picks up
// any that are left.
void SystemNowPlayingProvider::endProcess()
{
    QProcess* process = m_process;
    m_process = nullptr;
    ++m_generation;
    m_buffer.clear();
    m_scanned = 0;
    m_discarding = false;
    if (!process)
        return;
    process->disconnect(this);
    connect(process, &QProcess::finished, process, &QObject::deleteLater);
    process->terminate();
}

void SystemNowPlayingProvider::stop()
{
    endProcess();
    // A pending restart would bring the stream back after it was switched off.
    m_restart.cancel();
    m_status.setIfChanged(Status::off);
    reset();
}

// Returning early without a track avoids announcing a change when there is none. m_state is kept,
// because a payload without a title also leads here and later diffs still build on it.
void SystemNowPlayingProvider::reset()
{
    if (!m_currentTrack)
        return;
    m_currentTrack.reset();
    m_playbackState = PlaybackState::stopped();
    m_artwork.reset();
    m_sourceID.reset();
    changed();
}

// Runs when the current stream ends by itself; a stream ended through endProcess() has been
// disconnected and does not get here.
void SystemNowPlayingProvider::handleExit(int status)
{
    if (!m_process)
        return;
    // Must be cleared before the restart fires, since start() returns at once while a process is
    // held.
    m_process = nullptr;
    ++m_generation;
    m_buffer.clear();
    m_scanned = 0;
    m_discarding = false;
    Trace::nowPlayingStreamEnded(status);
    reset();
    ++m_restarts;
    if (m_restarts > maxRestarts) {
        m_status.setIfChanged(Status::failed);
        return;
    }
    // The wait grows by two seconds with each exit: 2, 4, 6, 8, then 10. A sixth exit in a row
    // exceeds maxRestarts and ends in failed.
    m_restart = m_scheduler.schedule(double(m_restarts) * 2.0, [this] { start(); });
}

// Chunks can end anywhere, so an unfinished line waits in m_buffer. With nothing buffered, a
// complete line followed by {"b" handles that line and leaves those 4 bytes, with m_scanned at 4.
void SystemNowPlayingProvider::consumeAdapterOutput(const QByteArray& chunk)
{
    // The usual case for a long line: one more piece of it.
    if (!chunk.contains('\n')) {
        if (m_discarding)
            return;
        m_buffer.append(chunk);
        m_scanned = m_buffer.size();
        if (m_buffer.size() > maxLineBytes) {
            m_buffer.clear();
            m_scanned = 0;
            m_discarding = true;
        }
        return;
    }
    m_buffer.append(chunk);
    const quint64 generation = m_generation;
    // Handling a line may stop or restart the stream; the rest of this buffer then belongs to a
    // process that is no longer current.
    const QByteArray data = std::exchange(m_buffer, QByteArray());
    qsizetype start = 0;
    qsizetype from = m_scanned;
    m_scanned = 0;
    while (generation == m_generation) {
        // Bytes buffered earlier are known to hold no line feed, so the first search skips them.
        // This keeps a long line arriving in many pieces from being rescanned each time.
        const qsizetype newline = data.indexOf('\n', std::max(start, from));
        if (newline < 0)
            break;
        const qsizetype length = newline - start;
        // This line feed ends the over-long line, so the bytes before it are dropped and the next
        // line is handled normally.
        if (m_discarding)
            m_discarding = false;
        else if (length <= maxLineBytes)
            handleLine(QByteArray::fromRawData(data.constData() + start, length));
        start = newline + 1;
    }
    // The buffer fields were already reset for the new generation; storing the old remainder would
    // mix two streams.
    if (generation != m_generation)
        return;
    m_buffer = data.mid(start);
    m_scanned = m_buffer.size();
    if (m_buffer.size() > maxLineBytes) {
        m_buffer.clear();
        m_scanned = 0;
        m_discarding = true;
    }
}

void SystemNowPlayingProvider::handleLine(const QByteArray& line)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return;
    const QJsonObject object = document.object();
    const QJsonValue payloadValue = object.value(QLatin1String("payload"));
    if (!payloadValue.isObject())
        return;
    const QJsonObject payload = payloadValue.toObject();
    // Only a line with a payload object clears the count. Malformed lines return earlier, so an
    // adapter that prints nothing usable still runs out of restarts.
    m_restarts = 0;
    const QJsonValue diff = object.value(QLatin1String("diff"));
    // A missing or non-Boolean "diff" means a full payload, which replaces everything. A diff of
    // {"playing":false,"album":null} changes one key, removes another and leaves the rest.
    if (diff.isBool() && diff.toBool()) {
        for (auto it = payload.begin(); it != payload.end(); ++it) {
            if (it.value().isNull())
                m_state.remove(it.key());
            else
                m_state.insert(it.key(), it.value());
        }
    } else {
        m_state = payload;
    }
    applyNowPlayingState();
}

// Rebuilds the track from the merged state, then chooses between the reported position and the one
// extrapolated from the previous state. The old fields must be read before they are overwritten
// further down.
void SystemNowPlayingProvider::applyNowPlayingState()
{
    const QDateTime now = m_clock();
    const std::optional<QString> title = stringValue(m_state, "title");
    if (!title || title->isEmpty()) {
        reset();
        return;
    }
    std::optional<QString> application = stringValue(m_state, "parentApplicationBundleIdentifier");
    if (!application)
        application = stringValue(m_state, "bundleIdentifier");
    QString artist = stringValue(m_state, "artist").value_or(QString());
    std::optional<double> duration = numberValue(m_state, "duration");
    if (duration && !(*duration > 0))
        duration.reset();

    // Prefers the player's own identifiers. Otherwise the id is joined from application, title and
    // artist, such as "com.spotify.client|Song|Artist".
    QString trackID;
    if (auto content = stringValue(m_state, "contentItemIdentifier"))
        trackID = *content;
    else if (const QJsonValue unique = m_state.value(QLatin1String("uniqueIdentifier")); !unique.isUndefined() && !unique.isNull())
        trackID = cappedText(valueText(unique));
    else
        trackID = application.value_or(QString()) + QLatin1Char('|') + *title + QLatin1Char('|') + artist;
    // Comes after the id is built, so the application's name standing in for an artist does not
    // enter the joined id.
    if (artist.isEmpty())
        artist = lookUpAppName(application).value_or(QString());

    const MusicTrack track{trackID, *title, artist, stringValue(m_state, "album"), duration, stringValue(m_state, "url")};
    const QJsonValue playingValue = m_state.value(QLatin1String("playing"));
    const bool playing = playingValue.isBool() && playingValue.toBool();
    const std::optional<double> elapsed = numberValue(m_state, "elapsedTime");
    const std::optional<QString> stamp = stringValue(m_state, "timestamp");

    const bool sameTrack = m_currentTrack && *m_currentTrack == track;
    const bool sameReading = elapsed == m_lastElapsed && stamp == m_lastStamp;
    const double live = m_playbackState.livePosition(now);

    double position = 0;
    // A repeated reading says nothing new about the position, for instance when only the artwork
    // changed. Taking it again without a timestamp would throw playback back to the old elapsed
    // time.
    if (sameTrack && sameReading && m_positionKnown) {
        position = live;
    } else {
        position = elapsed.value_or(0);
        // A reading of 30 s stamped 2.5 s ago gives 32.5 s. A stamp in the future adds nothing.
        if (playing && stamp) {
            const QDateTime at = parseStamp(*stamp);
            if (at.isValid())
                position = elapsed.value_or(0) + std::max(0.0, double(at.msecsTo(now)) / 1000.0);
        }
        // Keeps playback from twitching backwards: with live at 41.0, a reading of 40.5 is
        // ignored, while 39.0 lags by more than jitterSeconds and is taken as a real move.
        if (sameTrack && playing && m_playbackState.isPlaying() && live > position && live - position < jitterSeconds)
            position = live;
    }
    if (!(sameTrack && sameReading))
        m_positionKnown = elapsed.has_value();
    m_lastElapsed = elapsed;
    m_lastStamp = stamp;

    std::optional<QByteArray> decoded;
    if (auto base64 = rawStringValue(m_state, "artworkData"))
        decoded = decodeArtwork(*base64);

    m_sourceID = application;
    m_appName = lookUpAppName(application);
    m_currentTrack = track;
    m_playbackState = playing ? PlaybackState::playing(position, now) : PlaybackState::paused(position);
    // An update of the same track without usable artwork keeps the picture; a new track without
    // any must not show the previous one's.
    if (decoded)
        m_artwork = std::move(decoded);
    else if (!sameTrack)
        m_artwork.reset();
    changed();
}

std::optional<QString> SystemNowPlayingProvider::lookUpAppName(const std::optional<QString>& bundleID) const
{
    if (!bundleID || bundleID->isEmpty() || !m_workspace)
        return std::nullopt;
    return m_workspace->applicationName(*bundleID);
}

std::optional<QByteArray> SystemNowPlayingProvider::decodeArtwork(const QString& base64)
{
    std::optional<QByteArray> bytes = strictBase64(base64);
    if (!bytes || bytes->isEmpty())
        return std::nullopt;
    QBuffer buffer(&*bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    // The size is read without decoding the picture, at four bytes a pixel: 4000 by 3000 needs
    // 48,000,000 bytes. The cast to qint64 keeps the product from overflowing int. The bytes
    // returned are still the encoded image.
    if (!reader.canRead() || !size.isValid() || qint64(size.width()) * size.height() * 4 > ArtworkStore::allocationLimit)
        return std::nullopt;
    return bytes;
}

std::optional<QByteArray> SystemNowPlayingProvider::microsecondsText(double seconds)
{
    if (!std::isfinite(seconds))
        return std::nullopt;
    // A whole day of microseconds times a thousand years still fits; anything beyond is clamped.
    const double micro = std::min(std::max(seconds, 0.0) * 1'000'000.0, 9.0e18);
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, static_cast<long long>(micro));
    return QByteArray(text, result.ptr - text);
}

// Starts the command detached and does not wait, so the local QProcess can go at once. A failed
// install or launch is not reported to the caller.
void SystemNowPlayingProvider::runAdapter(const QStringList& arguments)
{
    const std::optional<QString> program = installAdapter();
    if (!program)
        return;
    QProcess process;
    process.setProgram(*program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.startDetached();
}

QString SystemNowPlayingProvider::name() const
{
    return m_appName.value_or(QStringLiteral("Now Playing"));
}

void SystemNowPlayingProvider::play()
{
    runAdapter({QStringLiteral("send"), QStringLiteral("0")});
}

void SystemNowPlayingProvider::pause()
{
    runAdapter({QStringLiteral("send"), QStringLiteral("1")});
}

void SystemNowPlayingProvider::next()
{
    runAdapter({QStringLiteral("send"), QStringLiteral("4")});
}

void SystemNowPlayingProvider::previous()
{
    runAdapter({QStringLiteral("send"), QStringLiteral("5")});
}

void SystemNowPlayingProvider::seek(double seconds)
{
    if (const auto digits = microsecondsText(seconds))
        runAdapter({QStringLiteral("seek"), QString::fromLatin1(*digits)});
}

// Answers before returning, with no current item, an empty list and a message for display.
void SystemNowPlayingProvider::queue(std::function<void(MusicQueue)> done)
{
    if (done)
        done(MusicQueue{std::nullopt, {}, name() + QStringLiteral(" doesn’t share what plays next")});
}

} // namespace vesk

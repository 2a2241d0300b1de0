/*
 * Keeps one player's track, playback state, artwork and queue, and sends the player its commands.
 * Notifications and status answers both end in apply, which updates the shared state, reports the
 * change and may start an artwork fetch. Commands pass through send and runCommand, which then
 * checks the permission again and, if it is granted, rereads the status. Answers come by callback,
 * possibly after the track has changed, so the artwork steps carry a track id and compare it with
 * the current track before storing. Nothing is observed until start is called.
 */
#include "vesk/music/ScriptablePlayerProvider.h"

#include "vesk/core/Defaults.h"
#include "vesk/core/PreferenceKeys.h"
#include "vesk/core/TextSafety.h"
#include "vesk/music/ImageBytes.h"
#include "vesk/music/MusicTrace.h"
#include "vesk/music/QueueArtwork.h"
#include "vesk/platform/DistributedNotifications.h"
#include "vesk/platform/UrlLoader.h"
#include "vesk/platform/Workspace.h"

#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <array>
#include <charconv>
#include <cmath>

namespace vesk {

namespace {

// Comparing the bundle id with this one turns on what only Music gets here: normalised track ids,
// the queue and the claimed bundle id.
const QString musicID = QStringLiteral("com.apple.Music");
// Pauses before the artwork attempts after the first.
constexpr std::array<double, 4> artworkPauses{0.4, 0.8, 1.6, 3.2};

QString apostrophe(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

// Apple events, workspace and scheduler are dereferenced here, so they must not be null, and they
// must outlive the provider, which keeps references to them.
ScriptablePlayerProvider::ScriptablePlayerProvider(Setup setup, QObject* parent)
    : QObject(parent),
      m_app(std::move(setup.app)),
      m_appleEvents(*setup.appleEvents),
      m_workspace(*setup.workspace),
      m_notifications(setup.notifications),
      m_loader(setup.loader),
      m_queueArtwork(setup.queueArtwork),
      m_defaults(setup.defaults ? *setup.defaults : Defaults::standard()),
      m_scheduler(*setup.scheduler),
      m_clock(std::move(setup.clock))
{
}

ScriptablePlayerProvider::~ScriptablePlayerProvider()
{
    // QObject's destructor would drop these connections too, but only after the members that the
    // handlers use are gone.
    for (const auto& connection : std::as_const(m_observers))
        disconnect(connection);
}

std::optional<QString> ScriptablePlayerProvider::claimedBundleID() const
{
    if (m_app.bundleID == musicID)
        return m_app.bundleID;
    return std::nullopt;
}

QString ScriptablePlayerProvider::wrapScript(const QString& body) const
{
    // The player's absence comes back as the ordinary answer "notrunning", not as a script error,
    // so each reader of an answer has to cope with that word.
    const QString target = appleScriptLiteral(m_app.bundleID);
    return QStringList{QStringLiteral("if application id ") + target + QStringLiteral(" is running then"),
                       QStringLiteral("tell application id ") + target,
                       body,
                       QStringLiteral("end tell"),
                       QStringLiteral("else"),
                       QStringLiteral("return \"notrunning\""),
                       QStringLiteral("end if")}
        .join(QLatin1Char('\n'));
}

void ScriptablePlayerProvider::start()
{
    if (m_notifications) {
        m_observers << connect(m_notifications, &DistributedNotifications::posted, this,
                               [this](const QString& name, const QVariantMap& userInfo) {
                                   if (name != m_app.notification || !m_app.parseNotification)
                                       return;
                                   // A notification that can't be parsed leaves the current state
                                   // as it was.
                                   if (const auto snapshot = m_app.parseNotification(userInfo))
                                       apply(*snapshot, true);
                               });
    }
    m_observers << connect(&m_workspace, &Workspace::applicationLaunched, this, [this](const QString& id) {
        if (id == m_app.bundleID)
            updateAutomation(true);
    });
    m_observers << connect(&m_workspace, &Workspace::applicationTerminated, this, [this](const QString& id) {
        if (id != m_app.bundleID)
            return;
        // A default snapshot is stopped, so this takes the clearing branch of apply. The false
        // below skips the status read, as there is no player left to ask.
        apply(PlayerSnapshot{}, false);
        updateAutomation(false);
    });
    // Queued, so the first check runs from the event loop after start has returned, and a status
    // callback installed right after start still hears its outcome.
    QMetaObject::invokeMethod(this, [this] { updateAutomation(true); }, Qt::QueuedConnection);
}

bool ScriptablePlayerProvider::isRunning() const
{
    return m_workspace.isRunning(m_app.bundleID);
}

void ScriptablePlayerProvider::apply(const PlayerSnapshot& snapshot, bool fromNotification)
{
    // A playing or paused player without a title counts as showing nothing.
    const bool shows = snapshot.state != PlayerSnapshot::State::stopped && snapshot.title;
    if (!shows) {
        // Repeated stops are not reported as changes.
        if (!m_currentTrack && m_playbackState.kind == PlaybackState::Kind::stopped)
            return;
        m_currentTrack.reset();
        m_playbackState = PlaybackState::stopped();
        m_artwork.reset();
        m_artworkTrackID.reset();
        m_positionKnown = false;
        changed();
        return;
    }

    const QString artist = snapshot.artist.value_or(QString());
    // Without an id, title and artist stand in for one, as in "Song|Band". Music ids are brought
    // to one form, so a notification and a script answer about the same track compare equal.
    QString id = snapshot.trackID ? *snapshot.trackID : *snapshot.title + QLatin1Char('|') + artist;
    if (m_app.bundleID == musicID && snapshot.trackID)
        id = musicTrackID(id);
    const MusicTrack track{id, *snapshot.title, artist, snapshot.album, snapshot.duration};
    // Has to be worked out before m_currentTrack is overwritten below.
    const bool sameTrack = m_currentTrack && m_currentTrack->id == id;
    const QDateTime now = m_clock();

    double position = 0;
    bool wantsRead = true;
    // A reported position wins. Without one, the same track carries on from the live position of
    // the previous state and keeps its known flag, while a new track starts at 0 and is marked
    // unknown until a status read tells more.
    if (snapshot.position) {
        position = *snapshot.position;
        m_positionKnown = true;
        wantsRead = false;
    } else if (sameTrack) {
        position = m_playbackState.livePosition(now);
    } else {
        m_positionKnown = false;
    }

    m_currentTrack = track;
    m_playbackState = snapshot.state == PlayerSnapshot::State::paused ? PlaybackState::paused(position)
                                                                     : PlaybackState::playing(position, now);
    // Only the fetch marker is cleared. The previous picture stays in m_artwork until a new one is
    // stored or the fetch gives up, so views don't flash empty between two songs.
    if (!sameTrack)
        m_artworkTrackID.reset();
    changed();

    // Without permission neither a status read nor an artwork fetch is queued. The skip is traced
    // once per track, not at each update.
    if (m_automation != AutomationStatus::granted) {
        if (!sameTrack)
            Trace::musicArtworkSkipped(m_app.name, m_automation);
        return;
    }
    // A status answer arrives with fromNotification false, so a script that gives no position
    // can't set off an endless chain of reads.
    if (fromNotification && wantsRead)
        QMetaObject::invokeMethod(this, [this] { refresh(); }, Qt::QueuedConnection);
    // The marker covers a fetch that is under way as well as one that succeeded. It is set before
    // the fetch is queued, so further updates of the same track don't start a second one.
    if (m_artworkTrackID == id)
        return;
    m_artworkTrackID = id;
    QMetaObject::invokeMethod(this, [this, id] { fetchArtwork(id); }, Qt::QueuedConnection);
}

void ScriptablePlayerProvider::refresh()
{
    m_appleEvents.run(wrapScript(m_app.statusScript), statusTimeout, this, [this](const AppleEvents::Result& result) {
        const QString* answer = std::get_if<QString>(&result);
        if (!answer)
            return;
        // "notrunning" is a single line that parse refuses, so it changes nothing here, and
        // neither does a script error.
        if (const auto snapshot = PlayerSnapshot::parse(*answer))
            apply(*snapshot, false);
    });
}

void ScriptablePlayerProvider::updateAutomation(bool refreshIfGranted)
{
    if (!isRunning()) {
        storeAutomation(AutomationStatus::notRunning, refreshIfGranted);
        return;
    }
    // The false asks for the status without prompting; only the second call, with true, may show
    // the prompt.
    m_appleEvents.status(m_app.bundleID, false, this, [this, refreshIfGranted](AutomationStatus status) {
        const bool systemWide = m_defaults.read(Pref::nowPlayingSystemWide);
        // While the system-wide source is on, an undetermined status is stored as it is and the
        // asked flag stays unwritten, so the prompt can still come later.
        if (status != AutomationStatus::notDetermined || systemWide || m_defaults.read(Pref::automationAsked, m_app.bundleID)) {
            storeAutomation(status, refreshIfGranted);
            return;
        }
        // The consent prompt is asked for once per player, and never while the system-wide source runs.
        m_defaults.write(Pref::automationAsked, m_app.bundleID, true);
        // The flag is already written at this point, so another check that arrives while the
        // prompt is open doesn't ask again.
        m_appleEvents.status(m_app.bundleID, true, this, [this, refreshIfGranted](AutomationStatus asked) {
            storeAutomation(asked, refreshIfGranted);
        });
    });
}

void ScriptablePlayerProvider::storeAutomation(AutomationStatus status, bool refreshIfGranted)
{
    // The new status is stored before the refresh below, because apply reads m_automation to
    // decide whether it may fetch artwork.
    if (status != m_automation) {
        Trace::musicAutomation(m_app.name, status);
        m_automation = status;
        if (m_onStatusChange)
            m_onStatusChange();
    }
    // Runs even when the status is unchanged: this is how runCommand gets the player's state read
    // again after a command.
    if (status == AutomationStatus::granted && refreshIfGranted)
        refresh();
}

// Commands.

void ScriptablePlayerProvider::play()
{
    send(QStringLiteral("play"));
}

void ScriptablePlayerProvider::pause()
{
    send(QStringLiteral("pause"));
}

void ScriptablePlayerProvider::next()
{
    send(m_app.nextCommand);
}

void ScriptablePlayerProvider::previous()
{
    send(m_app.previousCommand);
}

std::optional<QString> ScriptablePlayerProvider::seekCommand(double seconds)
{
    const auto digits = scriptSecondsLiteral(seconds);
    if (!digits)
        return std::nullopt;
    return QStringLiteral("set player position to ") + *digits;
}

void ScriptablePlayerProvider::seek(double seconds)
{
    if (const auto command = seekCommand(seconds))
        send(*command);
}

void ScriptablePlayerProvider::playQueueItem(const QString& id)
{
    if (m_app.bundleID != musicID)
        return;
    // Keeps only hexadecimal digits, the form of Music's ids in scripts: "1A-2g" becomes "1A2".
    QString digits;
    for (const QChar c : id)
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('F')))
            digits += c;
    send(QStringLiteral("play (first track of current playlist whose persistent ID is ") + appleScriptLiteral(digits)
         + QLatin1Char(')'));
}

void ScriptablePlayerProvider::send(const QString& command)
{
    // Spares a script for a player that isn't running. The player may still quit before the queued
    // call, which the test in wrapScript covers.
    if (!isRunning())
        return;
    QMetaObject::invokeMethod(this, [this, command] { runCommand(command); }, Qt::QueuedConnection);
}

void ScriptablePlayerProvider::runCommand(const QString& command)
{
    m_appleEvents.run(wrapScript(command), commandTimeout, this, [this, command](const AppleEvents::Result& result) {
        if (const auto* error = std::get_if<AppleEvents::ScriptError>(&result))
            Trace::musicCommandFailed(m_app.name, command, *error);
        // Runs after a failure too, so a permission withdrawn in the meantime is noticed.
        updateAutomation(true);
    });
}

void ScriptablePlayerProvider::launchAndSend(const QString& command)
{
    if (isRunning()) {
        send(command);
        return;
    }
    if (!m_workspace.hasApplication(m_app.bundleID))
        return;
    m_workspace.openApplicationInBackground(m_app.bundleID);
    launchCheck(command, launchChecks);
}

void ScriptablePlayerProvider::launchCheck(const QString& command, int checksLeft)
{
    const bool running = isRunning();
    // The first check runs at once and up to 39 more follow at 0.25 seconds, so the wait ends
    // after about 9.75 seconds. The last check goes on to send even if the player wasn't seen, and
    // send then tests once more.
    if (running || checksLeft <= 1) {
        m_launchWait = m_scheduler.schedule(launchSettle, [this, command] { send(command); });
        return;
    }
    m_launchWait = m_scheduler.schedule(launchCheckPause, [this, command, checksLeft] { launchCheck(command, checksLeft - 1); });
}

// Up next.

MusicQueue ScriptablePlayerProvider::parseQueue(const QString& answer)
{
    // A playlist named "shuffle" isn't mistaken for this answer, because the script puts a
    // linefeed after the playlist's name.
    if (answer == QLatin1String("shuffle"))
        return {std::nullopt, {}, apostrophe("Shuffle is on, so the order isn\u2019t known")};
    const QStringList lines = answer.split(QLatin1Char('\n'));
    MusicQueue queue;
    queue.source = lines.value(0);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList parts = lines[i].split(QLatin1Char('\t'));
        // The script ends each line with a linefeed, so the split leaves an empty last line, which
        // is skipped here. A line with an extra tab is skipped as well.
        if (parts.size() != 4)
            continue;
        queue.items << MusicQueueItem{parts[0], parts[1], parts[2], parseScriptNumber(parts[3]), std::nullopt, std::nullopt};
    }
    if (queue.items.isEmpty())
        queue.unavailable = apostrophe("Nothing queued after this song");
    return queue;
}

void ScriptablePlayerProvider::queue(std::function<void(MusicQueue)> done)
{
    if (m_currentTrack && m_queueCache && m_queueCache->trackID == m_currentTrack->id) {
        MusicQueue cached = m_queueCache->queue;
        // Queued, so a cached answer also reaches the caller only after this call has returned.
        QMetaObject::invokeMethod(this, [done = std::move(done), cached] { if (done) done(cached); }, Qt::QueuedConnection);
        return;
    }
    loadQueue([this, done = std::move(done)](MusicQueue queue) {
        // A queue with an unavailable text isn't cached, so the next request asks the player
        // again.
        if (m_currentTrack && !queue.unavailable)
            m_queueCache = CachedQueue{m_currentTrack->id, queue};
        if (done)
            done(std::move(queue));
    });
}

void ScriptablePlayerProvider::loadQueue(std::function<void(MusicQueue)> done)
{
    if (m_app.bundleID != musicID) {
        MusicQueue queue{std::nullopt, {}, m_app.name + apostrophe(" doesn\u2019t share its queue with other apps")};
        QMetaObject::invokeMethod(this, [done = std::move(done), queue] { done(queue); }, Qt::QueuedConnection);
        return;
    }
    // Lists at most the eight tracks after the current one: at track 3 of 5, k takes 4 and 5 and
    // the loop leaves at 6. The four tab-separated fields must stay in the order that parseQueue
    // reads.
    const QString body = QStringList{
        QStringLiteral("if shuffle enabled then return \"shuffle\""),
        QStringLiteral("set p to current playlist"),
        QStringLiteral("set n to count of tracks of p"),
        QStringLiteral("set i to index of current track"),
        QStringLiteral("set out to (name of p) & linefeed"),
        QStringLiteral("repeat with k from (i + 1) to (i + 8)"),
        QStringLiteral("if k > n then exit repeat"),
        QStringLiteral("set t to track k of p"),
        QStringLiteral("set out to out & (persistent ID of t) & tab & (name of t) & tab & (artist of t) & tab & (duration of t) & linefeed"),
        QStringLiteral("end repeat"),
        QStringLiteral("return out"),
    }.join(QLatin1Char('\n'));
    m_appleEvents.run(wrapScript(body), queueTimeout, this, [this, done = std::move(done)](const AppleEvents::Result& result) {
        const QString* answer = std::get_if<QString>(&result);
        if (!answer) {
            done({std::nullopt, {}, apostrophe("Music doesn\u2019t share what plays next for this source")});
            return;
        }
        MusicQueue queue = parseQueue(*answer);
        QStringList missing;
        for (qsizetype i = 0; i < std::min<qsizetype>(queue.items.size(), queueArtworkItems); ++i)
            if (m_queueArtwork && !m_queueArtwork->contains(queue.items[i].id))
                missing << queue.items[i].id;
        // Queued, so the list is handed over below before the first picture is asked for.
        if (!missing.isEmpty())
            QMetaObject::invokeMethod(this, [this, missing] { fetchQueueArtwork(missing); }, Qt::QueuedConnection);
        done(std::move(queue));
    });
}

// Fetches one picture at a time: each call takes the first id off the list, and the callback goes
// on with the rest until none is left.
void ScriptablePlayerProvider::fetchQueueArtwork(QStringList ids)
{
    if (ids.isEmpty() || !m_queueArtwork)
        return;
    const QString id = ids.takeFirst();
    const QString body = QStringLiteral("return data of artwork 1 of (first track of current playlist whose persistent ID is ")
                         + appleScriptLiteral(id) + QLatin1Char(')');
    m_appleEvents.run(wrapScript(body), queueArtworkTimeout, this, [this, id, ids](const AppleEvents::Result& result) {
        if (const QString* answer = std::get_if<QString>(&result))
            if (const auto bytes = AppleEvents::decodeData(*answer))
                m_queueArtwork->store(id, *bytes);
        // Outside the tests above, so a song without a picture doesn't hold up those after it.
        fetchQueueArtwork(ids);
    });
}

void ScriptablePlayerProvider::prefetchQueue()
{
    if (m_app.bundleID != musicID || !m_currentTrack)
        return;
    if (m_queueCache && m_queueCache->trackID == m_currentTrack->id)
        return;
    // The result is dropped because the call is made for its side effects: the filled cache and
    // the queue pictures.
    queue([](MusicQueue) {});
}

// Artwork of the current track.

void ScriptablePlayerProvider::fetchArtwork(const QString& trackID)
{
    // The track may have changed while this call was queued.
    if (!isCurrent(trackID))
        return;
    artworkAttempt(trackID, 1);
}

// The script may answer with picture data, stored directly, or with an address, which is loaded.
// An error or an unusable answer leads to the next attempt.
void ScriptablePlayerProvider::artworkAttempt(const QString& trackID, int attempt)
{
    m_appleEvents.run(wrapScript(m_app.artworkScript), artworkTimeout, this,
                      [this, trackID, attempt](const AppleEvents::Result& result) {
                          const bool last = attempt >= artworkAttempts;
                          if (const auto* error = std::get_if<AppleEvents::ScriptError>(&result)) {
                              Trace::musicArtworkNotReady(m_app.name, last, *error);
                              nextArtworkAttempt(trackID, attempt);
                              return;
                          }
                          const QString answer = std::get<QString>(result);
                          if (const auto bytes = AppleEvents::decodeData(answer)) {
                              storeArtwork(trackID, *bytes);
                              return;
                          }
                          QUrl url(answer, QUrl::StrictMode);
                          // Only https addresses are loaded, so an http one is raised to https
                          // first. A plain word such as "notrunning" has no host and counts as
                          // missing artwork.
                          if (url.isValid() && !url.host().isEmpty() && url.scheme() == QLatin1String("http"))
                              url.setScheme(QStringLiteral("https"));
                          if (!m_loader || !url.isValid() || url.host().isEmpty() || url.scheme() != QLatin1String("https")) {
                              artworkMissing(trackID, attempt, answer);
                              return;
                          }
                          m_loader->get(url, this, [this, trackID, attempt, answer](const std::optional<UrlLoader::Response>& response) {
                              // Only a successful answer that is a picture is one.
                              if (response && UrlLoader::isSuccess(*response) && decodesAsImage(response->body))
                                  storeArtwork(trackID, response->body);
                              else
                                  artworkMissing(trackID, attempt, answer);
                          });
                      });
}

void ScriptablePlayerProvider::storeArtwork(const QString& trackID, const QByteArray& bytes)
{
    if (!isCurrent(trackID))
        return;
    m_artwork = bytes;
    changed();
    // The up-next list is loaded once the current picture is in, so the two don't compete for the
    // player.
    prefetchQueue();
}

void ScriptablePlayerProvider::artworkMissing(const QString& trackID, int attempt, const QString& answer)
{
    Trace::musicArtworkEmpty(m_app.name, answer);
    nextArtworkAttempt(trackID, attempt);
}

void ScriptablePlayerProvider::nextArtworkAttempt(const QString& trackID, int attempt)
{
    if (attempt >= artworkAttempts) {
        giveUpArtwork(trackID);
        return;
    }
    if (!isCurrent(trackID))
        return; // the retry slot belongs to the new track's fetch
    // Attempt 1 is followed by a pause of 0.4 seconds and attempt 4 by 3.2; attempt 5 gives up
    // above. The table therefore needs one entry fewer than artworkAttempts, and raising that
    // constant means adding a pause.
    m_artworkRetry = m_scheduler.schedule(artworkPauses[std::size_t(attempt - 1)], [this, trackID, attempt] {
        // A track that is no longer current ends its fetch quietly; the new track has its own.
        if (isCurrent(trackID))
            artworkAttempt(trackID, attempt + 1);
    });
}

void ScriptablePlayerProvider::giveUpArtwork(const QString& trackID)
{
    // Clearing the marker lets the next update of this track start a new fetch.
    if (m_artworkTrackID == trackID)
        m_artworkTrackID.reset();
    // The picture still held may belong to the previous track, so it is removed once this track
    // turns out to have none.
    if (isCurrent(trackID) && m_artwork) {
        m_artwork.reset();
        changed();
    }
}

} // namespace vesk

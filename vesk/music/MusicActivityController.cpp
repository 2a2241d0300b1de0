/*
 * Shows the provider's current song as one activity with a fixed id and carries the user's actions
 * back to the provider. Each provider change calls update, which reads the song afresh and
 * creates, edits or ends that activity; m_lastTrackID tells a new song from more news of the same
 * one, and m_hiddenTrackID keeps a hidden song away. When playback disappears, m_dismissWork
 * leaves the activity up for a grace time. Actions enter through perform, where the ones that show
 * the player branch out to tabs, scripts or windows.
 */
#include "vesk/music/MusicActivityController.h"

#include "vesk/core/AppleEvents.h"
#include "vesk/core/Preferences.h"
#include "vesk/core/Trace.h"
#include "vesk/music/BrowserVideoProvider.h"
#include "vesk/music/MusicSourceRouter.h"
#include "vesk/music/MusicTrace.h"
#include "vesk/platform/WindowList.h"
#include "vesk/platform/Workspace.h"

#include <QUrl>

#include <charconv>
#include <cmath>

namespace vesk {

namespace {

const QString musicID = QStringLiteral("music");
const QString musicBundle = QStringLiteral("com.apple.Music");
const QString spotifyBundle = QStringLiteral("com.spotify.client");

} // namespace

MusicActivityController::MusicActivityController(const Setup& setup)
    : m_manager(*setup.manager),
      m_provider(*setup.provider),
      m_scheduler(*setup.scheduler),
      m_appleEvents(setup.appleEvents),
      m_workspace(setup.workspace),
      m_windows(setup.windows)
{
    m_registration = m_manager.registerController(ActivityKind::music, this);
    QPointer<MusicActivityController> self(this);
    m_provider.setOnChange([self] {
        if (self)
            self->update();
    });
    // A song may already be playing, and the callback only tells of later changes.
    update();
}

MusicActivityController::~MusicActivityController()
{
    m_provider.setOnChange({});
}

// Used both for the first showing and for a new song. Only the hold follows the user's pill
// duration: a factor of 2 gives 3.2, while the other times stay fixed.
ActivityLifecycle MusicActivityController::announcement()
{
    ActivityLifecycle lifecycle;
    lifecycle.signal = 0;
    lifecycle.emerge = 0.2;
    lifecycle.hold = 1.6 * pillDurationFactor();
    lifecycle.returnDuration = 0.38;
    lifecycle.persists = true;
    lifecycle.endsMissed = false;
    return lifecycle;
}

Activity MusicActivityController::activity(const NowPlayingInfo& info, const QDateTime& now)
{
    using Role = ActivityActionItem::Role;
    Activity a;
    a.id = musicID;
    a.kind = ActivityKind::music;
    a.category = ActivityCategory::media;
    a.title = info.title;
    a.subtitle = info.artist;
    a.icon = QStringLiteral("music.note");
    a.state = ActivityState::idle;
    a.createdAt = now;
    a.updatedAt = now;
    // The views draw play or pause from the payload; the item keeps one symbol.
    a.actions = {
        {QStringLiteral("previous"), std::nullopt, QStringLiteral("backward.fill"), Role::secondary},
        {QStringLiteral("playPause"), std::nullopt, QStringLiteral("pause.fill"), Role::primary},
        {QStringLiteral("next"), std::nullopt, QStringLiteral("forward.fill"), Role::secondary},
    };
    a.expiration = ActivityExpiration::untilDismissed;
    a.interaction = ActivityInteraction::none;
    a.payload = info;
    a.showsInNotch = true;
    return a;
}

// Identifies a song by what the user sees, such as "com.spotify.client|Title|Artist". Album,
// duration and trackID are left out, so a change in those alone is not a new song. A missing
// source and an empty one give the same key.
QString MusicActivityController::trackKey(const NowPlayingInfo& info)
{
    return info.sourceID.value_or(QString()) + QLatin1Char('|') + info.title + QLatin1Char('|') + info.artist;
}

QString MusicActivityController::newSongMessage(const NowPlayingInfo& old, const NowPlayingInfo& now)
{
    QString changes;
    if (old.title != now.title)
        changes += QStringLiteral("title ");
    if (old.artist != now.artist)
        changes += QStringLiteral("artist ");
    if (old.sourceID != now.sourceID)
        changes += QStringLiteral("source");
    return QStringLiteral("music: new song (") + changes + QLatin1Char(')');
}

// Accepts plain decimal notation only, whatever the locale, and the whole text must be used up:
// "12.5" gives 12.5, while "12.5s", "1e3" and an empty text give none. "inf" and "nan" do parse as
// numbers, hence the finite check. Negative values pass through.
std::optional<double> MusicActivityController::parseSeconds(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    const char* first = bytes.constData();
    const char* last = first + bytes.size();
    double value = 0;
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::fixed);
    if (bytes.isEmpty() || error != std::errc() || end != last || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<NowPlayingInfo> MusicActivityController::nowPlaying() const
{
    return m_provider.nowPlayingInfo(m_manager.now());
}

void MusicActivityController::update()
{
    const std::optional<NowPlayingInfo> info = nowPlaying();
    if (!info) {
        // A grace period already running is not restarted, so repeated reports of no music can't
        // postpone the end.
        if (!m_manager.activity(musicID) || m_dismissWork.isPending())
            return;
        if (m_stopGrace <= 0) {
            m_lastTrackID.reset();
            m_manager.end(musicID, ActivityState::dismissed);
            return;
        }
        // The activity and m_lastTrackID both survive the grace time. A short gap between two
        // songs therefore doesn't make the activity vanish, and the second is still recognised as
        // new.
        m_dismissWork = m_scheduler.schedule(m_stopGrace, [this] { endAfterGrace(); });
        return;
    }

    m_dismissWork.cancel();
    const QString key = trackKey(*info);
    // Without an earlier key there is no song to differ from, so the first one counts as
    // continuing.
    const bool continuing = !m_lastTrackID || *m_lastTrackID == key;
    m_lastTrackID = key;

    const std::optional<Activity> existing = m_manager.activity(musicID);
    if (!existing) {
        // A hidden song stays away while its key is reported, paused or playing. The first other
        // song clears the mark, so going back to the hidden one later shows it again.
        if (m_hiddenTrackID == key)
            return;
        m_hiddenTrackID.reset();
        Activity a = activity(*info, m_manager.now());
        if (info->isPlaying) {
            m_manager.present(a, announcement());
        } else {
            // A paused song shows without an announcement.
            a.updatedAt = m_manager.now();
            m_manager.upsert(a);
            m_manager.activate(musicID, false);
        }
        return;
    }

    // A new song is announced again only while it plays and the activity is in the active state. A
    // skip while paused, or with the island expanded, just changes the texts.
    const bool announce = existing->state == ActivityState::active && !continuing && info->isPlaying;
    updateInPlace(*info);
    if (!announce || m_isExpanded())
        return;
    // existing is a copy taken before the update in place, so it still holds the old song for the
    // trace.
    if (existing->payload)
        if (const auto* old = std::get_if<NowPlayingInfo>(&*existing->payload)) {
            const NowPlayingInfo before = *old;
            const NowPlayingInfo after = *info;
            Trace::log([before, after] { return newSongMessage(before, after); });
        }
    m_manager.reannounce(musicID, announcement());
}

// Asks the provider once more, since a song may be back by the time the timer fires. Forgetting
// the key makes the next song start afresh instead of counting as a change.
void MusicActivityController::endAfterGrace()
{
    if (nowPlaying())
        return;
    m_lastTrackID.reset();
    if (m_manager.activity(musicID))
        m_manager.end(musicID, ActivityState::dismissed);
}

// Edits a copy of the list and publishes it in one step, leaving the activity's state, actions and
// creation time alone. The return must follow at once: the list being looped over has been moved
// away.
void MusicActivityController::updateInPlace(const NowPlayingInfo& info)
{
    QList<Activity> list = m_manager.activities().value();
    for (Activity& a : list)
        if (a.id == musicID) {
            a.payload = info;
            a.title = info.title;
            a.subtitle = info.artist;
            a.updatedAt = m_manager.now();
            m_manager.activities().set(std::move(list));
            return;
        }
}

// Identifiers that match no branch are traced and otherwise ignored. Two carry their argument
// after a colon: "playQueue:abc" plays item "abc", and "seek:90.5" seeks to 90.5; an unreadable
// number seeks nowhere.
void MusicActivityController::perform(const QString& actionID, const Activity&)
{
    Trace::musicAction(actionID, m_provider.name());
    if (actionID == QLatin1String("hide")) {
        const std::optional<NowPlayingInfo> info = nowPlaying();
        // The key is read before the activity ends. With no song to read, the mark is cleared and
        // the next song shows normally.
        m_hiddenTrackID = info ? std::optional(trackKey(*info)) : std::nullopt;
        m_manager.end(musicID, ActivityState::dismissed);
    } else if (actionID == QLatin1String("showApp") || actionID == QLatin1String("showSong")) {
        if (const std::optional<NowPlayingInfo> info = nowPlaying())
            showInPlayerApp(*info, actionID == QLatin1String("showSong"));
    } else if (actionID == QLatin1String("playPause")) {
        if (m_provider.playbackState().isPlaying())
            m_provider.pause();
        else
            m_provider.play();
    } else if (actionID == QLatin1String("play")) {
        m_provider.play();
    } else if (actionID == QLatin1String("pause")) {
        m_provider.pause();
    } else if (actionID == QLatin1String("next")) {
        m_provider.next();
    } else if (actionID == QLatin1String("previous")) {
        m_provider.previous();
    } else if (actionID.startsWith(QLatin1String("playQueue:"))) {
        m_provider.playQueueItem(actionID.mid(10));
    } else if (actionID.startsWith(QLatin1String("seek:"))) {
        if (const std::optional<double> seconds = parseSeconds(actionID.mid(5)))
            m_provider.seek(*seconds);
    } else if (actionID == QLatin1String("pip")) {
        if (BrowserVideoProvider* browser = activeBrowser())
            browser->pictureInPicture();
    }
}

// Null when the provider is not a router, when the router has no active source, or when that
// source is not a browser. Callers use this to tell tabs from applications.
BrowserVideoProvider* MusicActivityController::activeBrowser() const
{
    const auto* router = dynamic_cast<const MusicSourceRouter*>(&m_provider);
    return router ? dynamic_cast<BrowserVideoProvider*>(router->active().get()) : nullptr;
}

void MusicActivityController::showInPlayerApp(const NowPlayingInfo& info, bool song)
{
    // A browser's media is shown by bringing its tab forward.
    if (BrowserVideoProvider* browser = activeBrowser()) {
        browser->focusTab();
        return;
    }
    if (!info.sourceID)
        return;
    const QString source = *info.sourceID;
    // One script both activates the player and reveals the track. Without a script runner nothing
    // is opened here.
    if (source == musicBundle) {
        const QString script = song ? QStringLiteral("tell application id \"com.apple.Music\"\nactivate\nreveal current track\nend tell")
                                    : QStringLiteral("tell application id \"com.apple.Music\" to activate");
        if (m_appleEvents)
            m_appleEvents->run(script, 4, this, [](const AppleEvents::Result&) {});
        Trace::musicShowed(song);
        return;
    }
    // Showing the song takes two steps: ask the player for the track's address, then have the
    // workspace open it. Showing just the application skips this and falls through to
    // openApplication.
    if (source == spotifyBundle && song) {
        if (!m_appleEvents) {
            openApplication(spotifyBundle);
            Trace::musicShowed(song);
            return;
        }
        QPointer<MusicActivityController> self(this);
        m_appleEvents->run(QStringLiteral("tell application id \"com.spotify.client\" to get spotify url of current track"), 4,
                           this, [self, song](const AppleEvents::Result& result) {
                               if (!self)
                                   return;
                               const QString* text = std::get_if<QString>(&result);
                               // Only text starting with "spotify:" is taken as an address. A
                               // failed script, another answer or a refused open all end in
                               // opening the application, so the press still has an effect.
                               const QUrl url = text && text->startsWith(QLatin1String("spotify:"))
                                                    ? QUrl(*text, QUrl::StrictMode)
                                                    : QUrl();
                               if (!url.isValid() || !self->m_workspace || !self->m_workspace->openURL(url))
                                   self->openApplication(spotifyBundle);
                               Trace::musicShowed(song);
                           });
        return;
    }
    openApplication(source);
    Trace::musicShowed(song);
}

// Tries the windows in list order, skipping those without a process or outside layer 0, and stops
// at the first one that activates. If none does, the application is opened, provided the workspace
// knows it.
void MusicActivityController::openApplication(const QString& id)
{
    if (!m_workspace)
        return;
    // A running application comes forward with its own window rather than a second instance.
    if (m_windows)
        for (const WindowInfo& window : m_windows->windows())
            if (window.pid > 0 && window.layer == 0 && m_workspace->applicationIDForProcess(window.pid) == id
                && m_windows->activate({window.pid, window.id}))
                return;
    if (m_workspace->hasApplication(id))
        m_workspace->openApplication(id);
}

} // namespace vesk

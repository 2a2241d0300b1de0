/*
 * Follows the video or audio playing in one browser's tabs and presents it as a music source. A
 * timer tick leads to pollVideoTabs(), which decides whether to look; pollPermitted() then runs a
 * page script in the tabs through AppleScript, parseOutput() chooses one media line and apply()
 * publishes it. Playback commands go the other way: they run a script in the followed tab and poll
 * again shortly after. Both directions rely on m_current, the followed media, for the tab's
 * address, while m_polling marks a poll whose script has not been answered yet.
 */
#include "vesk/music/BrowserVideoProvider.h"

#include "vesk/core/AppIconCache.h"
#include "vesk/core/Defaults.h"
#include "vesk/core/PreferenceKeys.h"
#include "vesk/core/TextSafety.h"
#include "vesk/island/model/IslandVisibility.h"
#include "vesk/music/ImageBytes.h"
#include "vesk/music/MusicTrace.h"
#include "vesk/music/SystemNowPlayingProvider.h"
#include "vesk/platform/UrlLoader.h"
#include "vesk/platform/Workspace.h"

#include <QBuffer>
#include <QImageReader>
#include <QStringList>
#include <QUrl>

#include <array>
#include <charconv>
#include <cmath>

namespace vesk {

namespace {

// A line of script output holds the page's fields joined by the unit separator, then the record
// separator and the tab's address, which tabsScript() appends. The page scripts write the unit
// separator as String.fromCharCode(31), so the two must change together.
const QChar recordSeparator(0x1E);
const QChar unitSeparator(0x1F);
const QString videoSiteHost = QStringLiteral("www.youtube.com");
const QString thumbnailHost = QStringLiteral("i.ytimg.com");
const QString youtubePrefix = QStringLiteral("youtube:");

QString browserText(const char* text)
{
    return QString::fromUtf8(text);
}

// A page's number as JavaScript prints it: the whole text, C locale.
std::optional<double> pageNumber(const QString& text)
{
    const std::string digits = text.toStdString();
    if (digits.empty())
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The number has to fill the text: for 12px the parse stops at p, and the result is none. Text
    // such as inf or nan does parse, so callers test for finite values themselves.
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

MusicQueue nothingListed(const char* reason)
{
    return {std::nullopt, {}, browserText(reason)};
}

} // namespace

QString toString(BrowserVideoProvider::Status status)
{
    switch (status) {
    case BrowserVideoProvider::Status::off: return QStringLiteral("off");
    case BrowserVideoProvider::Status::needsPermission: return QStringLiteral("needsPermission");
    case BrowserVideoProvider::Status::needsJavaScript: return QStringLiteral("needsJavaScript");
    case BrowserVideoProvider::Status::active: return QStringLiteral("active");
    case BrowserVideoProvider::Status::notRunning: return QStringLiteral("notRunning");
    }
    return {};
}

// appleEvents, workspace and scheduler are dereferenced here and must not be null. loader, icons,
// system and visibility may be null and are tested before use, and null defaults select the
// standard ones.
BrowserVideoProvider::BrowserVideoProvider(Setup setup, QObject* parent)
    : QObject(parent),
      m_browser(std::move(setup.browser)),
      m_appleEvents(*setup.appleEvents),
      m_workspace(*setup.workspace),
      m_loader(setup.loader),
      m_icons(setup.icons),
      m_defaults(setup.defaults ? *setup.defaults : Defaults::standard()),
      m_scheduler(*setup.scheduler),
      m_clock(std::move(setup.clock)),
      m_system(setup.system),
      m_visibility(setup.visibility)
{
    // Either preference counts as opted in, which is why optOut() has to write false to both.
    m_optedIn.set(m_defaults.read(Pref::webMediaOptIn, m_browser.bundleID)
                  || m_defaults.read(Pref::youtubeOptIn, m_browser.bundleID));
}

BrowserVideoProvider::~BrowserVideoProvider() = default;

QString BrowserVideoProvider::name() const
{
    return m_current ? siteName(m_current->host) : m_browser.name;
}

// fetchFavicon() stores the site's icon under this same prefix and host, so the two forms must
// stay equal.
std::optional<QString> BrowserVideoProvider::sourceBundleID() const
{
    if (!m_current)
        return std::nullopt;
    return QStringLiteral("web:") + m_current->host;
}

bool BrowserVideoProvider::scriptsUnavailable() const
{
    return !unavailableReason().isEmpty();
}

// State.

void BrowserVideoProvider::clear()
{
    // Without this return, a poll that keeps finding nothing would announce a change each time.
    if (!m_currentTrack && !m_current)
        return;
    m_current.reset();
    m_currentTrack.reset();
    m_playbackState = PlaybackState::stopped();
    m_artwork.reset();
    // Forgetting the key lets the same media load its picture again when it comes back.
    m_artworkKey.reset();
    changed();
}

void BrowserVideoProvider::changeStatus(Status status)
{
    if (status == m_status.value())
        return;
    Trace::webMedia(m_browser.name, toString(status));
    m_status.set(status);
    if (m_onStatusChange)
        m_onStatusChange();
}

// Turns a page report into a track and a playback state, and announces them only when something
// differs from what was published. m_current is replaced even when nothing is announced, so that
// commands use the latest reported address.
void BrowserVideoProvider::apply(const Media& media)
{
    const QString site = siteName(media.host);
    // A duration of 0 means unknown: the Infinity of a live stream is sent as 0 by the page script
    // and ends up as no duration here.
    const MusicTrack track{media.id, media.title.isEmpty() ? site : media.title, media.artist.isEmpty() ? site : media.artist,
                           site, media.duration > 0 ? std::optional(media.duration) : std::nullopt};
    const QDateTime now = m_clock();
    const PlaybackState state = media.playing ? PlaybackState::playing(media.position, now) : PlaybackState::paused(media.position);

    // While playing, the report is compared with where playback should be by now. Published at 40
    // s and polled 2 s later, 42 s is expected, so a report of 42.1 is only 0.1 off; a gap above
    // jumpTolerance counts as a seek. From a state that is not playing, jumped stays true and
    // pausedAgain decides instead.
    bool jumped = true;
    if (m_playbackState.isPlaying())
        jumped = std::abs(m_playbackState.livePosition(now) - media.position) > jumpTolerance;
    const bool changedMedia = !m_currentTrack || *m_currentTrack != track
                              || m_playbackState.isPlaying() != state.isPlaying() || jumped;
    // Unchanged paused media is not published again: a paused tab re-reporting itself would
    // otherwise count as the latest change and win the router over what really plays.
    const bool pausedAgain = m_currentTrack && *m_currentTrack == track && !state.isPlaying()
                             && m_playbackState == state;

    // Has to run before m_current is replaced, since it compares the old host with the new one.
    if (!m_current || m_current->host != media.host)
        fetchFavicon(media.host);
    m_current = media;

    if (!changedMedia || pausedAgain)
        return;
    m_currentTrack = track;
    m_playbackState = state;
    changed();
    // The track has been announced without waiting for its picture. The key keeps a pause or a
    // seek within the same media from requesting the picture again.
    if (m_artworkKey != media.id) {
        m_artworkKey = media.id;
        loadArtwork(media);
    }
}

QUrl BrowserVideoProvider::thumbnailURL(const QString& videoID)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(thumbnailHost);
    // TolerantMode accepts the percent escapes already made, whereas a path's default mode would
    // take each percent sign literally and escape it again. The id abc gives
    // /vi/abc/mqdefault.jpg.
    url.setPath(QStringLiteral("/vi/") + QString::fromLatin1(QUrl::toPercentEncoding(videoID)) + QStringLiteral("/mqdefault.jpg"),
                QUrl::TolerantMode);
    return url;
}

void BrowserVideoProvider::loadArtwork(const Media& media)
{
    QUrl url(media.artwork);
    // Page artwork without a web address, such as empty text or a data URL, is replaced by a
    // thumbnail built from the video id: youtube:abc loses its eight-character prefix and leaves
    // abc. Media with any other kind of id makes no request.
    if (!url.isValid() || !url.scheme().startsWith(QLatin1String("http"))) {
        if (!media.id.startsWith(youtubePrefix))
            return;
        url = thumbnailURL(media.id.mid(youtubePrefix.size()));
    }
    if (!m_loader || !url.scheme().startsWith(QLatin1String("http")))
        return;
    const QString id = media.id;
    m_loader->get(url, this, [this, id](const std::optional<UrlLoader::Response>& response) {
        // Only a successful answer that is a picture is one.
        if (!response || !UrlLoader::isSuccess(*response) || !decodesAsImage(response->body))
            return;
        // The answer may arrive after other media took over; comparing ids keeps a late picture
        // off the new track.
        if (!m_current || m_current->id != id)
            return;
        m_artwork = response->body;
        changed();
    });
}

// Puts a site's icon into the shared icon cache unless one is already there. A failed or
// unreadable answer stores nothing, so the next switch to that host tries again.
void BrowserVideoProvider::fetchFavicon(const QString& host)
{
    if (host.isEmpty() || !m_icons || !m_loader)
        return;
    const QString key = QStringLiteral("web:") + host;
    if (m_icons->images.contains(key))
        return;
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    // The host is text reported by the page, so it is parsed strictly; one that is rejected leaves
    // no usable URL, and the test below stops the request.
    url.setHost(host, QUrl::StrictMode);
    url.setPath(QStringLiteral("/favicon.ico"));
    if (!url.isValid() || url.host().isEmpty())
        return;
    AppIconCache* icons = m_icons;
    m_loader->get(url, this, [icons, key](const std::optional<UrlLoader::Response>& response) {
        if (!response || !UrlLoader::isSuccess(*response) || !decodesAsImage(response->body))
            return;
        QByteArray bytes = response->body;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        const QImage image = reader.read();
        if (!image.isNull())
            icons->images.insert(key, image);
    });
}

// Opt-in and polling.

void BrowserVideoProvider::startPolling()
{
    if (scriptsUnavailable())
        return;
    scheduleTick();
}

void BrowserVideoProvider::scheduleTick()
{
    // The next tick is arranged before polling, so ticking goes on whichever way the poll ends.
    m_timer = m_scheduler.schedule(pollInterval, [this] {
        scheduleTick();
        pollVideoTabs();
    });
}

// Records the choice, then polls at once instead of waiting for the next tick. With the browser
// running and scripts available, the automation status is requested first. Its answer is not used
// here, because pollVideoTabs() asks again and acts on what it gets.
void BrowserVideoProvider::optIn()
{
    m_defaults.write(Pref::webMediaOptIn, m_browser.bundleID, true);
    m_optedIn.set(true);
    if (!m_workspace.isRunning(m_browser.bundleID) || scriptsUnavailable()) {
        pollVideoTabs();
        return;
    }
    m_appleEvents.status(m_browser.bundleID, true, this, [this](AutomationStatus) { pollVideoTabs(); });
}

void BrowserVideoProvider::optOut()
{
    m_defaults.write(Pref::webMediaOptIn, m_browser.bundleID, false);
    m_defaults.write(Pref::youtubeOptIn, m_browser.bundleID, false);
    m_optedIn.set(false);
    clear();
    changeStatus(Status::off);
}

// Decides whether the tabs should be read now. done is called on the skipping paths too, so a
// caller waiting for the poll is not left hanging.
void BrowserVideoProvider::pollVideoTabs(std::function<void()> done)
{
    auto finish = [&done] {
        if (done)
            done();
    };
    // Without a script runner the status stays off and nothing else is looked at.
    if (scriptsUnavailable() || !m_optedIn.value() || m_polling)
        return finish();
    if (m_visibility && !m_visibility->visible.value())
        return finish();
    // When the system provider is running with a source other than this browser, the tabs are not
    // searched. Media already being followed is still polled, so that its pause or end gets
    // noticed.
    if (m_system && m_system->status().value() == SystemNowPlayingProvider::Status::running
        && m_system->sourceBundleID() != std::optional(m_browser.bundleID) && !m_current)
        return finish();
    if (!m_workspace.isRunning(m_browser.bundleID)) {
        clear();
        changeStatus(Status::notRunning);
        return finish();
    }
    // done moves into the callback here, and finish refers to the local one, so finish must not be
    // called after this point.
    m_appleEvents.status(m_browser.bundleID, false, this, [this, done = std::move(done)](AutomationStatus status) {
        if (status != AutomationStatus::granted) {
            clear();
            changeStatus(Status::needsPermission);
            if (done)
                done();
            return;
        }
        pollPermitted(done);
    });
}

void BrowserVideoProvider::pollPermitted(std::function<void()> done)
{
    // Stays set until parseOutput() has dealt with the answer. Each way out of that method has to
    // reset it, or pollVideoTabs() would turn away all later polls.
    m_polling = true;
    ++m_pollCount;
    // With media being followed, only its tab is asked, until the count reaches a multiple of
    // fullScanEvery. That poll reads all web tabs, which is how playback started in another tab is
    // found. With nothing followed, each poll is a full scan.
    const PollMode mode = m_current && m_pollCount % fullScanEvery != 0 ? PollMode::singleTab : PollMode::allTabs;
    const std::optional<QString> tab = mode == PollMode::singleTab ? std::optional(m_current->url) : std::nullopt;
    m_appleEvents.run(tabsScript(mediaScript(), tab), pollTimeout, this,
                      [this, mode, done = std::move(done)](const AppleEvents::Result& result) {
                          parseOutput(result, mode);
                          if (done)
                              done();
                      });
}

void BrowserVideoProvider::parseOutput(const AppleEvents::Result& result, PollMode mode)
{
    // A result without text leaves media and status as they were, so one failed run does not blank
    // what is shown.
    const QString* text = std::get_if<QString>(&result);
    if (!text) {
        m_polling = false;
        return;
    }
    // tabsScript() reports a failing tab as ERR and the error message. One that mentions
    // JavaScript is taken to mean that the browser does not let scripts run in its pages, and this
    // outranks any media in the same answer.
    if (text->contains(QLatin1String("ERR ")) && text->contains(QLatin1String("javascript"), Qt::CaseInsensitive)) {
        clear();
        changeStatus(Status::needsJavaScript);
        m_polling = false;
        return;
    }
    changeStatus(Status::active);

    const QStringList lines = text->split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QList<Media> media;
    int errors = 0;
    QString firstError;
    for (const QString& line : lines) {
        if (const auto m = parseMediaLine(line))
            media << *m;
        if (line.startsWith(QLatin1String("ERR"))) {
            // Skips ERR and its space, so that ERR timed out is kept as timed out.
            if (errors++ == 0)
                firstError = line.mid(4);
        }
    }
    // A summary of the scan, traced only when it differs from the previous one, so a steady state
    // does not fill the trace. Two tabs with media and a failing one start it with 3 lines, 2
    // media, 1 errors.
    const QString shape = QString::number(lines.size()) + QStringLiteral(" lines, ") + QString::number(media.size())
                          + QStringLiteral(" media, ") + QString::number(errors) + QStringLiteral(" errors, first: ")
                          + (errors ? firstError : QStringLiteral("-"));
    if (shape != m_lastShape) {
        m_lastShape = shape;
        Trace::webMediaScan(m_browser.name, shape);
    }

    if (media.isEmpty()) {
        // A followed tab briefly unreadable keeps its media until the next full scan decides.
        if (!(mode == PollMode::singleTab && m_current))
            clear();
        m_polling = false;
        return;
    }
    // The first playing entry wins, even over the followed one. If none is playing, the followed
    // media is looked up by id, so pausing it does not drop it. Paused media that was not being
    // followed is never picked up.
    const Media* chosen = nullptr;
    for (const Media& m : std::as_const(media))
        if (m.playing) {
            chosen = &m;
            break;
        }
    if (!chosen && m_current)
        for (const Media& m : std::as_const(media))
            if (m.id == m_current->id) {
                chosen = &m;
                break;
            }
    if (!chosen) {
        clear();
        m_polling = false;
        return;
    }
    apply(*chosen);
    m_polling = false;
}

// Reads one line as put together by mediaScript() and tabsScript(). The state, a non-empty id and
// the fields between them are required; artwork, host and tab address are read with value(), which
// yields empty text when they are absent. The notrunning answer fails the field count and gives
// none.
std::optional<BrowserVideoProvider::Media> BrowserVideoProvider::parseMediaLine(const QString& line)
{
    const QStringList pieces = line.split(recordSeparator);
    const QStringList fields = pieces.value(0).split(unitSeparator);
    if (fields.size() < 6 || fields[5].isEmpty())
        return std::nullopt;
    if (fields[0] != QLatin1String("playing") && fields[0] != QLatin1String("paused"))
        return std::nullopt;
    Media media;
    media.playing = fields[0] == QLatin1String("playing");
    media.title = fields[1];
    media.artist = fields[2];
    // Text that is not a number becomes 0, which apply() treats as an unknown duration.
    media.duration = pageNumber(fields[3]).value_or(0);
    media.position = pageNumber(fields[4]).value_or(0);
    // Non-finite page numbers would poison every position derived from them.
    if (!std::isfinite(media.duration))
        media.duration = 0;
    if (!std::isfinite(media.position))
        media.position = 0;
    media.id = fields[5];
    media.artwork = fields.value(6);
    media.host = fields.value(7);
    media.url = pieces.value(1);
    return media;
}

// Scripts.

QString BrowserVideoProvider::runInTab(const QString& javaScript) const
{
    // The browser's own form, with the source as a proper AppleScript literal: for the fixed page
    // scripts (no quotes, no backslashes) this is exactly the bare form, and any value spliced into
    // a page script as a JavaScript literal stays text.
    if (m_browser.form == VideoBrowser::ScriptForm::safari)
        return QStringLiteral("do JavaScript ") + appleScriptLiteral(javaScript) + QStringLiteral(" in t");
    // Both forms name t, the loop variable of tabsScript(), so the text only works inside that
    // loop.
    return QStringLiteral("execute t javascript ") + appleScriptLiteral(javaScript);
}

// Builds the AppleScript that runs a page script in each matching tab and collects a line for
// every non-empty answer. The running test comes first because a tell block would launch a closed
// application. Each tab has its own try block, so a failing one adds an ERR line and the loop goes
// on.
QString BrowserVideoProvider::tabsScript(const QString& javaScript, const std::optional<QString>& tab) const
{
    const QString target = appleScriptLiteral(m_browser.bundleID);
    // The followed tab's address is escaped, so an address holding a quote is still found.
    const QString condition = tab ? QStringLiteral("u is ") + appleScriptLiteral(*tab) : QStringLiteral("u starts with \"http\"");
    return QStringList{
        QStringLiteral("if application id ") + target + QStringLiteral(" is running then"),
        QStringLiteral("tell application id ") + target,
        QStringLiteral("set out to \"\""),
        QStringLiteral("repeat with w in windows"),
        QStringLiteral("repeat with t in tabs of w"),
        QStringLiteral("set u to URL of t"),
        QStringLiteral("if ") + condition + QStringLiteral(" then"),
        QStringLiteral("try"),
        QStringLiteral("set r to (") + runInTab(javaScript) + QLatin1Char(')'),
        QStringLiteral("if r is not \"\" then set out to out & r & \"") + recordSeparator + QStringLiteral("\" & u & linefeed"),
        QStringLiteral("on error e"),
        QStringLiteral("set out to out & \"ERR \" & e & linefeed"),
        QStringLiteral("end try"),
        QStringLiteral("end if"),
        QStringLiteral("end repeat"),
        QStringLiteral("end repeat"),
        QStringLiteral("return out"),
        QStringLiteral("end tell"),
        QStringLiteral("end if"),
        QStringLiteral("return \"notrunning\""),
    }.join(QLatin1Char('\n'));
}

// Picks the first element that is playing, else one that was started and has not ended; with
// neither, the empty answer adds no line. The joined fields must keep the order parseMediaLine()
// reads: state, title, artist, duration, position, id, artwork, host. A v parameter of abc in the
// address gives the id youtube:abc; without it the id is host plus path.
const QString& BrowserVideoProvider::mediaScript()
{
    static const QString script = QStringLiteral(
        "(function(){var S=String.fromCharCode(31);"
        "var ms=Array.prototype.slice.call(document.querySelectorAll('video,audio'));"
        "var v=ms.filter(function(m){return !m.paused&&!m.ended;})[0]||ms.filter(function(m){return m.currentTime>0&&!m.ended;})[0];"
        "if(!v)return '';"
        "var md=navigator.mediaSession?navigator.mediaSession.metadata:null;"
        "var h=document.querySelector('h1.ytd-watch-metadata');var c=document.querySelector('#owner #channel-name a');"
        "var title=(md&&md.title)?md.title:(h?h.textContent:document.title);"
        "var artist=(md&&md.artist)?md.artist:(c?c.textContent:location.hostname.replace('www.',''));"
        "var art=(md&&md.artwork&&md.artwork.length)?md.artwork[md.artwork.length-1].src:'';"
        "var yt=new URLSearchParams(location.search).get('v')||'';"
        "var id=yt?'youtube:'+yt:location.hostname+location.pathname;"
        "return [v.paused?'paused':'playing',String(title).trim(),String(artist).trim(),isFinite(v.duration)?v.duration:0,"
        "v.currentTime,id,art,location.hostname].join(S);})()");
    return script;
}

// Opens a function and leaves it open with v set to the element to act on; the caller adds a body
// and the closing part. The choice is wider than in mediaScript(): an ended element, or simply the
// first one, will do, so play can restart it. On a page without media v is undefined, so bodies
// have to test it.
const QString& BrowserVideoProvider::commandPrologue()
{
    static const QString prologue = QStringLiteral(
        "(function(){var ms=Array.prototype.slice.call(document.querySelectorAll('video,audio'));"
        "var v=ms.filter(function(m){return !m.paused&&!m.ended;})[0]||ms.filter(function(m){return "
        "m.currentTime>0;})[0]||ms[0];");
    return prologue;
}

// The first line names the list and each further line is an item of id, title, channel and
// duration. With a selected playlist entry, up to eight entries after it are listed: index 2 gives
// 3 to 10. Otherwise the first eight suggestions are used. A link that cannot be parsed leaves the
// id empty, and parseQueueItem() then drops the item.
const QString& BrowserVideoProvider::queueScript()
{
    static const QString script = QStringLiteral(
        "(function(){var nl=String.fromCharCode(10);var S=String.fromCharCode(31);var out=[];"
        "var pl=Array.prototype.slice.call(document.querySelectorAll('ytd-playlist-panel-video-renderer'));"
        "var sel=-1;pl.forEach(function(e,i){if(e.hasAttribute('selected'))sel=i;});"
        "var list=sel>=0?pl.slice(sel+1,sel+9):Array.prototype.slice.call(document.querySelectorAll('ytd-compact-video-renderer, "
        "yt-lockup-view-model')).slice(0,8);"
        "list.forEach(function(e){var t=e.querySelector('#video-title, h3');"
        "var c=e.querySelector('#byline, ytd-channel-name, .yt-content-metadata-view-model-wiz__metadata-text');"
        "var d=e.querySelector('ytd-thumbnail-overlay-time-status-renderer, badge-shape');"
        "var a=e.querySelector('a[href*=watch]');var id='';"
        "if(a){try{id=new URL(a.href,location.href).searchParams.get('v')||'';}catch(x){}}"
        "out.push([id,t?t.textContent.trim():'',c?c.textContent.trim():'',d?d.textContent.trim():''].join(S));});"
        "return (sel>=0?'Playlist':'Up next on YouTube')+nl+out.join(nl);})()");
    return script;
}

// mid(12) removes the prologue's own opening, already written here. The answers are words for the
// trace; requested differs from ok because requestPictureInPicture() finishes later, and its
// failure is swallowed in the page.
QString BrowserVideoProvider::pictureInPictureScript()
{
    return QStringLiteral("(function(){") + commandPrologue().mid(12)
           + QStringLiteral("if(!v||v.tagName!='VIDEO')return 'novideo';"
                            "if(v.webkitSupportsPresentationMode&&v.webkitSupportsPresentationMode('picture-in-picture'))"
                            "{v.webkitSetPresentationMode('picture-in-picture');return 'ok';}"
                            "if(document.pictureInPictureEnabled){v.requestPictureInPicture().catch(function(e){});return "
                            "'requested';}return 'unsupported';})()");
}

// Brings the tab with this address to the front and stops at the first match. Safari takes the tab
// itself, other browsers its position, which is why i counts from 1 anew in each window. Without a
// match the browser is still activated.
QString BrowserVideoProvider::focusTabScript(const QString& tab) const
{
    const bool safari = m_browser.bundleID == QLatin1String("com.apple.Safari");
    return QStringList{
        QStringLiteral("tell application id ") + appleScriptLiteral(m_browser.bundleID),
        QStringLiteral("repeat with w in windows"),
        QStringLiteral("set i to 0"),
        QStringLiteral("repeat with t in tabs of w"),
        QStringLiteral("set i to i + 1"),
        QStringLiteral("if (URL of t) is ") + appleScriptLiteral(tab) + QStringLiteral(" then"),
        safari ? QStringLiteral("set current tab of w to t") : QStringLiteral("set active tab index of w to i"),
        QStringLiteral("set index of w to 1"),
        QStringLiteral("activate"),
        QStringLiteral("return \"ok\""),
        QStringLiteral("end if"),
        QStringLiteral("end repeat"),
        QStringLiteral("end repeat"),
        QStringLiteral("activate"),
        QStringLiteral("return \"notfound\""),
        QStringLiteral("end tell"),
    }.join(QLatin1Char('\n'));
}

// Clicks the page's first link to the video, or navigates to it when there is none. The id is
// reduced to letters, digits, hyphens and underscores first, so abc&x=1 becomes abcx1 and cannot
// add a parameter to the address.
QString BrowserVideoProvider::queueItemCommand(const QString& id)
{
    QString kept;
    for (const QChar c : id)
        if (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_'))
            kept += c;
    QUrl watch;
    watch.setScheme(QStringLiteral("https"));
    watch.setHost(videoSiteHost);
    watch.setPath(QStringLiteral("/watch"));
    watch.setQuery(QStringLiteral("v=") + QString::fromLatin1(QUrl::toPercentEncoding(kept)));
    return QStringLiteral("var l=document.querySelectorAll('a');var hit=null;for(var i=0;i<l.length;i++){if(l[i].href.indexOf(")
           + javaScriptLiteral(QStringLiteral("watch?v=") + kept) + QStringLiteral(")>=0){hit=l[i];break;}}")
           + QStringLiteral("if(hit){hit.click();}else{location.href=") + javaScriptLiteral(watch.toString(QUrl::FullyEncoded))
           + QStringLiteral(";}");
}

// Gives none when the seconds have no script literal, and seek() then sends nothing.
std::optional<QString> BrowserVideoProvider::seekCommand(double seconds)
{
    const auto digits = scriptSecondsLiteral(seconds);
    if (!digits)
        return std::nullopt;
    return QStringLiteral("if(v)v.currentTime=") + *digits + QLatin1Char(';');
}

// Commands.

void BrowserVideoProvider::runCommand(const QString& body)
{
    if (!m_current || m_current->url.isEmpty())
        return;
    // The body lands inside the function that the prologue left open, and the ending closes it.
    // The address limits the script to the followed tab.
    const QString script = tabsScript(commandPrologue() + body + QStringLiteral(" return '';})()"), m_current->url);
    m_appleEvents.run(script, commandTimeout, this, [this](const AppleEvents::Result&) {
        // The script's answer says nothing about the new state, so a poll is scheduled to read it.
        // The delay starts once the command has been answered.
        m_commandPoll = m_scheduler.schedule(commandPollDelay, [this] { pollVideoTabs(); });
    });
}

// Judged by the last published state, so the page is not asked when it is already known to be
// playing.
void BrowserVideoProvider::play()
{
    if (!m_playbackState.isPlaying())
        runCommand(QStringLiteral("if(v)v.play();"));
}

void BrowserVideoProvider::pause()
{
    if (m_playbackState.isPlaying())
        runCommand(QStringLiteral("if(v)v.pause();"));
}

void BrowserVideoProvider::next()
{
    runCommand(QStringLiteral("var b=document.querySelector('.ytp-next-button');if(b)b.click();"));
}

// At 42 s this restarts the media; at 2 s, or with no media element, it goes back in the tab's
// history.
void BrowserVideoProvider::previous()
{
    runCommand(QStringLiteral("if(v&&v.currentTime>3){v.currentTime=0;}else{history.back();}"));
}

void BrowserVideoProvider::seek(double seconds)
{
    if (const auto body = seekCommand(seconds))
        runCommand(*body);
}

void BrowserVideoProvider::playQueueItem(const QString& id)
{
    runCommand(queueItemCommand(id));
}

QString BrowserVideoProvider::unavailableReason() const
{
    return m_appleEvents.unavailableReason();
}

void BrowserVideoProvider::pictureInPicture()
{
    if (!m_current || m_current->url.isEmpty())
        return;
    m_appleEvents.run(tabsScript(pictureInPictureScript(), m_current->url), commandTimeout, this,
                      [this](const AppleEvents::Result& result) {
                          if (const QString* text = std::get_if<QString>(&result))
                              Trace::pictureInPicture(m_browser.name, text->section(recordSeparator, 0, 0));
                      });
}

// Without a followed tab the browser itself is opened, provided it is installed.
void BrowserVideoProvider::focusTab()
{
    if (m_current && !m_current->url.isEmpty()) {
        m_appleEvents.run(focusTabScript(m_current->url), commandTimeout, this, [](const AppleEvents::Result&) {});
        return;
    }
    if (m_workspace.hasApplication(m_browser.bundleID))
        m_workspace.openApplication(m_browser.bundleID);
}

void BrowserVideoProvider::queue(std::function<void(MusicQueue)> done)
{
    if (!m_current || !m_current->id.startsWith(youtubePrefix)) {
        // Queued so that done runs after queue() has returned, as a caller would expect from the
        // script path.
        QMetaObject::invokeMethod(
            this, [done = std::move(done)] { if (done) done(nothingListed("This site doesn\u2019t list what plays next")); },
            Qt::QueuedConnection);
        return;
    }
    m_appleEvents.run(tabsScript(queueScript(), m_current->url), commandTimeout, this,
                      [done = std::move(done)](const AppleEvents::Result& result) {
                          if (done)
                              done(parseQueue(result));
                      });
}

MusicQueue BrowserVideoProvider::parseQueue(const AppleEvents::Result& result)
{
    const QString* text = std::get_if<QString>(&result);
    if (!text)
        return nothingListed("This site doesn\u2019t list what plays next");
    QStringList texts;
    // Only the last line of a tab's answer carries the record separator and address, and section()
    // cuts them off. A header with no items leaves an empty piece after it, which is skipped, so
    // texts then holds the header alone.
    for (const QString& piece : text->split(QLatin1Char('\n')))
        if (const QString kept = piece.section(recordSeparator, 0, 0); !kept.isEmpty())
            texts << kept;
    if (texts.isEmpty())
        return nothingListed("Nothing listed after this video");
    MusicQueue queue;
    queue.source = texts.front();
    for (qsizetype i = 1; i < texts.size(); ++i)
        if (const auto item = parseQueueItem(texts[i]))
            queue.items << *item;
    // The source name stays in place; only the reason is added when no line made a valid item.
    if (queue.items.isEmpty())
        queue.unavailable = browserText("Nothing listed after this video");
    return queue;
}

// Needs exactly four fields, with id and title filled in; the channel may be empty.
std::optional<MusicQueueItem> BrowserVideoProvider::parseQueueItem(const QString& line)
{
    const QStringList fields = line.split(unitSeparator);
    if (fields.size() != 4 || fields[0].isEmpty() || fields[1].isEmpty())
        return std::nullopt;
    std::optional<double> duration;
    // Each part multiplies what came before by 60: 1:02:03 goes from 1 to 62 to 3723 seconds.
    // Parts that are not numbers are skipped, so a label such as LIVE leaves no duration.
    for (const QString& piece : fields[3].split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (const auto n = pageNumber(piece); n && std::isfinite(*n))
            duration = duration.value_or(0) * 60 + *n;
    return MusicQueueItem{fields[0], fields[1], fields[2], duration, std::nullopt, thumbnailURL(fields[0])};
}

} // namespace vesk

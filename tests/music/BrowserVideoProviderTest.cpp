/*
 * Tests the source that finds playing videos in browser tabs by running scripts in the browser.
 * Text parsing and script building are static or pure and checked directly. The rest goes through
 * a rig: a test sets the scripts' answers, polls, and reads the resulting status, track, trace
 * lines and recorded scripts. Polling has gates in front of it (opt-in, running browser,
 * permission, script runner), and the rig starts with all of them open so a test can close one at
 * a time.
 */
#include "vesk/music/BrowserVideoProvider.h"
#include "vesk/core/PreferenceKeys.h"
#include "vesk/music/MusicActivityController.h"
#include "vesk/music/MusicSourceRouter.h"
#include "vesk/music/MusicTrace.h"

#include "music/ScriptPlayerTestSupport.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

namespace vesk::test::browser_video_test {
namespace {

const QString chrome = QStringLiteral("com.google.Chrome");
// The ASCII record and unit separators. Fields are split by the unit separator and the tab's
// address follows the record separator, so commas, tabs or quotes in a title need no escaping.
const QChar rs(0x1E);
const QChar us(0x1F);

QString line(const QStringList& fields, const QString& url)
{
    return fields.join(us) + rs + url;
}

// The provider holds plain pointers to members of the base rig. Members of the derived struct are
// destroyed before the base, so the source goes first and its pointers stay valid to the end.
struct BrowserRig : ScriptRig {
    std::unique_ptr<BrowserVideoProvider> source;
    int changes = 0;

    BrowserRig()
    {
        // Opens every gate: the browser is known to the workspace, running, permitted and opted
        // in. Leaving one out would make polls end early with another status.
        workspace.extraIDs << chrome;
        workspace.running << chrome;
        permissions->setAnswer(chrome, AutomationStatus::granted);
        defaults->write(Pref::webMediaOptIn, chrome, true);
        BrowserVideoProvider::Setup setup;
        // Picked by position, so this entry has to be the browser whose id is used above; if the
        // list is reordered, the gates would be opened for a different one.
        setup.browser = VideoBrowser::all()[1];
        setup.appleEvents = &events;
        setup.workspace = &workspace;
        setup.loader = &loader;
        setup.defaults = &*defaults;
        setup.scheduler = &scheduler;
        setup.clock = clock;
        source = std::make_unique<BrowserVideoProvider>(setup);
        source->setOnChange([this] { ++changes; });
    }
    // Polling answers through a callback, so this returns only once the poll has reported back,
    // and status and track can be checked right after it.
    void poll()
    {
        bool done = false;
        source->pollVideoTabs([&] { done = true; });
        EXPECT_TRUE(waitFor([&] { return done; }));
    }
    // Everything but state, position and id is fixed, so two calls differ only in what a test
    // varies. The artist is left empty on purpose of the fallback: the track then shows "YouTube".
    static BrowserVideoProvider::Media media(bool playing, double position, const QString& id = QStringLiteral("youtube:abc"))
    {
        return {playing, QStringLiteral("Video"), QString(), 300, position, id, QString(), QStringLiteral("www.youtube.com"),
                QStringLiteral("https://www.youtube.com/watch?v=abc")};
    }
};

TEST(BrowserVideoProviderTest, ReadsMediaLinesAndQueueLines)
{
    // A ninth field is ignored, and a duration of 0 is accepted.
    const auto m = BrowserVideoProvider::parseMediaLine(
        line({"paused", "T", "A", "0", "12.5", "youtube:x", "", "www.youtube.com", "extra"}, QStringLiteral("https://y/")));
    ASSERT_TRUE(m);
    EXPECT_FALSE(m->playing);
    EXPECT_EQ(m->duration, 0);
    EXPECT_EQ(m->position, 12.5);
    EXPECT_EQ(m->url, QStringLiteral("https://y/"));
    // Two lines that are refused: one with an empty id, and one whose state word has a capital
    // letter, since the words are matched exactly.
    EXPECT_FALSE(BrowserVideoProvider::parseMediaLine(line({"playing", "T", "A", "1", "2", ""}, {})));
    EXPECT_FALSE(BrowserVideoProvider::parseMediaLine(line({"Playing", "T", "A", "1", "2", "id"}, {})));
    // An infinite position becomes 0 and the line is kept, so no infinity reaches the playback
    // clock.
    EXPECT_EQ(BrowserVideoProvider::parseMediaLine(line({"playing", "T", "A", " 1", "inf", "id"}, {}))->position, 0);

    // The first line names the list and the others are videos. "1:02:03" is 3600 + 120 + 3 = 3723
    // seconds, "LIVE" has no duration, and the row without an id is dropped, which leaves two. The
    // address after the record separator is not read as a row.
    const MusicQueue queue = BrowserVideoProvider::parseQueue(
        QString(QStringLiteral("Up next on YouTube\n") + QStringList{"v1", "One", "Chan", "1:02:03"}.join(us) + QLatin1Char('\n')
                + QStringList{"v2", "Live", "Chan", "LIVE"}.join(us) + QLatin1Char('\n') + QStringList{"", "x", "y", "1"}.join(us)
                + rs + QStringLiteral("https://tab")));
    EXPECT_EQ(queue.source, QStringLiteral("Up next on YouTube"));
    ASSERT_EQ(queue.items.size(), 2);
    EXPECT_EQ(queue.items[0].duration, 3723);
    EXPECT_FALSE(queue.items[1].duration);
    EXPECT_EQ(queue.items[0].artworkURL, QUrl(QStringLiteral("https://i.ytimg.com/vi/v1/mqdefault.jpg")));
    // A failed script and an empty answer are told apart: the first says the site has no list, the
    // second that the list is empty.
    EXPECT_EQ(BrowserVideoProvider::parseQueue(AppleEvents::ScriptError::timedOut()).unavailable,
              QStringLiteral("This site doesn’t list what plays next"));
    EXPECT_EQ(BrowserVideoProvider::parseQueue(QString()).unavailable, QStringLiteral("Nothing listed after this video"));
}

TEST(BrowserVideoProviderTest, ScriptsKeepOutsideTextAsText)
{
    BrowserRig rig;
    // The followed tab's address is escaped, so an address with a quote is still matched.
    const QString script = rig.source->tabsScript(QStringLiteral("1"), QStringLiteral("https://x/?q=\"a\\b"));
    EXPECT_TRUE(script.contains(QStringLiteral("if u is \"https://x/?q=\\\"a\\\\b\" then")));
    EXPECT_TRUE(script.contains(QStringLiteral("set r to (execute t javascript \"1\")")));
    EXPECT_EQ(script.split(QLatin1Char('\n')).size(), 20);
    // Page scripts carry no quotes or backslashes, so they reach the page unchanged.
    for (const QString& js : {BrowserVideoProvider::mediaScript(), BrowserVideoProvider::queueScript(),
                              BrowserVideoProvider::pictureInPictureScript()}) {
        EXPECT_FALSE(js.contains(QLatin1Char('"')));
        EXPECT_FALSE(js.contains(QLatin1Char('\\')));
    }
    // The id is placed inside a quoted string, so spaces, both kinds of quotes and the slash are
    // removed first: the input shrinks to "abcd-_", which is used in both places.
    const QString item = BrowserVideoProvider::queueItemCommand(QStringLiteral("ab c'\"/d-_"));
    EXPECT_TRUE(item.contains(QStringLiteral("indexOf(\"watch?v=abcd-_\")")));
    EXPECT_TRUE(item.contains(QStringLiteral("location.href=\"https://www.youtube.com/watch?v=abcd-_\"")));
    // Seek targets below zero are raised to 0 and written with two decimals. Infinity gives no
    // command at all.
    EXPECT_EQ(BrowserVideoProvider::seekCommand(-5), QStringLiteral("if(v)v.currentTime=0.00;"));
    EXPECT_EQ(BrowserVideoProvider::seekCommand(61.5), QStringLiteral("if(v)v.currentTime=61.50;"));
    EXPECT_FALSE(BrowserVideoProvider::seekCommand(std::numeric_limits<double>::infinity()));
}

TEST(BrowserVideoProviderTest, AppliesOnlyRealChanges)
{
    BrowserRig rig;
    rig.source->apply(BrowserRig::media(true, 10));
    EXPECT_EQ(rig.changes, 1);
    EXPECT_EQ(rig.source->currentTrack()->artist, QStringLiteral("YouTube"));
    EXPECT_EQ(rig.source->sourceBundleID(), QStringLiteral("web:www.youtube.com"));
    // Two seconds after position 10, 12 is expected. A report of 12.5 is off by 0.5 and 14.5 by
    // 2.5, and neither counts as a change; 30 is far beyond that.
    rig.scheduler.advance(2);
    rig.source->apply(BrowserRig::media(true, 12.5)); // steady playback
    rig.source->apply(BrowserRig::media(true, 14.5)); // drift of exactly 2.5 s
    EXPECT_EQ(rig.changes, 1);
    rig.source->apply(BrowserRig::media(true, 30)); // a seek
    EXPECT_EQ(rig.changes, 2);
    rig.source->apply(BrowserRig::media(false, 31));
    EXPECT_EQ(rig.changes, 3);
    // The same paused media re-reported is not news: a paused tab cannot win the router that way.
    rig.source->apply(BrowserRig::media(false, 31));
    EXPECT_EQ(rig.changes, 3);
    // The artwork comes from the video site's thumbnail, and only a picture counts.
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    rig.loader.responses.insert(QUrl(QStringLiteral("https://i.ytimg.com/vi/other/mqdefault.jpg")), {200, png});
    // A successful status with a page instead of a picture: the body has to be checked, not only
    // the 200.
    rig.loader.responses.insert(QUrl(QStringLiteral("https://i.ytimg.com/vi/html/mqdefault.jpg")), {200, "<html>"});
    // Two videos in quick succession, so two answers are under way. The artwork must end up as the
    // second video's picture, whatever the first answer brings.
    rig.source->apply(BrowserRig::media(true, 0, QStringLiteral("youtube:html")));
    rig.source->apply(BrowserRig::media(true, 0, QStringLiteral("youtube:other")));
    EXPECT_TRUE(ScriptRig::waitFor([&] { return rig.source->artwork() == png; }));
    ASSERT_TRUE(queuedCallsRan()); // every answer asked for so far is in
    EXPECT_EQ(rig.source->artwork(), png);
    rig.source->clear();
    EXPECT_FALSE(rig.source->currentTrack());
    EXPECT_FALSE(rig.source->artwork());
}

TEST(BrowserVideoProviderTest, PollsThroughItsGatesAndFollowsWhatPlays)
{
    BrowserRig rig;
    const quint64 since = traceMark();
    const QString playing = line({"playing", "Song", "Artist", "200", "5", "youtube:abc", "", "www.youtube.com"},
                                 QStringLiteral("https://www.youtube.com/watch?v=abc"));
    // The rule matches only the full scan, which looks for tabs whose address starts with "http".
    // It answers with one failing tab and one playing one, and the failure must not hide the
    // video.
    rig.answer({ScriptRig::rule(QStringLiteral("starts with \"http\""),
                                {QStringLiteral("ERR boom\n") + playing + QLatin1Char('\n')})});
    rig.poll();
    EXPECT_EQ(rig.source->status().value(), BrowserVideoProvider::Status::active);
    EXPECT_EQ(rig.source->currentTrack()->title, QStringLiteral("Song"));
    EXPECT_EQ(traceLinesSince(since, QStringLiteral("web media Chrome scan: ")),
              QStringList{QStringLiteral("web media Chrome scan: 2 lines, 1 media, 1 errors, first: boom")});

    // Single-tab polls that find nothing keep the followed media; the same summary is traced once.
    rig.answer({});
    rig.poll();
    EXPECT_TRUE(rig.source->currentTrack());
    // While a video is followed, a poll asks only the tab with exactly that address, which is
    // cheaper than scanning every tab.
    EXPECT_EQ(rig.scriptsWith(QStringLiteral("u is \"https://www.youtube.com/watch?v=abc\"")).size(), 1);
    rig.poll(); // the third: a full scan, which finds nothing
    EXPECT_FALSE(rig.source->currentTrack());
    EXPECT_EQ(traceLinesSince(since, QStringLiteral("web media Chrome scan: ")).size(), 2);

    // This error text is recognised as a browser setting and gets its own status, apart from an
    // ordinary script failure.
    rig.answer({ScriptRig::rule(QStringLiteral("tabs of w"), {QStringLiteral("ERR Executing JavaScript through AppleScript is turned off")})});
    rig.poll();
    EXPECT_EQ(rig.source->status().value(), BrowserVideoProvider::Status::needsJavaScript);

    rig.permissions->setAnswer(chrome, AutomationStatus::denied);
    // A granted permission is reused for a while without asking again, so the denial is only
    // noticed once that time has passed.
    rig.scheduler.advance(AppleEvents::grantedReuse + 1);
    rig.poll();
    EXPECT_EQ(rig.source->status().value(), BrowserVideoProvider::Status::needsPermission);
    // Permission is still denied here, yet the status becomes notRunning: whether the browser runs
    // is decided first.
    rig.workspace.running.clear();
    rig.poll();
    EXPECT_EQ(rig.source->status().value(), BrowserVideoProvider::Status::notRunning);
    // One line for each status gone through: active, needsJavaScript, needsPermission and
    // notRunning. The scan summaries have a different prefix and aren't counted.
    EXPECT_EQ(traceLinesSince(since, QStringLiteral("web media Chrome: ")).size(), 4);

    const int scripts = rig.scripts().size();
    rig.source->optOut();
    // The browser runs again, so it is the opt-out that keeps the script count unchanged.
    rig.workspace.running << chrome;
    rig.poll();
    EXPECT_EQ(rig.scripts().size(), scripts);
    EXPECT_EQ(rig.source->status().value(), BrowserVideoProvider::Status::off);
}

// The music activity's "pip" and its show-the-player actions reach the browser source the router
// follows: picture in picture in the followed tab, and that tab brought forward.
TEST(BrowserVideoProviderTest, TheMusicActivityAsksTheFollowedTabForPictureInPictureAndFocus)
{
    BrowserRig rig;
    rig.answer({ScriptRig::rule(QStringLiteral("starts with \"http\""),
                                {line({"playing", "Song", "Artist", "200", "5", "youtube:abc", "", "www.youtube.com"},
                                      QStringLiteral("https://www.youtube.com/watch?v=abc"))
                                 + QLatin1Char('\n')})});
    // The rig's unique_ptr owns the source, so the shared pointer gets a deleter that does
    // nothing; a normal one would delete the source twice. The scheduler further down is wrapped
    // the same way.
    MusicSourceRouter router({std::shared_ptr<MusicProvider>(rig.source.get(), [](MusicProvider*) {})}, rig.clock);
    rig.poll();
    // Stops the test here if the router didn't pick the source, because the activity below
    // dereferences the router's now playing info.
    ASSERT_EQ(router.active().get(), rig.source.get());
    ActivityManager manager(std::shared_ptr<Scheduler>(&rig.scheduler, [](Scheduler*) {}), rig.clock);
    MusicActivityController controller({&manager, &router, &rig.scheduler, nullptr, &rig.workspace, nullptr});
    const Activity music = MusicActivityController::activity(*router.nowPlayingInfo(rig.clock()), rig.clock());

    // The actions' scripts need no useful answer; the rig records them, and the checks look for
    // telling words in the recorded text.
    rig.answer({});
    controller.perform(QStringLiteral("pip"), music);
    EXPECT_TRUE(ScriptRig::waitFor([&] {
        return rig.scriptsWith(QStringLiteral("requestPictureInPicture")).size() == 1;
    }));
    controller.perform(QStringLiteral("showApp"), music);
    EXPECT_TRUE(ScriptRig::waitFor([&] { return rig.scriptsWith(QStringLiteral("active tab index")).size() == 1; }));
    // Showing the song and showing the app both bring the followed tab forward, so the count goes
    // from one to two.
    controller.perform(QStringLiteral("showSong"), music);
    EXPECT_TRUE(ScriptRig::waitFor([&] { return rig.scriptsWith(QStringLiteral("active tab index")).size() == 2; }));
}

TEST(BrowserVideoProviderTest, WithoutAScriptRunnerNothingPolls)
{
    BrowserRig rig;
    rig.permissions->setUnavailableReason(QStringLiteral("no runner"));
    rig.source->startPolling();
    EXPECT_FALSE(rig.source->pollTimerRunning());
    // Even a poll asked for directly must still call its completion, though it runs no script;
    // otherwise the caller would wait for nothing.
    rig.poll();
    EXPECT_EQ(rig.source->status().value(), BrowserVideoProvider::Status::off);
    EXPECT_TRUE(rig.scripts().isEmpty());

    // The same start with a working runner, which shows that the missing timer above was due to
    // the runner. Once 1.5 seconds pass on the manual clock, the timer polls by itself and the
    // status becomes active.
    BrowserRig live;
    live.source->startPolling();
    EXPECT_TRUE(live.source->pollTimerRunning());
    live.scheduler.advance(1.5);
    EXPECT_TRUE(ScriptRig::waitFor([&] { return live.source->status().value() == BrowserVideoProvider::Status::active; }));
    live.settle();
}

} // namespace
} // namespace vesk::test::browser_video_test

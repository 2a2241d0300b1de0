// The look cycle and the handling of each scan, on a manual scheduler.
#include "NotificationTestSupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace vesk::test::notification_banner_reader_test {

using namespace vesk;
using namespace vesk::test;

namespace {

struct LookRig : ReaderRig {
    QList<Banner> delivered;
    QList<std::optional<CallBanner>> calls;
    int spotted = 0;

    LookRig()
    {
        reader->onBanner = [this](const Banner& b) { delivered << b; };
        reader->onCall = [this](const std::optional<CallBanner>& c) { calls << c; };
        reader->onCallSpotted = [this] { ++spotted; };
    }
    // Seconds until the next scan is asked for (held scans only).
    double nextLook(double limit = 40)
    {
        const double start = scheduler->now();
        while (heldScans.empty() && scheduler->now() - start < limit)
            scheduler->advance(0.01);
        return std::round((scheduler->now() - start) * 100) / 100;
    }
    // Lets the held scan take `seconds`, then measures the wait for the next one.
    double cycle(double seconds)
    {
        *extra = extra->load() + seconds;
        runHeldScans();
        return nextLook();
    }
    void lookNow() { scheduler->advance(3.0); }
};

} // namespace

TEST(NotificationBannerReader, LookCycleTimingsAndBackOff)
{
    ScopedTrace trace;
    LookRig r;
    r.deferScans = true;
    r.reader->start();
    ASSERT_EQ(r.heldScans.size(), 1u) << "start looks at once";

    struct Step {
        double took;
        double next;
        const char* traced;
    };
    const std::vector<Step> steps{
        {0, 3.0, nullptr},
        {0.45, 3.0, "banner look took 450 ms (off the main thread)"},
        {0.4, 3.0, nullptr},
        {0.401, 3.0, "banner look took 401 ms (off the main thread)"},
        {0.7, 6.0, "banner look took 700 ms (off the main thread)"},
        {0.7, 12.0, nullptr},
        {0.7, 24.0, nullptr},
        {0.7, 30.0, nullptr},
        {0.1, 3.0, nullptr},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.took);
        trace->clear();
        EXPECT_DOUBLE_EQ(r.cycle(s.took), s.next);
        const QStringList timing = trace->starting(QStringLiteral("banner look took"));
        if (s.traced) {
            EXPECT_EQ(timing, QStringList{QString::fromUtf8(s.traced)});
        } else if (s.took < 0.401) {
            EXPECT_TRUE(timing.isEmpty());
        }
    }

    // Banners that changed keep looks at 0.6 s until 8 s have passed.
    r.nc.banner(QStringLiteral("Chat"), QStringLiteral("Anna"), QStringLiteral("Hi"));
    double elapsed = 0;
    std::vector<double> gaps;
    while (elapsed < 10) {
        gaps.push_back(r.cycle(0));
        elapsed += gaps.back();
    }
    EXPECT_DOUBLE_EQ(gaps.front(), 0.6);
    EXPECT_DOUBLE_EQ(gaps.back(), 3.0);

    // An observer notification brings the next look forward to 0.12 s.
    r.runHeldScans();
    r.nc.ax.post(r.nc.window, QStringLiteral("AXWindowMoved"));
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(r.nextLook(), 0.12);
}

TEST(NotificationBannerReader, AnObserverFiringDuringAScanLeavesOneChain)
{
    LookRig r;
    r.deferScans = true;
    r.reader->start();
    ASSERT_TRUE(r.reader->scanning());
    r.nc.ax.post(r.nc.window, QStringLiteral("AXCreated"));
    QCoreApplication::processEvents();
    r.scheduler->advance(0.12);
    EXPECT_EQ(r.heldScans.size(), 1u) << "the look finds a scan under way and does nothing";
    EXPECT_DOUBLE_EQ(r.cycle(0), 3.0);
    EXPECT_EQ(r.heldScans.size(), 1u);
}

TEST(NotificationBannerReader, ObserversPerProcessAndTheirTraces)
{
    ScopedTrace trace;
    LookRig r;
    r.reader->start();
    EXPECT_EQ(r.reader->observedPID(), NotificationCenterTree::pid);
    EXPECT_EQ(trace->starting(QStringLiteral("banner observer: ")),
              (QStringList{"banner observer: AXWindowCreated → 0", "banner observer: AXCreated → 0", "banner observer: AXWindowMoved → 0"}));
    for (int i = 0; i < 5; ++i) {
        r.nc.ax.post(r.nc.window, QStringLiteral("AXWindowMoved"));
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(r.reader->observerHits(), 5);
    EXPECT_EQ(trace->starting(QStringLiteral("banner observer fired")),
              (QStringList{"banner observer fired (1)", "banner observer fired (2)", "banner observer fired (3)"}));

    // Notification Center restarts under a new process id: a new observer; hits are never reset.
    r.nc.ax.removeApplication(NotificationCenterTree::pid);
    r.nc.ax.addApplication(501, QStringLiteral("com.apple.notificationcenterui"));
    r.reader->stop();
    r.reader->start();
    EXPECT_EQ(r.reader->observedPID(), 501);
    EXPECT_EQ(r.reader->observerHits(), 5);
    EXPECT_EQ(trace->starting(QStringLiteral("banner observer: ")).size(), 6);
}

// The same whether the tree counts its changes (the reader then reads only what changed) or not.
TEST(NotificationBannerReader, EveryBannerIsTakenOnceWhateverTheCount)
{
    for (const bool counted : {false, true}) {
    SCOPED_TRACE(counted ? "a tree that counts its changes" : "a tree that does not");
    ScopedTrace trace;
    ScopedDefaults defaults;
    LookRig r;
    if (counted)
        r.nc.ax.countChanges();
    QList<Banner> changed;
    r.reader->onBannerChanged = [&](const Banner& b) { changed << b; };
    const auto titles = [&] {
        QStringList t;
        for (const Banner& b : r.delivered)
            t << b.title;
        return t;
    };
    // What is on screen at the first scan was never taken: it is delivered.
    r.nc.banner(QStringLiteral("Chat"), QStringLiteral("Anna"), QStringLiteral("Hi"));
    r.nc.banner(QStringLiteral("Mail"), QStringLiteral("Bob"), QStringLiteral("Invoice"));
    r.reader->start();
    EXPECT_EQ(titles(), (QStringList{"Anna", "Bob"}));
    EXPECT_TRUE(r.delivered[0].element.has_value());

    // A burst of twenty in one scan: all, in walk order, after one trace.
    trace->clear();
    for (int i = 0; i < 20; ++i)
        r.nc.banner(QStringLiteral("Feed"), QString::number(i), QStringLiteral("x"));
    r.scheduler->advance(0.6);
    ASSERT_EQ(r.delivered.size(), 22);
    EXPECT_EQ(r.delivered[2].title, "0");
    EXPECT_EQ(r.delivered[21].title, "19");
    EXPECT_EQ(trace->starting("notification banners:"), QStringList{"notification banners: 20 new"});

    // The same texts posted twice are two notifications; staying on screen, neither comes again.
    r.nc.banner(QStringLiteral("Chat"), QStringLiteral("Anna"), QStringLiteral("ok"));
    r.scheduler->advance(0.6);
    r.nc.banner(QStringLiteral("Chat"), QStringLiteral("Anna"), QStringLiteral("ok"));
    r.scheduler->advance(0.6);
    r.scheduler->advance(3);
    EXPECT_EQ(r.delivered.size(), 24);

    // A banner whose texts change in place is an update of the one taken, not a new one.
    trace->clear();
    const AXElement upload = r.nc.banner(QStringLiteral("Files"), QStringLiteral("Upload"), QStringLiteral("10 %"));
    r.scheduler->advance(0.6);
    for (const AXElement& child : r.nc.ax.children(upload))
        if (r.nc.ax.value(child, QStringLiteral("AXValue")) == AXValue(QStringLiteral("10 %")))
            r.nc.ax.setValue(child, QStringLiteral("AXValue"), QStringLiteral("100 %"));
    r.scheduler->advance(0.6);
    EXPECT_EQ(r.delivered.size(), 25);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0].body, "100 %");
    EXPECT_EQ(changed[0].element, std::optional(upload));
    EXPECT_EQ(trace->starting("notification banners:"),
              (QStringList{"notification banners: 1 new", "notification banners: 1 changed"}));

    // Stopped and started again, nothing already taken comes twice; one posted meanwhile does.
    r.reader->stop();
    r.nc.banner(QStringLiteral("Chat"), QStringLiteral("Cleo"), QStringLiteral("Lunch?"));
    r.reader->start();
    EXPECT_EQ(r.delivered.size(), 26);
    EXPECT_EQ(r.delivered.back().title, "Cleo");
    }
}

// From a tree that counts its changes, a look costs what changed: looks over banners that stayed
// ask the tree as much whether there are ten or two hundred (long ones), and after a new one is
// taken, as much again.
TEST(NotificationBannerReader, ALookReadsOnlyWhatChanged)
{
    ScopedDefaults defaults;
    const auto callsOfLooks = [](int banners) {
        LookRig r;
        r.nc.ax.countChanges();
        for (int i = 0; i < banners; ++i)
            r.nc.banner(QStringLiteral("Feed"), QString::number(i), QString(4096, u'x'));
        r.reader->start();
        EXPECT_EQ(r.delivered.size(), banners);
        r.scheduler->advance(3.0);
        int before = r.nc.ax.calls();
        r.scheduler->advance(3.0);
        const int stayed = r.nc.ax.calls() - before;
        r.nc.banner(QStringLiteral("Feed"), QStringLiteral("new"), QStringLiteral("y"));
        r.scheduler->advance(3.0);
        EXPECT_EQ(r.delivered.size(), banners + 1);
        before = r.nc.ax.calls();
        r.scheduler->advance(3.0);
        EXPECT_EQ(r.nc.ax.calls() - before, stayed);
        return stayed;
    };
    EXPECT_EQ(callsOfLooks(200), callsOfLooks(10));
}

TEST(NotificationBannerReader, ATakenBannerIsMarkedForItsServer)
{
    ScopedDefaults defaults;
    LookRig r;
    const QString taken = QString::fromLatin1(bannerTakenAttribute);
    const AXElement banner = r.nc.banner(QStringLiteral("Chat"), QStringLiteral("Anna"), QStringLiteral("Hi"));
    r.nc.ax.setValue(banner, taken, false, true);
    QList<bool> seenWhenDelivered;
    r.reader->onBanner = [&](const Banner&) { seenWhenDelivered << std::get<bool>(*r.nc.ax.value(banner, taken)); };
    int writes = 0;
    r.nc.ax.setOnClientWrite([&](const AXElement& e, const QString& attribute) { writes += e == banner && attribute == taken; });
    r.reader->start();
    EXPECT_EQ(seenWhenDelivered, QList<bool>{false}) << "marked after the step that took it";
    EXPECT_EQ(r.nc.ax.value(banner, taken), AXValue(true));
    r.scheduler->advance(3);
    EXPECT_EQ(writes, 1) << "once";
}

// Each turn hands on banners for a slice of time: the shortest while the loop has nothing else to
// do, as long as the loop's other work took since the last hand-on, up to the longest.
TEST(NotificationBannerReader, ABurstIsDeliveredASliceOfTimePerTurnAndEachMarkedWhenDelivered)
{
    ScopedTrace trace;
    ScopedDefaults defaults;
    LookRig r;
    r.reader->start();
    r.deferMain = true;
    const QString taken = QString::fromLatin1(bannerTakenAttribute);
    constexpr int count = 120;
    QList<AXElement> burst;
    for (int i = 0; i < count; ++i) {
        burst << r.nc.banner(QStringLiteral("Feed"), QString::number(i), QStringLiteral("x"));
        r.nc.ax.setValue(burst.back(), taken, false, true);
    }
    r.scheduler->advance(3);
    ASSERT_EQ(r.heldMain.size(), 1u) << "the scan's result";
    // Each delivery takes 3 ms.
    r.reader->onBanner = [&](const Banner& b) {
        r.delivered << b;
        *r.extra = r.extra->load() + 0.003;
    };
    const auto turn = [&](double elsewhere) {
        *r.extra = r.extra->load() + elsewhere;
        const qsizetype before = r.delivered.size();
        auto job = std::move(r.heldMain.front());
        r.heldMain.pop_front();
        job();
        return r.delivered.size() - before;
    };
    using Reader = NotificationBannerReader;
    EXPECT_EQ(turn(0), 7) << "the shortest slice, " << Reader::deliverySliceSeconds << " s";
    EXPECT_EQ(trace->starting("notification banners:"), QStringList{"notification banners: 120 new"});
    EXPECT_EQ(r.nc.ax.value(burst[6], taken), AXValue(true));
    EXPECT_EQ(r.nc.ax.value(burst[7], taken), AXValue(false)) << "kept by its server until delivered";
    EXPECT_EQ(turn(0.05), 17) << "as long as the rest of the loop took";
    EXPECT_EQ(turn(1.0), 34) << "the longest slice, " << Reader::deliverySliceMostSeconds << " s";
    // Changed while it waits: delivered once, with its new texts.
    for (const AXElement& child : r.nc.ax.children(burst.back()))
        if (r.nc.ax.value(child, QStringLiteral("AXValue")) == AXValue(QStringLiteral("x")))
            r.nc.ax.setValue(child, QStringLiteral("AXValue"), QStringLiteral("y"));
    r.scheduler->advance(0.6);
    while (!r.heldMain.empty())
        turn(0);
    ASSERT_EQ(r.delivered.size(), count);
    EXPECT_EQ(r.delivered.back().body, "y");
    for (const AXElement& b : burst)
        EXPECT_EQ(r.nc.ax.value(b, taken), AXValue(true));
}

TEST(NotificationBannerReader, SongBannersAreClosedAndCallRepeatsDropped)
{
    ScopedTrace trace;
    ScopedDefaults defaults;
    LookRig r;
    r.reader->start();
    int closed = 0;
    const AXElement song = r.nc.banner(QStringLiteral("Spotify"), QStringLiteral("Song"), QStringLiteral("Artist"));
    r.nc.ax.setActions(song, {{QStringLiteral("AXCancel"), QStringLiteral("close"), [&] { ++closed; return AXError::success; }}});
    r.scheduler->advance(3);
    EXPECT_TRUE(r.delivered.isEmpty());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(trace->starting("music app banner closed"), QStringList{"music app banner closed: action"});
    // Any player's: the test the application gives the reader names the player it shows.
    r.reader->isMusicApp = [](const std::optional<QString>& name) { return name == QStringLiteral("Rhythmbox"); };
    const AXElement next = r.nc.banner(QStringLiteral("Rhythmbox"), QStringLiteral("Next song"), QStringLiteral("Band"));
    r.nc.ax.setActions(next, {{QStringLiteral("AXCancel"), QStringLiteral("close"), [&] { ++closed; return AXError::success; }}});
    r.scheduler->advance(0.6);
    EXPECT_TRUE(r.delivered.isEmpty());
    EXPECT_EQ(closed, 2);

    defaults->set(QStringLiteral("notifications.hideMusicBanners"), false);
    r.nc.banner(QStringLiteral("Music"), QStringLiteral("Other song"), QStringLiteral("Band"));
    r.scheduler->advance(0.6);
    ASSERT_EQ(r.delivered.size(), 1);

    // A ringing call: its FaceTime banner and a banner titled like the caller are repeats;
    // a missed-call notice is not.
    const AXElement alert = r.nc.element(r.nc.window, QStringLiteral("AXGroup"), {{"AXIdentifier", "FACETIME_NOTIFICATION"}});
    r.nc.element(alert, QStringLiteral("AXButton"), {{"AXDescription", "Accept"}});
    r.nc.element(alert, QStringLiteral("AXButton"), {{"AXDescription", "Decline"}});
    r.nc.element(alert, QStringLiteral("AXGenericElement"), {{"AXDescription", "Anna Lena, mobile"}});
    r.scheduler->advance(0.6);
    ASSERT_EQ(r.calls.size(), 1);
    EXPECT_EQ(r.calls[0]->name, "Anna Lena");
    r.nc.banner(QStringLiteral("FaceTime"), QStringLiteral("Anna Lena"), QStringLiteral("Audio"));
    const AXElement plain = r.nc.element(r.nc.window, QStringLiteral("AXGroup"),
                                         {{"AXSubrole", "AXNotificationCenterBanner"}, {"AXDescription", "anna-lena, calling"}});
    Q_UNUSED(plain);
    r.nc.banner(QStringLiteral("Phone"), QStringLiteral("Missed Call"), QStringLiteral("Bob"));
    r.scheduler->advance(0.6);
    ASSERT_EQ(r.delivered.size(), 2);
    EXPECT_EQ(r.delivered[1].title, "Missed Call");
    r.scheduler->advance(0.6);
    EXPECT_EQ(r.calls.size(), 1) << "an unchanged alert calls nothing";

    r.nc.ax.removeElement(alert);
    r.scheduler->advance(0.6);
    ASSERT_EQ(r.calls.size(), 2);
    EXPECT_FALSE(r.calls[1].has_value());
    EXPECT_EQ(trace->starting("call banner:"),
              (QStringList{"call banner: ringing (answer true, decline true, 0 options)", "call banner: gone"}));
}

TEST(NotificationBannerReader, HiddenIslandStoppedReaderAndCallWatch)
{
    ScopedTrace trace;
    ScopedDefaults defaults;
    LookRig r;
    r.deferScans = true;
    r.visibility.setLocked(true);
    r.reader->start();
    EXPECT_TRUE(r.heldScans.empty());
    r.scheduler->advance(9);
    EXPECT_TRUE(r.heldScans.empty()) << "no scan while the screen is locked";
    r.visibility.setLocked(false);
    EXPECT_EQ(r.heldScans.size(), 1u) << "unlocking looks at once";
    r.runHeldScans();

    // A scan finishing after stop changes nothing but the timing; the next start takes the banner.
    r.scheduler->advance(3);
    r.reader->stop();
    r.nc.banner(QStringLiteral("Chat"), QStringLiteral("Anna"), QStringLiteral("Hi"));
    r.runHeldScans();
    EXPECT_FALSE(r.reader->primed());
    EXPECT_TRUE(r.delivered.isEmpty());
    r.reader->start();
    r.runHeldScans();
    EXPECT_EQ(r.delivered.size(), 1);

    // The call watch: one timer however often it is turned on; a spotted alert looks at once.
    int started = 0;
    r.reader->onCallWatchStarted = [&] { ++started; };
    r.reader->watchCalls(true);
    r.reader->watchCalls(true);
    EXPECT_EQ(started, 1);
    for (int i = 0; i < 20; ++i) { // until the banner is 8 s old and the reader quiet
        r.scheduler->advance(0.6);
        r.runHeldScans();
    }
    ASSERT_FALSE(r.reader->busy());
    r.nc.element(r.nc.window, QStringLiteral("AXGroup"), {{"AXIdentifier", "FACETIME_NOTIFICATION"}});
    for (int i = 0; i < 10 && r.spotted == 0; ++i) {
        r.scheduler->advance(0.5);
        r.runHeldScans();
    }
    EXPECT_EQ(trace->starting("call alert spotted").size(), 1);
    EXPECT_EQ(r.spotted, 1);
    r.reader->watchCalls(false);
    EXPECT_FALSE(r.reader->callWatchRunning());
}

TEST(NotificationBannerReader, ClosingABannerByActionOrButton)
{
    struct Case {
        const char* what;
        QList<AccessibilityTree::Action> actions;
        std::optional<std::int32_t> buttonAnswer; // a close button deep in the banner, if any
        const char* outcome;
    };
    const auto answering = [](std::int32_t code) { return [code] { return code; }; };
    const std::vector<Case> cases{
        {"dismiss in the description", {{"AXPress", "open", answering(0)}, {"Name:X", "Dismiss", answering(0)}}, std::nullopt, "action"},
        {"cancel refused", {{"AXCancel", "", answering(AXError::cannotComplete)}}, std::nullopt, "action failed"},
        {"close button", {{"AXPress", "open", answering(0)}}, AXError::success, "button"},
        {"close button refused", {}, AXError::failure, "button failed"},
        {"nothing", {{"AXPress", "open", answering(0)}}, std::nullopt, "no close control"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NotificationCenterTree nc;
        const AXElement banner = nc.banner(QStringLiteral("Spotify"), QStringLiteral("Song"), QStringLiteral("Artist"));
        nc.ax.setActions(banner, c.actions);
        if (c.buttonAnswer) {
            AXElement parent = banner;
            for (int i = 0; i < 4; ++i)
                parent = nc.element(parent, QStringLiteral("AXGroup"));
            const AXElement button = nc.element(parent, QStringLiteral("AXButton"), {{"AXIdentifier", "close-button"}});
            nc.ax.setActions(button, {{"AXPress", "", answering(*c.buttonAnswer)}});
        }
        EXPECT_EQ(NotificationBannerReader::closeBanner(nc.ax, banner), QString::fromLatin1(c.outcome));
    }
}

} // namespace vesk::test::notification_banner_reader_test

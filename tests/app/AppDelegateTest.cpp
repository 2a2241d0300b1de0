#include "vesk/app/AppDelegate.h"

#include "support/TestSupport.h"
#include "vesk/app/MenuBarPanel.h"
#include "vesk/core/ActivityController.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace vesk::test::app_delegate_test {

using namespace vesk;

namespace {

Activity makeActivity(const QString& id, ActivityKind kind, ActivityCategory category)
{
    Activity a;
    a.id = id;
    a.kind = kind;
    a.category = category;
    a.title = id;
    a.createdAt = a.updatedAt = QDateTime::currentDateTime();
    return a;
}

struct RecordingController final : ActivityController {
    QStringList performed;
    void perform(const QString& actionID, const Activity& activity) override { performed << actionID + "@" + activity.id; }
};

struct DelegateFixture : ::testing::Test {
    test::ScopedDefaults defaults;
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::unique_ptr<AppDelegate> delegate =
        std::make_unique<AppDelegate>(scheduler, scheduler->clockFrom(QDateTime::currentDateTime()));

    void drainMainLoop() { QCoreApplication::processEvents(); }
};

BatteryInfo battery(int percentage, bool charging)
{
    BatteryInfo info;
    info.percentage = percentage;
    info.isCharging = charging;
    return info;
}

} // namespace

TEST_F(DelegateFixture, EventsReachTheEngine)
{
    VolumeInfo volume;
    volume.level = 0.5f;
    delegate->handle(SystemEvent::volumeChanged(volume));
    ASSERT_TRUE(delegate->engine().hud().value().has_value());
    EXPECT_EQ(delegate->engine().hud().value()->kind, HUDPresentation::Kind::volume);

    // The first battery reading has nothing to compare against; the next compares with it.
    delegate->handle(SystemEvent::batteryChanged(battery(50, false), std::nullopt));
    EXPECT_FALSE(delegate->engine().pill().value().has_value());
    delegate->handle(SystemEvent::batteryChanged(battery(50, true), std::nullopt));
    ASSERT_TRUE(delegate->engine().pill().value().has_value());
    EXPECT_EQ(delegate->engine().pill().value()->title, QStringLiteral("Charging"));
}

TEST_F(DelegateFixture, CommandPathAnswersShuttingDownOnceTheDelegateIsGone)
{
    auto path = delegate->commandPath();
    std::optional<CommandResult> before;
    path(SystemCommand::startTimer(60), [&](CommandResult r) { before = r; });
    ASSERT_TRUE(before.has_value());
    EXPECT_EQ(before->kind(), CommandResult::Case::unsupported); // no timer provider yet

    delegate.reset();
    std::optional<CommandResult> after;
    path(SystemCommand::startTimer(60), [&](CommandResult r) { after = r; });
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->kind(), CommandResult::Case::unsupported);
    EXPECT_EQ(after->text(), QStringLiteral("app shutting down"));
}

TEST_F(DelegateFixture, CopiedFeedbackFollowsItsSetting)
{
    defaults->write(Pref::pillsCopied, false);
    delegate->copiedFeedback();
    EXPECT_FALSE(delegate->engine().hud().value().has_value());
    defaults->write(Pref::pillsCopied, true);
    delegate->copiedFeedback();
    ASSERT_TRUE(delegate->engine().hud().value().has_value());
    EXPECT_EQ(delegate->engine().hud().value()->kind, HUDPresentation::Kind::copied);
}

TEST_F(DelegateFixture, AirDropPillHoldFollowsPillDuration)
{
    struct Case {
        const char* duration;
        bool sent;
        double hold;
        const char* title;
    };
    for (const Case c : {Case{"short", true, 2.1, "Sent"}, Case{"long", false, 5.1, "Couldn’t send"}}) {
        defaults->write(Pref::pillsDuration, QString::fromLatin1(c.duration));
        delegate->engine().dismissPill();
        scheduler->advance(1);
        delegate->airDropResult(c.sent);
        ASSERT_TRUE(delegate->engine().pill().value().has_value());
        const auto& pill = *delegate->engine().pill().value();
        EXPECT_NEAR(pill.hold, c.hold, 1e-9);
        EXPECT_EQ(pill.title, QString::fromUtf8(c.title));
        EXPECT_EQ(pill.sourceKey, QStringLiteral("airdrop"));
        EXPECT_EQ(pill.tint, c.sent ? Tint::green : Tint::red);
    }
}

TEST_F(DelegateFixture, HomeActionsActOnTheActivityManager)
{
    auto& manager = delegate->activities();
    RecordingController downloads;
    manager.setController(ActivityKind::download, &downloads);
    manager.upsert(makeActivity("n1", ActivityKind::notification, ActivityCategory::notification));
    manager.upsert(makeActivity("dl", ActivityKind::download, ActivityCategory::transient));
    manager.upsert(makeActivity("n2", ActivityKind::notification, ActivityCategory::notification));
    const HomeActions actions = delegate->makeHomeActions();

    actions.openNotification(QStringLiteral("dl"));
    drainMainLoop();
    EXPECT_EQ(downloads.performed, QStringList{QStringLiteral("click@dl")});

    actions.clearAllNotifications();
    QStringList left;
    for (const Activity& a : manager.activities().value())
        left << a.id;
    EXPECT_EQ(left, QStringList{QStringLiteral("dl")});

    std::optional<MusicQueue> queue;
    actions.queue([&](MusicQueue q) { queue = q; });
    ASSERT_TRUE(queue.has_value());
    EXPECT_EQ(queue->unavailable, QStringLiteral("Nothing is playing"));

    // The gear closes the panel before the settings window opens.
    delegate->home().open(HomeTab::timer);
    ASSERT_TRUE(delegate->home().isOpen().value());
    actions.openSettings();
    EXPECT_FALSE(delegate->home().isOpen().value());
}

// A scrub tick sounds only once strictly more than 45 ms passed since the last one.
TEST(AppDelegateScrubTick, SoundsOnlyAfterMoreThan45Milliseconds)
{
    const QDateTime last = QDateTime::currentDateTimeUtc();
    const struct {
        QDateTime last;
        qint64 afterMs;
        bool due;
    } cases[] = {{{}, 0, true}, {last, 0, false}, {last, 44, false}, {last, 45, false}, {last, 46, true}, {last, 1000, true}};
    for (const auto& c : cases)
        EXPECT_EQ(AppDelegate::scrubTickDue(c.last, last.addMSecs(c.afterMs)), c.due)
            << (c.last.isValid() ? "after " : "first, ") << c.afterMs << " ms";
}

TEST_F(DelegateFixture, MenuPanelOffersOnlyWhatExists)
{
    const MenuBarPanelModel model = delegate->makeMenuBarPanelModel();
    EXPECT_FALSE(model.startTimer);
    EXPECT_FALSE(model.toggleRecording);
    EXPECT_FALSE(model.openSettings);
    EXPECT_TRUE(model.reportProblem);
    EXPECT_TRUE(model.quit);
}

} // namespace vesk::test::app_delegate_test

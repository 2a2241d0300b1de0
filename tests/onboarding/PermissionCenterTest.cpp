/*
 * Runs a PermissionCenter against simulated permissions, a simulated settings application and a
 * hand-driven scheduler. A request starts guidance, a settings page opens, and a poll on the
 * scheduler notices the grant and ends the guidance. The tests change a simulated value first and
 * then advance the time or refresh, because the center publishes what it last probed. They also
 * check who owns the settings application: the center quits it only after a grant and only if it
 * was not running when guidance began. The messages case works across threads, so it waits on the
 * Qt event loop as well as on the scheduler.
 */
#include "support/TestSupport.h"

#include "vesk/core/AppleEvents.h"
#include "vesk/core/Scheduler.h"
#include "vesk/platform/sim/SimAutomationPermissions.h"
#include "vesk/onboarding/PermissionCenter.h"
#include "vesk/platform/sim/SimPermissions.h"
#include "vesk/platform/sim/SimPrivacySettings.h"

#include <QApplication>
#include <QTest>

namespace vesk {
namespace {

using namespace vesk::test;

// The hooks capture this, so a rig must stay where it was built and not be copied or moved. The
// center is declared last and is therefore destroyed first, while the simulations and the fields
// its hooks write to still exist.
struct CenterRig {
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    SimPermissions permissions;
    SimPrivacySettings privacy;
    QStringList helper;
    int activations = 0;
    std::unique_ptr<PermissionCenter> center;

    CenterRig()
    {
        PermissionCenter::Hooks hooks;
        hooks.showHelper = [this](PermissionKind k) { helper << "show " + toString(k); };
        hooks.hideHelper = [this] { helper << "hide"; };
        hooks.activateApp = [this] { ++activations; };
        center = std::make_unique<PermissionCenter>(permissions, privacy, nullptr, scheduler, hooks);
    }
    // Reads the published map and probes nothing, so a changed simulation shows here only after a
    // refresh or a poll.
    PermissionStatus status(PermissionKind k) const { return center->status.value().at(k); }
};

TEST(PermissionCenter, ProbesMapToStatuses)
{
    CenterRig rig;
    EXPECT_EQ(rig.status(PermissionKind::accessibility), PermissionStatus::notYet);
    EXPECT_EQ(rig.status(PermissionKind::contacts), PermissionStatus::notYet);
    // The rig passes null for the Apple events, and messages then reads whenUsed instead of a
    // probed answer.
    EXPECT_EQ(rig.status(PermissionKind::messages), PermissionStatus::whenUsed);
    const QList<QPair<Permissions::ContactsAccess, PermissionStatus>> contacts{
        {Permissions::ContactsAccess::limited, PermissionStatus::granted},
        {Permissions::ContactsAccess::authorized, PermissionStatus::granted},
        {Permissions::ContactsAccess::restricted, PermissionStatus::denied},
        {Permissions::ContactsAccess::denied, PermissionStatus::denied}};
    // Four access values fold into two statuses: limited counts as granted and restricted as
    // denied. The refresh is needed on each pass, since setting the field alone publishes nothing.
    for (const auto& [access, status] : contacts) {
        rig.permissions.contacts = access;
        rig.center->refresh();
        EXPECT_EQ(rig.status(PermissionKind::contacts), status);
    }
}

TEST(PermissionCenter, GrantedDuringThePollEndsGuidanceAndQuitsSettingsItOpened)
{
    CenterRig rig;
    const quint64 start = traceMark();
    rig.center->request(PermissionKind::accessibility);
    EXPECT_EQ(rig.center->guiding.value(), PermissionKind::accessibility);
    EXPECT_EQ(rig.privacy.anchors, QStringList{"Privacy_Accessibility"});
    EXPECT_EQ(rig.permissions.accessibilityRequests, 1);
    EXPECT_TRUE(rig.center->pollRunning());
    // Three seconds without a grant must change nothing. One more second after the grant is
    // enough, so the poll has to run at least once a second.
    rig.scheduler->advance(3.0);
    EXPECT_EQ(rig.center->guiding.value(), PermissionKind::accessibility);
    rig.permissions.accessibility = true;
    rig.scheduler->advance(1.0);
    EXPECT_EQ(rig.center->guiding.value(), std::nullopt);
    EXPECT_FALSE(rig.center->pollRunning());
    // Settings was not running when the request came, so the center started it and has to quit it.
    // The app is then brought forward once.
    EXPECT_EQ(rig.privacy.terminations, 1);
    EXPECT_EQ(rig.activations, 1);
    EXPECT_EQ(rig.helper, QStringList({"show accessibility", "hide"}));
    EXPECT_EQ(traceLinesSince(start, "permissions:"),
              QStringList({"permissions: allow accessibility", "permissions: accessibility granted"}));
    EXPECT_EQ(rig.scheduler->pendingCount(), 0u);
}

TEST(PermissionCenter, SwitchingTheGuidedKindKeepsWhetherSettingsWasOpenAtTheStart)
{
    CenterRig rig;
    rig.center->request(PermissionKind::accessibility); // launches settings
    // Settings runs at this point only because of the first request. Looking again at whether it
    // is running would take it for the user's own and leave it open, so the answer from the first
    // request has to be kept.
    rig.center->request(PermissionKind::screenRecording); // switches; settings now runs
    EXPECT_EQ(rig.center->guiding.value(), PermissionKind::screenRecording);
    EXPECT_EQ(rig.scheduler->pendingCount(), 1u); // one poll
    rig.permissions.screenCapture = true;
    rig.scheduler->advance(1.0);
    EXPECT_EQ(rig.privacy.terminations, 1); // ours to close
}

TEST(PermissionCenter, LeavingOrSettingsOpenBeforeLeavesSettingsRunning)
{
    CenterRig rig;
    const quint64 start = traceMark();
    rig.center->stopGuiding(); // nothing guided: no trace
    EXPECT_TRUE(traceLinesSince(start, "permissions:").isEmpty());
    // Must be set before the request, which is when the center learns that settings was already
    // open. The grant then ends guidance without a termination.
    rig.privacy.running = true;
    rig.center->request(PermissionKind::screenRecording);
    rig.permissions.screenCapture = true;
    rig.scheduler->advance(1.0);
    EXPECT_EQ(rig.privacy.terminations, 0);
    rig.privacy.running = false;
    rig.permissions.accessibility = false;
    rig.center->request(PermissionKind::accessibility);
    // This time the center did open settings, but the guidance ends without a grant, so the user
    // may still be working there and the count stays at 0.
    rig.center->stopGuiding();
    EXPECT_EQ(rig.privacy.terminations, 0);
    EXPECT_EQ(traceLinesSince(start, "permissions: accessibility").last(), "permissions: accessibility left");
}

TEST(PermissionCenter, AlreadyTrustedOnlyRefreshesAndContactsAnswerRefreshes)
{
    CenterRig rig;
    rig.permissions.accessibility = true;
    rig.center->request(PermissionKind::accessibility);
    EXPECT_EQ(rig.center->guiding.value(), std::nullopt);
    EXPECT_TRUE(rig.privacy.anchors.isEmpty());
    EXPECT_EQ(rig.status(PermissionKind::accessibility), PermissionStatus::granted);

    rig.center->request(PermissionKind::contacts);
    EXPECT_EQ(rig.permissions.contactsRequests, 1);
    // The status is read only after the event loop has run, so that an answer queued there can
    // arrive and trigger the refresh.
    QApplication::processEvents();
    EXPECT_EQ(rig.status(PermissionKind::contacts), PermissionStatus::granted);
}

} // namespace
} // namespace vesk

namespace vesk {
namespace {

TEST(PermissionCenterMessages, AnAskingRequestIsNotAnsweredByTheProbeInFlight)
{
    auto automation = std::make_shared<SimAutomationPermissions>();
    // Set before the center exists, because its constructor already sends a probe and that one has
    // to hang.
    automation->setHanging(true);
    auto scheduler = std::make_shared<ManualScheduler>();
    AppleEvents events(automation, *scheduler);
    SimPermissions permissions;
    SimPrivacySettings privacy;
    PermissionCenter center(permissions, privacy, &events, scheduler, PermissionCenter::Hooks{});
    ASSERT_TRUE(automation->waitForQueries(1, test::patienceMs)); // the creation's probe, hung
    center.request(PermissionKind::messages);
    // The asking query must go out while the first still hangs. The assertion also guards the
    // access to element 1 below.
    ASSERT_TRUE(automation->waitForQueries(2, test::patienceMs));
    EXPECT_EQ(automation->queries().at(1), (SimAutomationPermissions::Query{"com.apple.MobileSMS", true}));

    // Refused: the Automation page opens, from the main thread.
    automation->setAnswer("com.apple.MobileSMS", AutomationStatus::denied);
    // Released only after the denial is in place, so the waiting queries cannot finish under an
    // earlier answer.
    automation->setHanging(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return privacy.anchors.contains("Privacy_Automation"); }, test::patienceMs));
    // The recheck waits on the manual scheduler, but its result comes back through the event loop,
    // so both have to be driven.
    scheduler->advance(PermissionCenter::messagesRecheck);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return center.status.value().at(PermissionKind::messages) == PermissionStatus::denied;
    }, test::patienceMs));
}

} // namespace
} // namespace vesk

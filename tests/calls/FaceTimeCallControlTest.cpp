// Ending a FaceTime call through its call window, on the simulated FaceTime.
#include "support/TestSupport.h"
#include "vesk/calls/FaceTimeCallControl.h"
#include "vesk/core/Scheduler.h"
#include "vesk/platform/sim/SimAccessibility.h"
#include "vesk/platform/sim/SimFaceTime.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

// An answer of nothing, told apart from no answer yet.
const std::optional<std::optional<QString>> nothing{std::in_place};

// Runs FaceTimeCallControl against a simulated FaceTime on a manual clock. A test sets up a call,
// asks for its end through end(), and moves time on itself, so it can check between two looks for
// the End button. The outcome lands in `answer`: "controls" when the button was pressed, "quit"
// when FaceTime was asked to quit, or an answer holding nothing when there was no call window. The
// last two tests do without the rig and try button matching and tree search on small hand-built
// trees.
struct FaceTimeRig {
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    SimAccessibility ax;
    SimFaceTime faceTime{ax, scheduler};
    FaceTimeCallControl control{ax, scheduler};
    std::optional<std::optional<QString>> answer;
    quint64 since = test::traceMark();

    FaceTimeRig()
    {
        // The quit only takes effect for the simulated FaceTime's own pid, so a request with
        // another pid leaves it running and shows up in the tests.
        control.requestQuit = [this](qint64 pid) {
            if (pid == faceTime.pid())
                faceTime.quit();
        };
    }
    void end()
    {
        // Cleared first so that an answer from an earlier end() cannot pass for the new one. An
        // empty `way` still fills the outer optional, which is how "nothing" differs from no
        // answer yet.
        answer.reset();
        control.endFaceTimeCall([this](std::optional<QString> way) { answer = way; });
    }
};

TEST(FaceTimeCallControl, WithoutACallWindowNothingIsEndedOrQuit)
{
    FaceTimeRig r;
    r.end();
    EXPECT_EQ(r.answer, nothing) << "FaceTime does not run";
    r.faceTime.launch();
    EXPECT_FALSE(r.control.findFaceTimeCallWindow());
    r.end();
    EXPECT_EQ(r.answer, nothing) << "only its start window";
    EXPECT_TRUE(r.faceTime.running());

    // The own-camera view marks a call window, but without a grid there are no controls to show.
    r.faceTime.startCall({}, false);
    EXPECT_EQ(r.control.findFaceTimeCallWindow(), r.faceTime.sceneWindow());
    r.end();
    // The clock was not advanced: with no grid to press there is nothing to wait for, and the quit
    // is asked for at once.
    EXPECT_EQ(r.answer, std::optional<std::optional<QString>>(QStringLiteral("quit")));
    EXPECT_FALSE(r.faceTime.running());
}

TEST(FaceTimeCallControl, TheEndControlIsPressedOnTheLookThatFindsIt)
{
    FaceTimeRig r;
    r.faceTime.controlsDelay = 0.3;
    r.faceTime.startCall({QStringLiteral("Mute"), QStringLiteral("Leave Call")});
    r.end();
    // The grid is pressed inside end() itself, before any time passes; this brings up the controls
    // after their 0.3 s delay.
    EXPECT_EQ(r.faceTime.gridPresses, 1);
    // Looks come 0.1 s apart, so those at 0.1 and 0.2 s have passed without finding the controls.
    r.scheduler->advance(0.2);
    EXPECT_FALSE(r.answer);
    r.scheduler->advance(0.1); // the third look
    EXPECT_EQ(r.answer, std::optional<std::optional<QString>>(QStringLiteral("controls")));
    EXPECT_TRUE(r.faceTime.callEndedByControl);
    EXPECT_FALSE(r.control.findFaceTimeCallWindow());
    EXPECT_EQ(r.faceTime.quitRequests, 0);
}

TEST(FaceTimeCallControl, ControlsWithoutAnEndAreTracedThenFaceTimeIsAskedToQuit)
{
    FaceTimeRig r;
    // No label here ends a call. The trace keeps "MUTE" whatever its case, but gives the other two
    // only as lengths: "Anna Lopez J." has 13 characters and the empty label 0.
    r.faceTime.startCall({QStringLiteral("MUTE"), QStringLiteral("Anna Lopez J."), QString()});
    r.end();
    // Seven looks have now failed, and giving up this early would quit FaceTime while its controls
    // might still appear.
    r.scheduler->advance(0.7);
    EXPECT_FALSE(r.answer);
    r.scheduler->advance(0.1); // the eighth look
    EXPECT_EQ(r.answer, std::optional<std::optional<QString>>(QStringLiteral("quit")));
    EXPECT_EQ(r.faceTime.quitRequests, 1);
    EXPECT_EQ(test::traceLinesSince(r.since, QStringLiteral("call: FaceTime")),
              QStringList{"call: FaceTime showed no End button (buttons: [\"MUTE\", \"13ch\", \"0ch\"])"});
}

TEST(FaceTimeCallControl, EndButtonsByRoleAndLabel)
{
    SimAccessibility ax;
    const AXElement app = ax.addApplication(1, QStringLiteral("com.apple.FaceTime"));
    const auto button = [&](const QString& role, const QString& label) {
        const AXElement e = ax.addElement(app);
        ax.setValue(e, QStringLiteral("AXRole"), role);
        ax.setValue(e, QStringLiteral("AXTitle"), label);
        return e;
    };
    // Case does not matter, and more words may follow the ending word, as in "End for Everyone".
    // It must stand as a word of its own, so "Endless" fails, and the element must be a button, so
    // a group labelled "End" fails.
    const struct {
        const char* role;
        const char* label;
        bool ends;
    } cases[] = {
        {"AXButton", "End", true},          {"AXButton", "LEAVE CALL", true}, {"AXButton", "hang up", true},
        {"AXButton", "End for Everyone", true}, {"AXButton", "Leave now", true}, {"AXButton", "Endless", false},
        {"AXButton", "Mute", false},        {"AXGroup", "End", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FaceTimeCallControl::isFaceTimeEndButton(ax, button(c.role, c.label)), c.ends) << c.label;
}

TEST(FaceTimeCallControl, SearchesStopSixLevelsBelowTheirStart)
{
    SimAccessibility ax;
    const AXElement app = ax.addApplication(1, QStringLiteral("com.apple.FaceTime"));
    QList<AXElement> chain{app};
    // Each element is the child of the one before, so chain[i] lies i levels below the application
    // at chain[0].
    for (int i = 0; i < 7; ++i)
        chain << ax.addElement(chain.last());
    const auto is = [](const AXElement& wanted) { return [wanted](const AXElement& e) { return e == wanted; }; };
    // Counting starts at 0 on the application: level 6 is still searched, while chain[7], one
    // level deeper, is not found.
    EXPECT_EQ(FaceTimeCallControl::axFind(ax, app, 0, is(chain[6])), chain[6]);
    EXPECT_FALSE(FaceTimeCallControl::axFind(ax, app, 0, is(chain[7])));
}

} // namespace
} // namespace vesk

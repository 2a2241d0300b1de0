// The in-memory element tree behind the accessibility port, and the sim's faults and delays.
#include "vesk/platform/sim/SimAccessibility.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <vector>
#include <thread>

namespace vesk::test::accessibility_tree_test {

using namespace vesk;

namespace {

// A small tree in its own simulator: application 42 holds a window from (10, 20) to (310, 220),
// and the window holds a button from (30, 40) to (80, 60), wholly inside it. Each element is added
// to the one declared above it, so the member order has to stay.
struct Tree {
    SimAccessibility ax;
    AXElement app = ax.addApplication(42, QStringLiteral("com.apple.notificationcenterui"));
    AXElement window = ax.addElement(app);
    AXElement button = ax.addElement(window);

    Tree()
    {
        ax.setValue(window, QStringLiteral("AXSubrole"), QStringLiteral("AXSystemDialog"));
        // The last argument makes the attribute writable for clients. The window's position is the
        // only one set up that way, which the write tests rely on.
        ax.setValue(window, QStringLiteral("AXPosition"), QPointF(10, 20), true);
        ax.setValue(window, QStringLiteral("AXSize"), QSizeF(300, 200));
        ax.setValue(button, QStringLiteral("AXPosition"), QPointF(30, 40));
        ax.setValue(button, QStringLiteral("AXSize"), QSizeF(50, 20));
    }
};

} // namespace

// setValue is the side of the simulated application and setAttribute that of a client. Only the
// second one answers with an error code, and each refusal has its own.
TEST(AccessibilityTree, ReadsSetsAndKeepsTheCodes)
{
    Tree t;
    EXPECT_EQ(t.ax.applicationPIDs(QStringLiteral("com.apple.notificationcenterui")), QList<qint64>{42});
    EXPECT_EQ(t.ax.applicationElement(42), t.app);
    // Nobody set AXWindows: the tree answers it from the elements added below the application.
    const auto windows = t.ax.copyAttribute(t.app, QStringLiteral("AXWindows"));
    ASSERT_TRUE(windows.ok());
    EXPECT_EQ(std::get<QList<AXElement>>(*windows.value), QList<AXElement>{t.window});

    EXPECT_EQ(t.ax.copyAttribute(t.window, QStringLiteral("AXTitle")).error, AXError::attributeUnsupported);
    // A place far off the screen is taken as it is, without clamping.
    EXPECT_EQ(t.ax.setAttribute(t.window, QStringLiteral("AXPosition"), QPointF(-8000, 20)), AXError::success);
    EXPECT_EQ(std::get<QPointF>(*t.ax.value(t.window, QStringLiteral("AXPosition"))), QPointF(-8000, 20));
    // Being writable is not enough, as the value must also have the attribute's type. On the next
    // line the type is right but the attribute is not writable, which gives the other code.
    EXPECT_EQ(t.ax.setAttribute(t.window, QStringLiteral("AXPosition"), QStringLiteral("left")), AXError::illegalArgument);
    EXPECT_EQ(t.ax.setAttribute(t.window, QStringLiteral("AXSize"), QSizeF(1, 1)), AXError::attributeUnsupported);
    EXPECT_FALSE(*t.ax.isAttributeSettable(t.window, QStringLiteral("AXSize")).value);

    // Taking the window away takes the button inside it too. Handles that a client still holds
    // stay usable as values, but every call on them here answers invalidUIElement.
    t.ax.removeElement(t.window);
    EXPECT_EQ(t.ax.copyAttribute(t.button, QStringLiteral("AXPosition")).error, AXError::invalidUIElement);
    EXPECT_EQ(t.ax.performAction(t.window, QStringLiteral("AXPress")), AXError::invalidUIElement);
    EXPECT_TRUE(t.ax.children(t.app).isEmpty());
}

// Once the tree counts changes, an element's count moves with every change of it or of anything
// inside it, and with nothing else; before that, the count is no attribute at all.
TEST(AccessibilityTree, CountsTheChangesOfEachElementAndItsSubtree)
{
    Tree t;
    const QString count = QString::fromLatin1(changeCountAttribute);
    EXPECT_EQ(t.ax.copyAttribute(t.window, count).error, AXError::attributeUnsupported);
    t.ax.countChanges();
    // Added before the first counts are read, so its arrival is not mistaken for one of the
    // changes under test.
    const AXElement sibling = t.ax.addElement(t.app);
    // Opens the result without checking it, so it may be used only after countChanges() and on
    // elements that still exist.
    const auto of = [&](const AXElement& e) { return std::get<double>(*t.ax.copyAttribute(e, count).value); };
    struct Step {
        const char* what;
        std::function<void()> change;
        bool windowMoves, buttonMoves;
    };
    AXElement child;
    // The order matters: the second step creates `child`, the third changes it and the fourth
    // removes it. The lambdas capture it by reference and so see the element made in the meantime.
    // Changes travel up and not down: a write to the window moves the window's count but not the
    // button's.
    const std::vector<Step> steps = {
        {"a value of the button", [&] { t.ax.setValue(t.button, QStringLiteral("AXTitle"), QStringLiteral("Send")); }, true, true},
        {"a child added", [&] { child = t.ax.addElement(t.button); }, true, true},
        {"the child's value", [&] { t.ax.setValue(child, QStringLiteral("AXValue"), QStringLiteral("x")); }, true, true},
        {"the child taken away", [&] { t.ax.removeElement(child); }, true, true},
        {"the button's actions", [&] { t.ax.setActions(t.button, {{QStringLiteral("AXPress"), QStringLiteral("press"), {}}}); }, true, true},
        {"a client's write", [&] { t.ax.setAttribute(t.window, QStringLiteral("AXPosition"), QPointF(0, 0)); }, true, false},
        {"a fault on the button", [&] { t.ax.setFault(t.button, QStringLiteral("AXTitle"), AXError::cannotComplete); }, true, true},
        {"a value of another window", [&] { t.ax.setValue(sibling, QStringLiteral("AXTitle"), QStringLiteral("Other")); }, false, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Fresh counts before each step, so only that step's own effect is judged. The test asks
        // whether a count moved, not by how much. The last row also shows that reading a count
        // does not move it.
        const double window = of(t.window), button = of(t.button);
        step.change();
        EXPECT_EQ(of(t.window) != window, step.windowMoves);
        EXPECT_EQ(of(t.button) != button, step.buttonMoves);
    }
}

// An action's result is whatever its handler returns, so a handler can play a failing application.
// A name that was never set gets actionUnsupported without reaching a handler.
TEST(AccessibilityTree, ActionsCarryDescriptionsAndAnswerTheirHandlersCode)
{
    Tree t;
    int pressed = 0;
    t.ax.setActions(t.button, {{QStringLiteral("AXPress"), QStringLiteral("press"), [&] { ++pressed; return AXError::success; }},
                               {QStringLiteral("Name:Later"), QStringLiteral("Later"), [] { return AXError::cannotComplete; }}});
    EXPECT_EQ(*t.ax.actionNames(t.button).value, (QStringList{"AXPress", "Name:Later"}));
    EXPECT_EQ(*t.ax.actionDescription(t.button, QStringLiteral("AXPress")).value, QStringLiteral("press"));
    EXPECT_EQ(t.ax.performAction(t.button, QStringLiteral("AXPress")), AXError::success);
    EXPECT_EQ(t.ax.performAction(t.button, QStringLiteral("Name:Later")), AXError::cannotComplete);
    EXPECT_EQ(t.ax.performAction(t.button, QStringLiteral("AXCancel")), AXError::actionUnsupported);
    // Listing, describing and the two other attempts did not run this handler.
    EXPECT_EQ(pressed, 1);
}

TEST(AccessibilityTree, HitTestFindsTheDeepestElementAndEqualityIsIdentity)
{
    Tree t;
    // (35, 45) lies inside both rectangles, and the inner one wins. (15, 25) is in the window but
    // left of and above the button. (900, 900) is in neither, which is an answer of its own and
    // not a failure of the element.
    EXPECT_EQ(*t.ax.elementAtPosition(t.app, QPointF(35, 45)).value, t.button);
    EXPECT_EQ(*t.ax.elementAtPosition(t.app, QPointF(15, 25)).value, t.window);
    EXPECT_EQ(t.ax.elementAtPosition(t.app, QPointF(900, 900)).error, AXError::noValue);
    // A second read hands out a handle equal to the one kept from the start, so clients can
    // compare elements from different reads.
    const auto again = std::get<QList<AXElement>>(*t.ax.copyAttribute(t.window, QStringLiteral("AXChildren")).value);
    EXPECT_EQ(again.value(0), t.button);
    EXPECT_NE(t.window, t.button);
    EXPECT_TRUE(AXElement().isNull());
}

TEST(SimAccessibility, FaultsWithChosenCodesPerElementAttributeOrAction)
{
    Tree t;
    t.ax.setFault(t.window, QStringLiteral("AXSubrole"), AXError::cannotComplete);
    EXPECT_EQ(t.ax.copyAttribute(t.window, QStringLiteral("AXSubrole")).error, AXError::cannotComplete);
    EXPECT_TRUE(t.ax.copyAttribute(t.window, QStringLiteral("AXPosition")).ok());
    // The star covers the whole element, its attributes as well as its action names, while the
    // fault above touched one attribute and left the others readable. Setting success for the star
    // lifts it again.
    t.ax.setFault(t.button, QStringLiteral("*"), AXError::invalidUIElement);
    EXPECT_EQ(t.ax.copyAttribute(t.button, QStringLiteral("AXSize")).error, AXError::invalidUIElement);
    EXPECT_EQ(t.ax.actionNames(t.button).error, AXError::invalidUIElement);
    t.ax.setFault(t.button, QStringLiteral("*"), AXError::success);
    EXPECT_TRUE(t.ax.copyAttribute(t.button, QStringLiteral("AXSize")).ok());
}

TEST(SimAccessibility, LatencyAdvancesAnInjectedClockOrSleeps)
{
    Tree t;
    double clock = 0;
    // With a function given, the delay is handed to it instead of being slept: two reads of 0.25
    // make exactly 0.5 and cost no real time.
    t.ax.setLatency(0.25, [&](double s) { clock += s; });
    t.ax.copyAttribute(t.window, QStringLiteral("AXSubrole"));
    t.ax.copyAttribute(t.window, QStringLiteral("AXPosition"));
    EXPECT_DOUBLE_EQ(clock, 0.5);

    // Without a function the call really waits. Only the lower bound is checked, since a sleep may
    // last longer on a busy machine.
    t.ax.setLatency(0.02);
    const auto before = std::chrono::steady_clock::now();
    t.ax.copyAttribute(t.window, QStringLiteral("AXSubrole"));
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(20));
}

TEST(AccessibilityTree, ObserversHearTheirProcessOnTheMainThreadUntilDropped)
{
    Tree t;
    const AXElement other = t.ax.addApplication(43, QStringLiteral("other"));
    QStringList heard;
    auto created = t.ax.createObserver(42, [&](const AXElement&, const QString& name) {
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        heard << name;
    });
    ASSERT_TRUE(created.ok());
    // Moves the observer out and empties the result it came in, so that `observer` is the only
    // owner left and the reset near the end really drops it.
    auto observer = std::move(*created.value);
    created.value.reset();
    EXPECT_EQ(observer->addNotification(t.app, QStringLiteral("AXCreated")), AXError::success);
    EXPECT_EQ(observer->addNotification(t.app, QStringLiteral("AXCreated")), AXError::notificationAlreadyRegistered);
    // An observer belongs to one process: this one was made for 42 and refuses an element of 43. A
    // process the tree does not know gets no observer at all.
    EXPECT_EQ(observer->addNotification(other, QStringLiteral("AXCreated")), AXError::invalidUIElement);
    EXPECT_EQ(t.ax.createObserver(99, {}).error, AXError::illegalArgument);

    // The registration sits on the application, but an event of a button deep inside reaches it.
    // It is posted from another thread and must arrive on the main one through the event loop, so
    // `heard` needs no lock.
    std::thread poster([&] { t.ax.post(t.button, QStringLiteral("AXCreated")); }); // a descendant of the app
    poster.join();
    t.ax.post(t.button, QStringLiteral("AXMoved")); // not registered
    ASSERT_TRUE(QTest::qWaitFor([&] { return heard.size() == 1; }, patienceMs));
    EXPECT_EQ(heard, QStringList{"AXCreated"});

    // Posted while the observer still lives and dropped before the loop runs. A delivery that is
    // already waiting must be discarded too.
    t.ax.post(t.window, QStringLiteral("AXCreated"));
    observer.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(heard.size(), 1) << "a dropped observer hears nothing more";
}

// One thread reads, lists and presses while the main thread adds and removes. The reader's results
// are ignored, because an element from its list may be gone by the next call, and an error code is
// then a proper answer.
TEST(AccessibilityTree, ReadsOnAnotherThreadWhileTheTreeChanges)
{
    Tree t;
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    std::thread reader([&] {
        while (!done) {
            const auto kids = t.ax.copyAttribute(t.window, QStringLiteral("AXChildren"));
            if (kids.ok())
                for (const AXElement& e : std::get<QList<AXElement>>(*kids.value)) {
                    t.ax.copyAttribute(e, QStringLiteral("AXDescription"));
                    t.ax.actionNames(e);
                    t.ax.performAction(e, QStringLiteral("AXPress"));
                }
            ++reads;
        }
    });
    for (int i = 0; i < 2000; ++i) {
        const AXElement e = t.ax.addElement(t.window);
        t.ax.setValue(e, QStringLiteral("AXDescription"), QStringLiteral("banner %1").arg(i));
        t.ax.setActions(e, {{QStringLiteral("AXPress"), {}, [] { return AXError::success; }}});
        // Every second element is removed again, so 1000 of the 2000 remain, and the fixture's own
        // button makes 1001.
        if (i % 2)
            t.ax.removeElement(e);
    }
    // The loop above may finish before the reader has got going, so this makes sure it did some
    // rounds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return reads > 10; }, patienceMs));
    // Set before the join, which would otherwise wait forever for a loop that never ends.
    done = true;
    reader.join();
    EXPECT_EQ(t.ax.children(t.window).size(), 1000 + 1);
}

} // namespace vesk::test::accessibility_tree_test

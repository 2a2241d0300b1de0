// Calls in the running application: a softphone's call notifications on the private bus ring in
// the island, the card's buttons answer or decline them on the softphone, its microphone stream
// carries the call, and an unanswered call comes back after a restart.
#include "AppTestSupport.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QStandardPaths>

namespace vesk::test::calls_app_test {

using namespace vesk;
using namespace vesk::test;

namespace {

const QString softphone = QStringLiteral("org.example.Softphone");

struct RunningApp : AppRun {
    // A client of the app's bus and sound server, with the softphone's application id.
    std::unique_ptr<QProcess> client(const QString& program, const QStringList& args)
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("PULSE_PROP"), QStringLiteral("application.id=") + softphone);
        p->setProcessEnvironment(env);
        p->start(QStandardPaths::findExecutable(program), args);
        return p;
    }

    // The incoming call, waiting for the user's answer (notify-send prints the action chosen).
    std::unique_ptr<QProcess> ring()
    {
        return client(QStringLiteral("notify-send"),
                      {"-a", "Softphone", "-h", "string:desktop-entry:" + softphone, "-c", "call.incoming", "-A",
                       "accept=Accept", "-A", "decline=Decline", "-w", "Anna Lopez", "Mobile"});
    }

    // The notch's centre in X's coordinates: the simulated notch sits in the middle of the top edge
    // of the 1280-pixel screen.
    static QPointF notchCentre() { return {640, 0}; }

    // One click on a point of the call card: the card opens by itself when the call rings and is
    // clicked once it has grown to its size.
    bool press(QPointF at, const QString& action)
    {
        return waitFor(QStringLiteral("→ expanded")) && waitFor(QStringLiteral("island: expanded at rest"))
               && clickAt(at.toPoint()) && waitFor(QStringLiteral("call action: ") + action);
    }
};

// The card is 430 wide under the notch, drawn at 342/430 of its size on this small screen; its
// round buttons (48 across) end 22 from its right edge, 14 apart, and the header row they sit in
// shows 64 pixels down.
constexpr double cardScale = 342.0 / 430.0;
QPointF acceptButton(QPointF centre) { return {centre.x() + cardScale * (215 - 22 - 24), 64}; }
QPointF declineButton(QPointF centre) { return {centre.x() + cardScale * (215 - 22 - 48 - 14 - 24), 64}; }

} // namespace

TEST(CallsApp, AnAnsweredCallRunsWithTheSoftphonesMicrophoneAndEndsWithIt)
{
    RunningApp a;
    VESK_REQUIRE(a.servicesReady() && !findTool("notify-send").isEmpty() && !findTool("parecord").isEmpty(),
                 "Xvfb, openbox, xdotool, pulseaudio, dbus-daemon, notify-send and parecord");
    a.start();
    const QPointF centre = RunningApp::notchCentre();

    auto alert = a.ring();
    ASSERT_TRUE(a.waitFor(QStringLiteral("call: ringing (mic: none; sound: none)"))) << a.trace.constData();
    EXPECT_FALSE(a.linesWith(QStringLiteral("call banner: ringing (answer true, decline true, 0 options)")).isEmpty());

    ASSERT_TRUE(a.press(acceptButton(centre), QStringLiteral("accept"))) << a.trace.constData();
    ASSERT_TRUE(hasEnded(*alert));
    EXPECT_EQ(QString::fromUtf8(alert->readAllStandardOutput()).trimmed(), "accept");
    ASSERT_TRUE(a.waitFor(QStringLiteral("call: active (mic: none)")));

    auto microphone = a.client(QStringLiteral("parecord"), {"/dev/null"});
    ASSERT_TRUE(a.waitFor(QStringLiteral("call: audio on"))) << a.trace.constData();
    microphone->terminate();
    microphone->waitForFinished(patienceMs);
    ASSERT_TRUE(a.waitFor(QStringLiteral("call: audio off")));
    ASSERT_TRUE(a.waitFor(QStringLiteral("call: ended")));
}

TEST(CallsApp, ADeclinedCallAndAMissedOneThatComesBackAfterARestart)
{
    RunningApp a;
    VESK_REQUIRE(a.servicesReady() && !findTool("notify-send").isEmpty(),
                 "Xvfb, openbox, xdotool, pulseaudio, dbus-daemon and notify-send");
    a.start();
    const QPointF centre = RunningApp::notchCentre();

    auto alert = a.ring();
    ASSERT_TRUE(a.waitFor(QStringLiteral("call: ringing (mic: none; sound: none)"))) << a.trace.constData();
    ASSERT_TRUE(a.press(declineButton(centre), QStringLiteral("decline"))) << a.trace.constData();
    ASSERT_TRUE(hasEnded(*alert));
    EXPECT_EQ(QString::fromUtf8(alert->readAllStandardOutput()).trimmed(), "decline");
    ASSERT_TRUE(a.waitFor(QStringLiteral("call: declined")));

    auto notice = a.client(QStringLiteral("notify-send"), {"-a", "Softphone", "-c", "call.unanswered", "Ben Ode", "Missed call"});
    ASSERT_TRUE(hasEnded(*notice));
    ASSERT_TRUE(a.waitFor(QStringLiteral("call: missed"))) << a.trace.constData();

    // The archive follows one second behind; once it holds the missed call, a restart brings it back.
    const auto archived = [&] {
        QDirIterator files(a.path(QString()), {QStringLiteral("notifications.json")}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.open(QIODevice::ReadOnly)
                && QRegularExpression(QStringLiteral(R"("kind"\s*:\s*"call")")).match(QString::fromUtf8(file.readAll())).hasMatch())
                return true;
        }
        return false;
    };
    ASSERT_TRUE(QTest::qWaitFor(archived, patienceMs));
    ASSERT_TRUE(a.quit());
    a.restart();
    // The archive is read in the background: it may come back before the island rests or after.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !a.linesWith(QStringLiteral("notifications: restored 1 + 0 earlier")).isEmpty(); }, patienceMs))
        << a.trace.constData();
}

TEST(CallsApp, AMissedNoticeForAnotherCallerWhileOneRingsIsItsOwnMissedCall)
{
    RunningApp a;
    VESK_REQUIRE(a.servicesReady() && !findTool("notify-send").isEmpty(), "Xvfb, pulseaudio, dbus-daemon and notify-send");
    a.start();

    auto alert = a.ring();
    ASSERT_TRUE(a.waitFor(QStringLiteral("call: ringing (mic: none; sound: none)"))) << a.trace.constData();
    // Ben's missed call, noticed while Anna's call rings, is recorded at once.
    auto notice = a.client(QStringLiteral("notify-send"), {"-a", "Softphone", "-c", "call.unanswered", "Ben Ode", "Missed call"});
    ASSERT_TRUE(hasEnded(*notice));
    ASSERT_TRUE(a.waitFor(QStringLiteral("call: missed"))) << a.trace.constData();
    EXPECT_TRUE(a.linesWith(QStringLiteral("call: declined")).isEmpty());

    // Anna's call ends on the softphone after a few seconds of ringing: with no notice of her
    // own, it was taken elsewhere, and Ben's notice is not counted as hers.
    auto ended = a.client(QStringLiteral("notify-send"), {"-a", "Softphone", "-c", "call.ended", "Anna Lopez", "Call ended"});
    ASSERT_TRUE(hasEnded(*ended));
    ASSERT_TRUE(a.waitFor(QStringLiteral("call: taken elsewhere"))) << a.trace.constData();
    EXPECT_EQ(a.linesWith(QStringLiteral("call: missed")).size(), 1) << a.trace.constData();
    alert->kill();
    alert->waitForFinished(patienceMs);
}

} // namespace vesk::test::calls_app_test

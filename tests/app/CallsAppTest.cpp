// Calls in the running application: a softphone's call notifications on the private bus ring in
// the island, the card's buttons answer or decline them on the softphone, its microphone stream
// carries the call, and an unanswered call comes back after a restart.
#include "AppTestSupport.h"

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

    // The notch's centre in X's coordinates, from the island's geometry line.
    std::optional<QPointF> notchCentre()
    {
        for (const QString& line : linesWith(QStringLiteral("geometry display="))) {
            const auto m = QRegularExpression(QStringLiteral(R"(notch=\{\{([\d.]+), ([\d.]+)\}, \{([\d.]+), ([\d.]+)\}\})")).match(line);
            if (m.hasMatch())
                return QPointF(m.captured(1).toDouble() + m.captured(3).toDouble() / 2, 0);
        }
        return std::nullopt;
    }

    // Clicks a point of the call card until the app takes the action (the card may still be opening).
    bool press(QPointF at, const QString& action)
    {
        const QString x = QString::number(qRound(at.x())), y = QString::number(qRound(at.y()));
        for (int attempt = 0; attempt < 15; ++attempt) {
            auto tool = client(QStringLiteral("xdotool"), {"mousemove", "--sync", x, y, "click", "1"});
            tool->waitForFinished(patienceMs);
            if (waitFor(QStringLiteral("call action: ") + action, 2000))
                return true;
        }
        return false;
    }
};

// The card is 430 wide under the notch; its round buttons (48 across) end 22 from its right edge,
// centred in the 52-point header row that starts 44 from the top.
QPointF acceptButton(QPointF centre) { return {centre.x() + 215 - 22 - 24, 44 + 26}; }
QPointF declineButton(QPointF centre) { return {centre.x() + 215 - 22 - 48 - 14 - 24, 44 + 26}; }

} // namespace

TEST(CallsApp, AnAnsweredCallRunsWithTheSoftphonesMicrophoneAndEndsWithIt)
{
    RunningApp a;
    VESK_REQUIRE(a.servicesReady() && !findTool("notify-send").isEmpty() && !findTool("xdotool").isEmpty()
                     && !findTool("parecord").isEmpty(),
                 "Xvfb, pulseaudio, dbus-daemon, notify-send, xdotool and parecord");
    a.start();
    const auto centre = a.notchCentre();
    ASSERT_TRUE(centre) << a.trace.constData();

    auto alert = a.ring();
    ASSERT_TRUE(a.waitFor(QStringLiteral("call: ringing (mic: none; sound: none)"))) << a.trace.constData();
    EXPECT_FALSE(a.linesWith(QStringLiteral("call banner: ringing (answer true, decline true, 0 options)")).isEmpty());

    ASSERT_TRUE(a.press(acceptButton(*centre), QStringLiteral("accept"))) << a.trace.constData();
    ASSERT_TRUE(alert->waitForFinished(patienceMs));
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
    VESK_REQUIRE(a.servicesReady() && !findTool("notify-send").isEmpty() && !findTool("xdotool").isEmpty(),
                 "Xvfb, pulseaudio, dbus-daemon, notify-send and xdotool");
    a.start();
    const auto centre = a.notchCentre();
    ASSERT_TRUE(centre);

    auto alert = a.ring();
    ASSERT_TRUE(a.waitFor(QStringLiteral("call: ringing (mic: none; sound: none)"))) << a.trace.constData();
    ASSERT_TRUE(a.press(declineButton(*centre), QStringLiteral("decline"))) << a.trace.constData();
    ASSERT_TRUE(alert->waitForFinished(patienceMs));
    EXPECT_EQ(QString::fromUtf8(alert->readAllStandardOutput()).trimmed(), "decline");
    ASSERT_TRUE(a.waitFor(QStringLiteral("call: declined")));

    auto notice = a.client(QStringLiteral("notify-send"), {"-a", "Softphone", "-c", "call.unanswered", "Ben Ode", "Missed call"});
    ASSERT_TRUE(notice->waitForFinished(patienceMs));
    ASSERT_TRUE(a.waitFor(QStringLiteral("call: missed"))) << a.trace.constData();

    // The archive follows one second behind; a restart brings the missed call back.
    QTest::qWait(1500);
    a.app.terminate();
    ASSERT_TRUE(a.app.waitForFinished(patienceMs));
    a.trace.clear();
    a.mark = 0;
    a.start();
    EXPECT_FALSE(a.linesWith(QStringLiteral("notifications: restored 1 + 0 earlier")).isEmpty()) << a.trace.constData();
}

} // namespace vesk::test::calls_app_test

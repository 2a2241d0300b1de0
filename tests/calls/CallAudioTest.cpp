// Who records and who plays, as the call side reads it, and the texts of the call trace.
#include "CallsTestSupport.h"

#include "vesk/calls/CallAudioMonitor.h"
#include "vesk/calls/CallTrace.h"

#include <gtest/gtest.h>

namespace vesk::test::call_audio_test {

using namespace vesk;
using namespace vesk::test;

namespace {

// Checks the call side's reading of a simulated process list, first as direct questions to
// CallAudio, then as wake-ups from CallAudioMonitor, and last the exact wording of the call trace.
// Tests edit the list by hand; the monitor test then calls announce(), and its counters show
// whether that edit reached the callback. The trace test writes its lines first and compares them
// all at the end, so its calls and the expected list must stay in the same order.
AudioProcess proc(std::int32_t pid, const char* id, bool input, bool output)
{
    return AudioProcess{pid, QString::fromLatin1(id), input, output};
}

TEST(CallAudio, QuestionsAndTexts)
{
    SimAppAudio audio;
    SimCallApps apps;
    CallAudio call(audio, apps);
    EXPECT_EQ(call.describeInput(), "none");
    EXPECT_EQ(call.describeOutput(), "none");
    EXPECT_EQ(call.describeCallAppOutput(), "none");
    EXPECT_FALSE(call.ringtoneOn());
    audio.defaultInput = true; // nothing listed: whoever records from the default source counts
    EXPECT_TRUE(call.callAudioOn());

    // Four cases at once: an ordinary app recording, an ordinary app playing, a call app playing,
    // and a process without an id that does both.
    audio.list = {proc(10, "org.mozilla.firefox", true, false), proc(11, "com.apple.Music", false, true),
                  proc(12, "com.apple.mobilephone", false, true), proc(13, "", true, true)};
    // `defaultInput` is still true but no longer decides: with processes listed, a call app must
    // be the one recording, and here only Firefox and pid 13 record.
    EXPECT_FALSE(call.callAudioOn());
    EXPECT_TRUE(call.ringtoneOn());
    // Recorders that are not call apps are reduced to "other", while the output text names each
    // player by id, or by pid when the id is empty.
    EXPECT_EQ(call.describeInput(), "other, other");
    EXPECT_EQ(call.describeOutput(), "com.apple.Music, com.apple.mobilephone, pid 13");
    EXPECT_EQ(call.describeCallAppOutput(), "com.apple.mobilephone");
    // Prepended because the texts follow list order: FaceTime has to come out ahead of the two
    // others.
    audio.list.prepend(proc(9, "com.apple.FaceTime", true, false));
    EXPECT_TRUE(call.callAudioOn());
    EXPECT_EQ(call.describeInput(), "com.apple.FaceTime, other, other");

    // Another application's words reach the trace only escaped.
    audio.list = {proc(5, "evil\nid", false, true)};
    EXPECT_FALSE(call.describeOutput().contains(QLatin1Char('\n')));
}

TEST(CallAudioMonitor, OnlyCallAppsAndTheListWakeTheController)
{
    SimAppAudio audio;
    SimCallApps apps;
    CallAudioMonitor monitor(audio, apps);
    int first = 0, calls = 0;
    audio.list = {proc(1, "org.mozilla.firefox", false, false), proc(2, "com.apple.FaceTime", false, false)};
    // start() reports once straight away, without waiting for a change.
    monitor.start([&] { ++first; });
    EXPECT_EQ(first, 1);
    monitor.start([&] { ++calls; }); // a second start only replaces the callback
    EXPECT_EQ(first, 1);
    EXPECT_EQ(calls, 0);

    // Firefox was already listed and is no call app, so its output going on must not reach the
    // callback.
    audio.list[0].output = true;
    audio.announce();
    EXPECT_EQ(calls, 0);
    // The same kind of change on FaceTime, a call app, does count.
    audio.list[1].input = true;
    audio.announce();
    EXPECT_EQ(calls, 1);
    // The game is no call app either, but its arrival changes which processes are listed, and that
    // alone wakes the controller.
    audio.list.append(proc(3, "org.example.Game", false, true));
    audio.announce();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(first, 1);
}

TEST(CallTrace, Texts)
{
    const quint64 since = traceMark();
    const QDateTime t0(QDate(2024, 5, 14), QTime(12, 0));
    // Only the kind of action may reach the trace: the option's name and the message's text are
    // both dropped from the expected lines.
    Trace::callAction(QStringLiteral("option:Name:Call back"));
    Trace::callAction(QStringLiteral("message:On my way, call you at 5"));
    Trace::callAction(QStringLiteral("accept"));
    Trace::callRingtoneWithoutAlert(false, false);
    Trace::callRingtoneWithoutAlert(true, true);
    // Of the three flag pairs tried, only true followed by false yields the "sound still on"
    // wording.
    Trace::callRingtoneWithoutAlert(true, false);
    Trace::callMessage(MessagesReply::Result::sent);
    Trace::callMessage(MessagesReply::Result::notAllowed);
    // A number cast to the enum must still give a complete line; 7 comes out as "sent".
    Trace::callMessage(static_cast<MessagesReply::Result>(7));
    // "Mute" is written as it is, while "Record" is replaced by its length, six characters, as
    // "6ch".
    Trace::callNoEndButton({QStringLiteral("Mute"), QStringLiteral("Record")});
    Trace::callNoEndButton({});
    // 3250 ms is 3.25 s, which the expected one-decimal text gives as 3.2, not 3.3.
    Trace::callAlertArrived(t0, t0.addMSecs(3250));
    // Without a ringtone time there is nothing to subtract from, and the delay is written as 0.0
    // s.
    Trace::callCallerArrived(std::nullopt, t0);
    Trace::callAcceptedByClick(false);
    Trace::callEndedByBannerClick(true);
    Trace::videoCallEndFailed(QStringLiteral("quit"));
    Trace::callTextRecognitionReady(1.26);
    // Lines read from an alert are only counted in the trace, never quoted.
    Trace::callNoCallerInAlert({QStringLiteral("a"), QStringLiteral("b")});
    Trace::callCallerRead({QStringLiteral("a")});
    const QStringList expected = {
        "call action: option",
        "call action: message:",
        "call action: accept",
        "call: ringtone without an alert",
        "call: ringtone without an alert",
        "call: ringtone without an alert (sound still on: ignored until it stops)",
        "call message: sent",
        "call message: notAllowed",
        "call message: sent",
        "call: FaceTime showed no End button (buttons: [\"Mute\", \"6ch\"])",
        "call: FaceTime showed no End button (buttons: [])",
        "call: alert arrived 3.2 s after the ringtone",
        "call: caller arrived 0.0 s after the ringtone (no buttons to press)",
        "call: accepted by a click on the alert (alert gone)",
        "call: ended by a click on the in-call banner (clicked)",
        QString::fromUtf8("call: video call end (quit) didn't take \u2014 still on"),
        "call: text recognition ready (1.3 s)",
        "call: no caller in the alert's 2 lines",
        "call: caller read from the alert (1 lines)",
    };
    EXPECT_EQ(traceLinesSince(since, QStringLiteral("call")), expected);
}

} // namespace

} // namespace vesk::test::call_audio_test

/*
 * Words the trace lines for a call, from the first ringing to its outcome, and decides what may
 * appear in them. Fixed or short texts go to write as finished strings; those that must ask
 * CallAudio or walk through button labels go to log as functions that build the text. Message
 * texts, option labels and unfamiliar button labels are replaced by a marker or a length before
 * they are written.
 */
#include "vesk/calls/CallTrace.h"

#include "vesk/calls/CallAudio.h"
#include "vesk/core/TextSafety.h"
#include "vesk/core/Trace.h"

#include <array>
#include <cstdio>

namespace vesk::Trace {

namespace {

// 1.26 becomes "1.3". Text beyond 63 characters is cut to fit the buffer.
QString oneDecimal(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return QString::fromLatin1(buf);
}

// 1500 ms gives 1.5. Without a start the answer is 0, so "0.0 s" in a line can also mean that no
// ringtone start was known.
double secondsSince(const std::optional<QDateTime>& start, const QDateTime& now)
{
    return start ? double(start->msecsTo(now)) / 1000.0 : 0.0;
}

QString clickText(bool clicked, const char* otherwise)
{
    return clicked ? QStringLiteral("clicked") : QString::fromLatin1(otherwise);
}

// Expects lower case and matches the whole label. A label not listed here is written by its length
// only, which keeps unexpected wording, such as a person's name, out of the log.
bool knownCallWindowLabel(const QString& lowered)
{
    static const std::array<const char*, 17> labels = {"mute",    "unmute",   "camera",     "video",       "end",     "leave",
                                                       "share",   "effects",  "more",       "sidebar",     "messages", "add people",
                                                       "full screen", "close", "minimize", "zoom",        "speaker"};
    for (const char* l : labels)
        if (lowered == QLatin1String(l))
            return true;
    return false;
}

} // namespace

void callRingingEarly(const CallAudio& audio)
{
    log([&] { return QStringLiteral("call: ringing early (sound: ") + audio.describeCallAppOutput() + QStringLiteral(")"); });
}

// Lists whatever process is playing, by pid if it has no bundle id, whereas callRingingEarly lists
// call apps only.
void callAlertSpotted(const CallAudio& audio)
{
    log([&] {
        return QStringLiteral("call: alert spotted, opening before it can be read (sound: ") + audio.describeOutput()
            + QStringLiteral(")");
    });
}

// The addition appears only when the limit has passed while the sound goes on; in the other three
// cases the plain line is written.
void callRingtoneWithoutAlert(bool limitPassed, bool silent)
{
    write(QStringLiteral("call: ringtone without an alert")
          + (limitPassed && !silent ? QStringLiteral(" (sound still on: ignored until it stops)") : QString()));
}

void callRinging(const CallAudio& audio)
{
    log([&] {
        return QStringLiteral("call: ringing (mic: ") + audio.describeInput() + QStringLiteral("; sound: ")
            + audio.describeOutput() + QStringLiteral(")");
    });
}

void callAlertArrived(const std::optional<QDateTime>& ringStartedAt, const QDateTime& now)
{
    write(QStringLiteral("call: alert arrived ") + oneDecimal(secondsSince(ringStartedAt, now))
          + QStringLiteral(" s after the ringtone"));
}

void callCallerArrived(const std::optional<QDateTime>& ringStartedAt, const QDateTime& now)
{
    write(QStringLiteral("call: caller arrived ") + oneDecimal(secondsSince(ringStartedAt, now))
          + QStringLiteral(" s after the ringtone (no buttons to press)"));
}

void callNoCallerInAlert(const QStringList& lines)
{
    logCount(lines, QStringLiteral("call: no caller in the alert's "), QStringLiteral(" lines"));
}

void callCallerRead(const QStringList& lines)
{
    logCount(lines, QStringLiteral("call: caller read from the alert ("), QStringLiteral(" lines)"));
}

void callAlertCaptureFailed()
{
    write(QStringLiteral("call: alert couldn't be captured"));
}

void callAlertButtons(bool accept, bool decline)
{
    const auto flag = [](bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); };
    write(QStringLiteral("call: buttons in the alert \u2014 accept ") + flag(accept) + QStringLiteral(", decline ") + flag(decline));
}

void callTextRecognitionReady(double seconds)
{
    write(QStringLiteral("call: text recognition ready (") + oneDecimal(seconds) + QStringLiteral(" s)"));
}

void callAction(const QString& actionID)
{
    // A message's text is the user's own words: it stays out of the logs.
    QString shown;
    // An option's label is dropped as well, leaving just the kind of action. Ids of other kinds go
    // through traceSafe with a limit of 60.
    if (actionID.startsWith(QLatin1String("option:")))
        shown = QStringLiteral("option");
    else if (actionID.startsWith(QLatin1String("message:")))
        shown = QStringLiteral("message:");
    else
        shown = traceSafe(actionID, 60);
    write(QStringLiteral("call action: ") + shown);
}

// A false value reads as "alert gone". accept then returns without setting m_answeredHere, so the
// line alone doesn't mean that the call was taken.
void callAcceptedByClick(bool clicked)
{
    write(QStringLiteral("call: accepted by a click on the alert (") + clickText(clicked, "alert gone") + QStringLiteral(")"));
}

void callDeclinedByClick(bool clicked)
{
    write(QStringLiteral("call: declined by a click on the alert (") + clickText(clicked, "alert gone") + QStringLiteral(")"));
}

void callMessage(MessagesReply::Result result)
{
    // Written by position, so that a value from a newer build still reads as sent.
    static const std::array<const char*, 5> names = {"sent", "noChat", "ambiguous", "notAllowed", "failed"};
    // The number is an index into names, so their order must follow MessagesReply::Result. Values
    // 0 to 4 pick a name; the size check keeps 5 and above from reading past the array.
    const auto raw = static_cast<unsigned>(static_cast<std::uint8_t>(result));
    write(QStringLiteral("call message: ") + QLatin1String(raw < names.size() ? names[raw] : "sent"));
}

void callEndedHere()
{
    write(QStringLiteral("call: ended here"));
}

void callEndedByBannerClick(bool clicked)
{
    write(QStringLiteral("call: ended by a click on the in-call banner (") + clickText(clicked, "banner gone")
          + QStringLiteral(")"));
}

// Tells only whether a point was found, not where it is.
void callEndInBannerPicture(const std::optional<QPointF>& position)
{
    write(QStringLiteral("call: End in the in-call banner's picture: ")
          + (position ? QStringLiteral("true") : QStringLiteral("false")));
}

// A label "Mute" is shown as it is, while "Anna Berg" becomes "9ch". The lookup uses the lowered
// label, but the log keeps the original capitals. Without labels the brackets stay empty.
void callNoEndButton(const QStringList& buttonLabels)
{
    log([&] {
        QStringList entries;
        for (const QString& label : buttonLabels) {
            const QString shown = knownCallWindowLabel(label.toLower()) ? label
                                                                         : QString::number(label.size()) + QStringLiteral("ch");
            entries << QStringLiteral("\"") + shown + QStringLiteral("\"");
        }
        return QStringLiteral("call: FaceTime showed no End button (buttons: [") + entries.join(QStringLiteral(", "))
            + QStringLiteral("])");
    });
}

void videoCallEnded(const QString& way)
{
    write(QStringLiteral("call: video call ended here (") + way + QStringLiteral(")"));
}

// waitForVideoCallWindow writes this when the window is still found on its last look, and
// videoCallEnded as soon as it isn't. The way is the text that endVideoCall answered with.
void videoCallEndFailed(const QString& way)
{
    write(QStringLiteral("call: video call end (") + way + QStringLiteral(") didn't take \u2014 still on"));
}

void callActive(const CallAudio& audio)
{
    log([&] { return QStringLiteral("call: active (mic: ") + audio.describeInput() + QStringLiteral(")"); });
}

// From here on the texts are fixed and carry no detail of the caller or the sound.
void callAudioOn() { write(QStringLiteral("call: audio on")); }
void callAudioOff() { write(QStringLiteral("call: audio off")); }
void callNoAudio() { write(QStringLiteral("call: no audio")); }
void callEnded() { write(QStringLiteral("call: ended")); }
void callDeclined() { write(QStringLiteral("call: declined")); }
void callTakenElsewhere() { write(QStringLiteral("call: taken elsewhere")); }
void callMissed() { write(QStringLiteral("call: missed")); }

} // namespace vesk::Trace

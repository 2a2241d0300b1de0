#pragma once

#include "vesk/notifications/MessagesReply.h"

#include <QDateTime>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <optional>

namespace vesk {
class CallAudio;
}

// Named trace events of calls: the call controller, the reading of call alerts' pictures and the
// call's actions. Lines with audio texts read the sound server's picture when they are written.
namespace vesk::Trace {

// Ringing.
void callRingingEarly(const CallAudio& audio);
void callAlertSpotted(const CallAudio& audio);
void callRingtoneWithoutAlert(bool limitPassed, bool silent);
void callRinging(const CallAudio& audio);
// Seconds from `ringStartedAt` (now when absent) to `now`.
void callAlertArrived(const std::optional<QDateTime>& ringStartedAt, const QDateTime& now);
void callCallerArrived(const std::optional<QDateTime>& ringStartedAt, const QDateTime& now);
void callNoCallerInAlert(const QStringList& lines);
void callCallerRead(const QStringList& lines);
void callAlertCaptureFailed();
// Whether the green and red buttons were found in the alert's picture.
void callAlertButtons(bool accept, bool decline);
void callTextRecognitionReady(double seconds);

// Actions.
void callAction(const QString& actionID);
void callAcceptedByClick(bool clicked);
void callDeclinedByClick(bool clicked);
void callMessage(MessagesReply::Result result);
void callEndedHere();
void callEndedByBannerClick(bool clicked);
void callEndInBannerPicture(const std::optional<QPointF>& position);
// The labels of the buttons found in the call window, as read.
void callNoEndButton(const QStringList& buttonLabels);
void videoCallEnded(const QString& way);
void videoCallEndFailed(const QString& way);

// The end.
void callActive(const CallAudio& audio);
void callAudioOn();
void callAudioOff();
void callNoAudio();
void callEnded();
void callDeclined();
void callTakenElsewhere();
void callMissed();

} // namespace vesk::Trace

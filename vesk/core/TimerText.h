#pragma once

#include <QString>

#include <optional>

// Texts of a length of time shared by the timer, call and music views.
namespace vesk {

// "m:ss" under an hour, "h:mm:ss" from an hour on; seconds rounded up, negatives read 0:00.
QString formatTimerClock(double seconds);
// "45 sec", "25 min", "1 h", "1 h 30 min": rounded to whole seconds, leftovers under a minute dropped.
QString timerDurationWords(double seconds);
// The duration words, after the label and " · " when there is a label.
QString timerCompletionSubtitle(const std::optional<QString>& label, double duration);

} // namespace vesk

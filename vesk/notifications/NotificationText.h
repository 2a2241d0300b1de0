#pragma once

#include <QSet>
#include <QString>

#include <optional>

// Text helpers for what banners, alerts and notifications say. Free of state; safe on any thread.
namespace vesk {

// The text without invisible format characters (zero-width and bidirectional marks, word joiners,
// variation selectors, BOM); every other white-space character becomes a plain space.
QString visibleScalars(const QString& text);
// A custom action's label: the first line; a leading "Name:" dropped, then composed, made visible
// and trimmed; lower-cased.
QString actionLabel(const QString& actionName);
// An answer control's label: starts with "answer" or "accept", or is "join" (case-insensitive).
bool isAnswerLabel(const std::optional<QString>& label);
// Composed (NFC), visible, trimmed of spaces and tabs.
QString cleanMessageText(const QString& text);
// Only the letters, digits and combining marks of the text, in order.
QString alphanumericsOnly(const QString& text);
// The form under which names are compared: cleaned, lower-cased, letters and digits only.
QString matchKey(const QString& text);
// The distinct words of the text: runs of letters, or with `withDigitsAndMarks` of letters, digits
// and combining marks.
QSet<QString> wordsOf(const QString& text, bool withDigitsAndMarks);

} // namespace vesk

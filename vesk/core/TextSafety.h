#pragma once

#include <QString>

namespace vesk {

// Outside text placed in a trace line: control characters escaped (\n, \t, \u{1b}, ...) and the
// length capped at `maxLength` characters, with "…" marking the cut.
QString traceSafe(const QString& text, qsizetype maxLength = 200);

// A file name built from outside text: no "/", NUL or other control characters, no leading ".",
// at most `maxBytes` UTF-8 bytes (cut on a character boundary). Never empty: `fallback` instead.
QString sanitizeFileName(const QString& text, const QString& fallback = QStringLiteral("untitled"),
                         qsizetype maxBytes = 200);

// Script string literals. Nothing else may splice outside text into script source.
// AppleScript: backslash escaped first, then double quotes; wrapped in double quotes.
QString appleScriptLiteral(const QString& text);
// JavaScript: JSON-encoded string, with U+2028 and U+2029 escaped as well.
QString javaScriptLiteral(const QString& text);

} // namespace vesk

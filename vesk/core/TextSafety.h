#pragma once

#include <QString>

#include <optional>

namespace vesk {

// Outside text placed in a trace line: control characters and unpaired surrogates escaped (\n, \t,
// \u{1b}, \u{d800}, ...) and the length capped at `maxLength` characters, with "…" marking the cut.
QString traceSafe(const QString& text, qsizetype maxLength = 200);

// A file name built from outside text: "/" and C0/C1 control characters become "_", unpaired
// surrogates are dropped, no leading "." or surrounding white space, at most `maxBytes` UTF-8
// bytes (cut on a grapheme boundary). Never empty, "." or "..": `fallback` instead.
QString sanitizeFileName(const QString& text, const QString& fallback = QStringLiteral("untitled"),
                         qsizetype maxBytes = 200);

// Script string literals. Nothing else may splice outside text into script source.
// AppleScript: NUL dropped, backslash escaped first, then double quotes, LF as \n and CR as \r
// (or dropped, for texts sent on as messages, where a CR would show as a second line break);
// wrapped in double quotes.
enum class CarriageReturns { escape, drop };
QString appleScriptLiteral(const QString& text, CarriageReturns returns = CarriageReturns::escape);
// JavaScript: JSON-encoded string, with U+2028 and U+2029 escaped as well.
QString javaScriptLiteral(const QString& text);
// A number of seconds for either script language: at least 0, two decimals, no exponent ("61.50");
// nothing for a value that is not finite.
std::optional<QString> scriptSecondsLiteral(double seconds);

} // namespace vesk

#include "vesk/core/TextSafety.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace {

bool isControl(char16_t u) { return u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0); }

// Whether text[i] is half of a surrogate pair; a lone half encodes no character.
bool isPairedSurrogate(const QString& text, qsizetype i)
{
    const QChar c = text.at(i);
    if (c.isHighSurrogate())
        return i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
    if (c.isLowSurrogate())
        return i > 0 && text.at(i - 1).isHighSurrogate();
    return true;
}

// UTF-8 length of the code unit at i (a pair counts 4 bytes over its two units).
qsizetype utf8Bytes(char16_t u)
{
    if (u < 0x80)
        return 1;
    if (u < 0x800)
        return 2;
    if (QChar::isSurrogate(u))
        return 2;
    return 3;
}

// Trims white space and leading dots until neither is left to remove (". ." must not leave ".").
QString trimNameEnds(QString name)
{
    for (;;) {
        const qsizetype before = name.size();
        name = name.trimmed();
        qsizetype dots = 0;
        while (dots < name.size() && name.at(dots) == QLatin1Char('.'))
            ++dots;
        name.remove(0, dots);
        if (name.size() == before)
            return name;
    }
}

} // namespace

namespace vesk {

QString traceSafe(const QString& text, qsizetype maxLength)
{
    QString out;
    out.reserve(qMin(text.size(), maxLength) + 8);
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (count >= maxLength) {
            out += QChar(0x2026);
            break;
        }
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        if (u == '\n')
            out += QStringLiteral("\\n");
        else if (u == '\r')
            out += QStringLiteral("\\r");
        else if (u == '\t')
            out += QStringLiteral("\\t");
        else if (isControl(u) || u == 0x2028 || u == 0x2029 || !isPairedSurrogate(text, i))
            out += QStringLiteral("\\u{%1}").arg(unsigned(u), 0, 16);
        else if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
        } else
            out += c;
        ++count;
    }
    return out;
}

QString sanitizeFileName(const QString& text, const QString& fallback, qsizetype maxBytes)
{
    QString name;
    name.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (u == '/' || isControl(u))
            name += QLatin1Char('_');
        else if (isPairedSurrogate(text, i))
            name += text.at(i);
        // a lone surrogate is dropped: it is no character and has no UTF-8 form
    }
    name = trimNameEnds(name);
    // One pass over the grapheme clusters: keep the longest prefix whose UTF-8 form fits, so a
    // cut never splits a character or an accent from its letter.
    qsizetype bytes = 0;
    for (const QChar c : name)
        bytes += utf8Bytes(c.unicode());
    if (bytes > maxBytes) {
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
        qsizetype kept = 0;
        qsizetype keptBytes = 0;
        qsizetype at = 0;
        while (at < name.size()) {
            qsizetype next = graphemes.toNextBoundary();
            if (next < 0)
                next = name.size();
            qsizetype size = 0;
            for (qsizetype i = at; i < next; ++i)
                size += utf8Bytes(name.at(i).unicode());
            if (keptBytes + size > maxBytes)
                break;
            keptBytes += size;
            kept = next;
            at = next;
        }
        name.truncate(kept);
        name = trimNameEnds(name);
    }
    return name.isEmpty() ? fallback : name;
}

QString appleScriptLiteral(const QString& text, CarriageReturns returns)
{
    QString escaped = text;
    // No script string can hold a NUL, and one would end the runner's argument early.
    escaped.remove(QChar(0));
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    // Line breaks as escapes, so the literal stays on the line it is spliced into.
    escaped.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    if (returns == CarriageReturns::drop)
        escaped.remove(QLatin1Char('\r'));
    else
        escaped.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString javaScriptLiteral(const QString& text)
{
    // QJsonDocument only encodes arrays and objects; take the one element back out.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    QString literal = QString::fromUtf8(array.mid(1, array.size() - 2));
    literal.replace(QChar(0x2028), QStringLiteral("\\u2028"));
    literal.replace(QChar(0x2029), QStringLiteral("\\u2029"));
    return literal;
}

std::optional<QString> scriptSecondsLiteral(double seconds)
{
    if (!std::isfinite(seconds))
        return std::nullopt;
    std::array<char, 64> digits{};
    const auto [end, error] =
        std::to_chars(digits.data(), digits.data() + digits.size(), std::max(seconds, 0.0), std::chars_format::fixed, 2);
    if (error != std::errc())
        return std::nullopt;
    return QString::fromLatin1(digits.data(), end - digits.data());
}

} // namespace vesk

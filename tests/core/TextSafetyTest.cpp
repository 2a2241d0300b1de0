/*
 * Pins the exact output of the functions that turn arbitrary text into script literals, trace text
 * and file names. Each test feeds one function small inputs and compares the whole result, so the
 * order of its steps shows: escaping backslashes before quotes, or replacing separators before
 * stripping leading dots. The harder inputs are control characters, halves of surrogate pairs and
 * names cut at a byte limit.
 */
#include "vesk/core/TextSafety.h"

#include <gtest/gtest.h>

namespace vesk::test::text_safety_test {

using namespace vesk;

TEST(TextSafety, AppleScriptLiteralEscapesBackslashFirstThenQuotes)
{
    // Were the quote escaped first, the backslash added for it would be doubled by the second step
    // and the quote would end the literal.
    EXPECT_EQ(appleScriptLiteral(QStringLiteral(R"(a"b\c)")), QStringLiteral(R"("a\"b\\c")"));
    // A quote cannot end the literal early, whatever precedes it.
    EXPECT_EQ(appleScriptLiteral(QStringLiteral(R"(\" & do shell script "x)")),
              QStringLiteral(R"("\\\" & do shell script \"x")"));
}

TEST(TextSafety, JavaScriptLiteralIsJsonWithLineSeparatorsEscaped)
{
    // U+2028 and U+2029 may stand raw in JSON, but older JavaScript engines take them as line ends
    // inside a literal. The closing tag passes through unchanged.
    const QString text = QStringLiteral("a\"b\\c\n") + QChar(0x2028) + QChar(0x2029) + QStringLiteral("</script>");
    EXPECT_EQ(javaScriptLiteral(text), QStringLiteral(R"("a\"b\\c\n\u2028\u2029</script>")"));
}

TEST(TextSafety, TraceSafeEscapesControlsAndCaps)
{
    // Newline and tab get short escapes, other controls their hex value in braces without padding.
    EXPECT_EQ(traceSafe(QStringLiteral("a\nb\tc\x1b")), QStringLiteral("a\\nb\\tc\\u{1b}"));
    // The ellipsis comes on top of the cap: three characters kept, four returned.
    EXPECT_EQ(traceSafe(QStringLiteral("abcdef"), 3), QStringLiteral("abc") + QChar(0x2026));
    EXPECT_EQ(traceSafe(QStringLiteral("100% {x}")), QStringLiteral("100% {x}"));
}

TEST(TextSafety, SanitizeFileName)
{
    struct Case {
        QString in;
        QString out;
    };
    // In the second case the slashes become underscores first, giving ".._.._etc_passwd"; then the
    // leading dots go. When nothing is left, the fallback name stands in.
    const Case cases[] = {
        {QStringLiteral("report.txt"), QStringLiteral("report.txt")},
        {QStringLiteral("../../etc/passwd"), QStringLiteral("_.._etc_passwd")},
        {QStringLiteral(".hidden"), QStringLiteral("hidden")},
        {QStringLiteral("a\nb"), QStringLiteral("a_b")},
        {QString(), QStringLiteral("untitled")},
        {QStringLiteral("..."), QStringLiteral("untitled")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sanitizeFileName(c.in), c.out) << c.in.toStdString();
    // 600 bytes in all, against a default limit counted in UTF-8 bytes, not characters.
    const QString longName(300, QChar(0x00e9)); // two UTF-8 bytes each
    EXPECT_LE(sanitizeFileName(longName).toUtf8().size(), 200);
}

TEST(TextSafety, AppleScriptLiteralKeepsTheScriptOnOneArgumentAndOneLine)
{
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {QString::fromUtf8("name\0tail", 9), QStringLiteral(R"("nametail")")},
        {QStringLiteral("a\r\nb\nc"), QStringLiteral(R"("a\r\nb\nc")")},
        {QStringLiteral("\\\n"), QStringLiteral(R"("\\\n")")}, // the escape's backslash is not doubled
    };
    for (const auto& c : cases)
        EXPECT_EQ(appleScriptLiteral(c.in), c.out) << c.in.toStdString();
}

TEST(TextSafety, TraceSafeEscapesUnpairedSurrogatesAndC1Controls)
{
    const QString pair = QString::fromUcs4(U"\U0001F600");
    EXPECT_EQ(traceSafe(QString(QChar(0xD800)) + QStringLiteral("x")), QStringLiteral("\\u{d800}x"));
    EXPECT_EQ(traceSafe(QStringLiteral("x") + QChar(0xDC00)), QStringLiteral("x\\u{dc00}"));
    // Both halves are present but in the wrong order, so each counts as unpaired. In the right
    // order the pair passes unchanged.
    EXPECT_EQ(traceSafe(pair.mid(1) + pair.left(1)), QStringLiteral("\\u{de00}\\u{d83d}")); // reversed halves
    EXPECT_EQ(traceSafe(pair), pair);
    EXPECT_EQ(traceSafe(QString(QChar(0x85)) + QChar(0x9b)), QStringLiteral("\\u{85}\\u{9b}"));
}

// The promises: never empty, "." or "..", never a leading dot, no controls, no lone surrogates.
TEST(TextSafety, SanitizeFileNameKeepsItsPromisesOnHostileNames)
{
    // Leading dots and spaces are stripped in any mixture, not one kind after the other. A control
    // leaves an underscore, whereas a lone surrogate vanishes, so a name made of nothing else
    // falls back to "untitled".
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {QStringLiteral(". ."), QStringLiteral("untitled")},
        {QStringLiteral("..  ."), QStringLiteral("untitled")},
        {QStringLiteral(". .."), QStringLiteral("untitled")},
        {QStringLiteral(" . .x"), QStringLiteral("x")},
        {QStringLiteral("a") + QChar(0x85) + QStringLiteral("b") + QChar(0x9b), QStringLiteral("a_b_")},
        {QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b") + QChar(0xDC00), QStringLiteral("ab")},
        {QString(QChar(0xDFFF)), QStringLiteral("untitled")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sanitizeFileName(c.in), c.out) << c.in.toStdString();
}

TEST(TextSafety, SanitizeFileNameCutsOnAGraphemeBoundaryInOnePass)
{
    const QString accented = QStringLiteral("e\u0301"); // e + combining acute: 3 UTF-8 bytes
    const QString face = QString::fromUcs4(U"\U0001F600");  // 4 bytes, two UTF-16 units
    // "ab" and the accented letter make 5 bytes. The bare "e" would fit into 4, but that would
    // split it from its accent, so the whole cluster goes.
    EXPECT_EQ(sanitizeFileName(QStringLiteral("ab") + accented, QStringLiteral("f"), 4), QStringLiteral("ab"));
    EXPECT_EQ(sanitizeFileName(QStringLiteral("a") + face, QStringLiteral("f"), 4), QStringLiteral("a"));
    EXPECT_EQ(sanitizeFileName(face + face, QStringLiteral("f"), 7), face);
    // The cut to 3 bytes leaves "x" and two spaces, and the spaces at the end are then trimmed.
    EXPECT_EQ(sanitizeFileName(QStringLiteral("x  ..y"), QStringLiteral("f"), 3), QStringLiteral("x"));
    // A long name keeps the longest prefix that fits.
    const QString huge = QString(320'000, QChar(0x00e9));
    // 100 letters of two bytes fill the limit of 200 exactly.
    const QString cut = sanitizeFileName(huge);
    EXPECT_EQ(cut, QString(100, QChar(0x00e9)));
}

} // namespace vesk::test::text_safety_test

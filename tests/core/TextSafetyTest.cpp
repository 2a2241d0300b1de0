#include "vesk/core/TextSafety.h"

#include <gtest/gtest.h>

using namespace vesk;

TEST(TextSafety, AppleScriptLiteralEscapesBackslashFirstThenQuotes)
{
    EXPECT_EQ(appleScriptLiteral(QStringLiteral(R"(a"b\c)")), QStringLiteral(R"("a\"b\\c")"));
    // A quote cannot end the literal early, whatever precedes it.
    EXPECT_EQ(appleScriptLiteral(QStringLiteral(R"(\" & do shell script "x)")),
              QStringLiteral(R"("\\\" & do shell script \"x")"));
}

TEST(TextSafety, JavaScriptLiteralIsJsonWithLineSeparatorsEscaped)
{
    const QString text = QStringLiteral("a\"b\\c\n") + QChar(0x2028) + QChar(0x2029) + QStringLiteral("</script>");
    EXPECT_EQ(javaScriptLiteral(text), QStringLiteral(R"("a\"b\\c\n\u2028\u2029</script>")"));
}

TEST(TextSafety, TraceSafeEscapesControlsAndCaps)
{
    EXPECT_EQ(traceSafe(QStringLiteral("a\nb\tc\x1b")), QStringLiteral("a\\nb\\tc\\u{1b}"));
    EXPECT_EQ(traceSafe(QStringLiteral("abcdef"), 3), QStringLiteral("abc") + QChar(0x2026));
    EXPECT_EQ(traceSafe(QStringLiteral("100% {x}")), QStringLiteral("100% {x}"));
}

TEST(TextSafety, SanitizeFileName)
{
    struct Case {
        QString in;
        QString out;
    };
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
    const QString longName(300, QChar(0x00e9)); // two UTF-8 bytes each
    EXPECT_LE(sanitizeFileName(longName).toUtf8().size(), 200);
}

#include "vesk/island/drawing/TextFit.h"

#include <QFont>
#include <QFontMetricsF>

#include <gtest/gtest.h>

namespace vesk::test::text_fit_test {

// Cut at every width from a few letters to nearly whole, a text ends in "word…" or "wor…", never
// "word …", and the cut line still fits; the last of several lines likewise.
TEST(TextFit, ACutEndsInAnEllipsisRightAfterItsLastLetter)
{
    const QFont font(QStringLiteral("DejaVu Sans"), 11);
    const QString text = QStringLiteral("Please bring the quarterly numbers and your project updates");
    const double whole = QFontMetricsF(font).horizontalAdvance(text);
    for (double width = 30; width < whole; width += 1) {
        SCOPED_TRACE(width);
        const QString line = TextFit::elided(font, text, width);
        ASSERT_TRUE(line.endsWith(QChar(0x2026))) << line.toStdString();
        EXPECT_FALSE(line.chopped(1).back().isSpace()) << line.toStdString();
        EXPECT_TRUE(TextFit::fits(font, line, width)) << line.toStdString();
        const TextFit::Lines lines = TextFit::elidedLines(font, QStringList(4, text).join(u' '), width, 2);
        ASSERT_TRUE(lines.cut);
        EXPECT_FALSE(lines.lines.last().chopped(1).back().isSpace()) << lines.lines.last().toStdString();
    }
}

} // namespace vesk::test::text_fit_test

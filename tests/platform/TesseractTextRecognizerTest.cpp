/*
 * Reads a painted picture whose word positions are known and checks the recognized text and boxes
 * at both levels, then shares one recognizer between two threads. Both tests look lines up through
 * a helper that returns a pointer into the result list, so the list has to outlive its use.
 */
#include "platform/PaintedCallAlert.h"
#include "vesk/platform/linux/TesseractTextRecognizer.h"

#include <gtest/gtest.h>

#include <thread>

namespace vesk {
namespace {

using test::PaintedAlert;

// Matches by substring, so extra characters read into the same line don't hide it. Returns null
// when no line contains the text.
const TextRecognizer::Line* lineWith(const QList<TextRecognizer::Line>& lines, const QString& text)
{
    for (const auto& line : lines)
        if (line.text.contains(text))
            return &line;
    return nullptr;
}

TEST(TesseractTextRecognizerTest, FindsThePaintedWordsInsideTheirBoxesAtBothLevels)
{
    const PaintedAlert alert;
    TesseractTextRecognizer recognizer;
    for (auto level : {TextRecognizer::Level::fast, TextRecognizer::Level::accurate}) {
        const auto lines = recognizer.recognize(alert.picture, level);
        QStringList texts;
        for (const auto& line : lines)
            texts << line.text;
        for (auto [text, rect] : {std::pair{"Anna Lopez", alert.name}, std::pair{"Mobile", alert.detail}}) {
            const auto* line = lineWith(lines, text);
            ASSERT_TRUE(line) << text << " not in " << texts.join(" | ").toStdString();
            // Containment alone would accept a tiny box, so the width is checked as well.
            EXPECT_TRUE(rect.adjusted(-4, -4, 4, 4).contains(line->box)) << text;
            EXPECT_GT(line->box.width(), 10) << text;
        }
    }
}

TEST(TesseractTextRecognizerTest, EachThreadReadsWithItsOwnEngine)
{
    const PaintedAlert alert;
    TesseractTextRecognizer recognizer;
    QList<TextRecognizer::Line> a, b;
    // Each thread writes only its own list, and both are read after the joins, so the results need
    // no lock.
    std::thread first([&] { a = recognizer.recognize(alert.picture, TextRecognizer::Level::fast); });
    std::thread second([&] { b = recognizer.recognize(alert.picture, TextRecognizer::Level::fast); });
    first.join();
    second.join();
    EXPECT_TRUE(lineWith(a, "Anna Lopez"));
    EXPECT_TRUE(lineWith(b, "Anna Lopez"));
    QImage blank(64, 64, QImage::Format_Grayscale8);
    blank.fill(0);
    EXPECT_TRUE(recognizer.recognize(blank, TextRecognizer::Level::accurate).isEmpty());
}

} // namespace
} // namespace vesk

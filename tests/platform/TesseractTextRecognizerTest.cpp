#include "platform/PaintedCallAlert.h"
#include "vesk/platform/linux/TesseractTextRecognizer.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace vesk {
namespace {

using test::PaintedAlert;

const TextRecognizer::Line* lineWith(const QList<TextRecognizer::Line>& lines, const QString& text)
{
    for (const auto& line : lines)
        if (line.text.contains(text))
            return &line;
    return nullptr;
}

bool mapped(const QString& library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library.toUtf8());
}

TEST(TesseractTextRecognizerTest, FindsThePaintedWordsInsideTheirBoxesAtBothLevels)
{
    const PaintedAlert alert;
    TesseractTextRecognizer recognizer(QStringLiteral(VESK_OFFLINE_CURL));
    for (auto level : {TextRecognizer::Level::fast, TextRecognizer::Level::accurate}) {
        const auto lines = recognizer.recognize(alert.picture, level);
        QStringList texts;
        for (const auto& line : lines)
            texts << line.text;
        for (auto [text, rect] : {std::pair{"Anna Lopez", alert.name}, std::pair{"Mobile", alert.detail}}) {
            const auto* line = lineWith(lines, text);
            ASSERT_TRUE(line) << text << " not in " << texts.join(" | ").toStdString();
            EXPECT_TRUE(rect.adjusted(-4, -4, 4, 4).contains(line->box)) << text;
            EXPECT_GT(line->box.width(), 10) << text;
        }
    }
    // Read with the stand-in in place of libcurl, which never came.
    EXPECT_TRUE(mapped(QStringLiteral("/libvesk-offlinecurl.so")));
    EXPECT_FALSE(mapped(QStringLiteral("/libcurl.so")));
}

// In a fresh process, since the library once loaded stays: a stand-in that does not fit the
// installed Tesseract gives way to the real libcurl, and reading still works.
TEST(TesseractTextRecognizerTest, AStandInThatDoesNotFitGivesWayToLibcurl)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const PaintedAlert alert;
            TesseractTextRecognizer recognizer(QStringLiteral(VESK_OTHER_CURL));
            const bool read = lineWith(recognizer.recognize(alert.picture, TextRecognizer::Level::fast), "Anna Lopez");
            std::fprintf(stderr, "read %d, libcurl %d, stand-in %d\n", read, mapped(QStringLiteral("/libcurl.so")),
                         mapped(QStringLiteral("othercurl")));
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "read 1, libcurl 1, stand-in 0");
}

TEST(TesseractTextRecognizerTest, EachThreadReadsWithItsOwnEngine)
{
    const PaintedAlert alert;
    TesseractTextRecognizer recognizer(QStringLiteral(VESK_OFFLINE_CURL));
    QList<TextRecognizer::Line> a, b;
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

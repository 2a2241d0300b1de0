#include "platform/PaintedCallAlert.h"
#include "vesk/calls/CallAlertText.h"
#include "vesk/platform/linux/TesseractTextRecognizer.h"
#include "vesk/platform/sim/SimTextRecognizer.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace vesk {
namespace {

using CallAlertText::Caller;
using CallAlertText::Line;

TEST(CallAlertTextTest, ParseCallerPicksTheLargestPassingLineAndTheDetailBelowIt)
{
    struct Case {
        const char* what;
        std::vector<Line> lines;
        std::optional<Caller> expected;
    };
    const std::vector<Case> cases = {
        {"control word, large name, number label",
         {{"Incoming", 0.1, 0.05}, {"Anna Lopez", 0.3, 0.2}, {"mobile", 0.1, 0.6}},
         Caller{"Anna Lopez", QString("mobile"), {}, {}}},
        {"a line starting with a control word fails in any case",
         {{"FaceTime Audio", 0.4, 0.1}, {"Ben Ode", 0.2, 0.5}},
         Caller{"Ben Ode", {}, {}, {}}},
        {"ending with ago fails, equal to a control word fails",
         {{"2 minutes ago", 0.5, 0.1}, {"Decline", 0.5, 0.2}, {"Cleo", 0.1, 0.3}},
         Caller{"Cleo", {}, {}, {}}},
        {"fewer than 3 letters and digits fail; two letters and a digit pass",
         {{"Al", 0.5, 0.1}, {"A. B", 0.5, 0.2}, {"Jo5", 0.2, 0.3}},
         Caller{"Jo5", {}, {}, {}}},
        {"equal heights: the upper one wins, the lower one is the detail",
         {{"Dana Fox", 0.2, 0.1}, {"Eli Park", 0.2, 0.4}},
         Caller{"Dana Fox", QString("Eli Park"), {}, {}}},
        {"a detail equal to the name is skipped",
         {{"Finn", 0.3, 0.1}, {"Finn", 0.1, 0.3}, {"work", 0.1, 0.6}},
         Caller{"Finn", QString("work"), {}, {}}},
        {"only number labels and control words: no caller",
         {{"mobile", 0.3, 0.1}, {"Accept", 0.2, 0.5}, {"now", 0.1, 0.7}},
         std::nullopt},
        {"no lines", {}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CallAlertText::parseCaller(c.lines), c.expected) << c.what;
}

QImage pictureWithGreenArea(QSize size, int pixels)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(QColor(40, 40, 40));
    for (int i = 0; i < pixels; ++i)
        picture.setPixelColor(10 + i % 10, 10 + i / 10, QColor(30, 200, 60));
    return picture;
}

TEST(CallAlertTextTest, FindButtonsNeedsAnAreaLargeEnoughForThePicture)
{
    struct Case {
        QSize size;
        int pixels;
        bool found;
    };
    const Case cases[] = {
        {{100, 60}, 59, false}, {{100, 60}, 60, true}, {{400, 200}, 199, false}, {{400, 200}, 200, true},
    };
    for (const Case& c : cases) {
        const auto buttons = CallAlertText::findButtons(pictureWithGreenArea(c.size, c.pixels));
        EXPECT_EQ(buttons.green.has_value(), c.found) << c.size.width() << " " << c.pixels;
        EXPECT_FALSE(buttons.red.has_value());
    }
}

TEST(CallAlertTextTest, FindButtonsAnswersTheCentresOfTheLargestGreenAndRedAreas)
{
    QImage picture(400, 200, QImage::Format_ARGB32);
    picture.fill(QColor(235, 235, 235));
    QPainter p(&picture);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(52, 199, 89)); // a small green patch, then the button
    p.drawRect(5, 5, 8, 8);
    p.drawEllipse(QPoint(300, 100), 30, 30);
    p.setBrush(QColor(255, 59, 48));
    p.drawEllipse(QPoint(80, 120), 30, 30);
    p.end();
    const auto buttons = CallAlertText::findButtons(picture);
    ASSERT_TRUE(buttons.green && buttons.red);
    EXPECT_NEAR(buttons.green->x(), 300, 1);
    EXPECT_NEAR(buttons.green->y(), 100, 1);
    EXPECT_NEAR(buttons.red->x(), 80, 1);
    EXPECT_NEAR(buttons.red->y(), 120, 1);
}

TEST(CallAlertTextTest, RecognizedLinesAreTrimmedSortedFromTheTopAndMeasuredInPictureHeights)
{
    SimTextRecognizer recognizer;
    recognizer.script({{" mobile\t", QRect(10, 60, 50, 20)},
                       {"  ", QRect(0, 0, 5, 5)},
                       {"Anna Lopez", QRect(10, 20, 120, 40)},
                       {"Accept", QRect(200, 60, 50, 20)}});
    const auto lines = CallAlertText::recognizeLines(recognizer, QImage(200, 100, QImage::Format_RGB32),
                                                     TextRecognizer::Level::fast);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "Anna Lopez");
    EXPECT_DOUBLE_EQ(lines[0].top, 0.2);
    EXPECT_DOUBLE_EQ(lines[0].height, 0.4);
    EXPECT_EQ(lines[1].text, "mobile"); // equal tops keep their order
    EXPECT_EQ(lines[2].text, "Accept");
    const auto caller = CallAlertText::parseCaller(lines);
    ASSERT_TRUE(caller);
    EXPECT_EQ(*caller, (Caller{"Anna Lopez", QString("mobile"), {}, {}}));
}

TEST(CallAlertTextTest, WarmUpReadsOnceAtTheAccurateLevel)
{
    SimTextRecognizer recognizer;
    EXPECT_GE(CallAlertText::warmUp(recognizer), 0.0);
    EXPECT_EQ(recognizer.levels(), QList<TextRecognizer::Level>{TextRecognizer::Level::accurate});
}

TEST(CallAlertTextTest, ReadsTheCallerAndButtonsOfAPaintedAlertThroughTesseract)
{
    const test::PaintedAlert alert;
    TesseractTextRecognizer recognizer;
    const auto lines = CallAlertText::recognizeLines(recognizer, alert.picture, TextRecognizer::Level::accurate);
    const auto caller = CallAlertText::parseCaller(lines);
    ASSERT_TRUE(caller);
    EXPECT_EQ(caller->name, "Anna Lopez");
    EXPECT_EQ(caller->detail, QString("Mobile"));
    const auto buttons = CallAlertText::findButtons(alert.picture);
    ASSERT_TRUE(buttons.green && buttons.red);
    EXPECT_TRUE(alert.accept.contains(*buttons.green));
    EXPECT_TRUE(alert.decline.contains(*buttons.red));
}

} // namespace
} // namespace vesk

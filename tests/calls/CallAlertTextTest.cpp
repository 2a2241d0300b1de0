#include "platform/PaintedCallAlert.h"
#include "support/TestSupport.h"
#include "vesk/calls/CallAlertText.h"
#include "vesk/notifications/AccessibilityHelpers.h"
#include "vesk/platform/linux/TesseractTextRecognizer.h"
#include "vesk/platform/sim/SimAccessibility.h"
#include "vesk/platform/sim/SimSystemInfo.h"
#include "vesk/platform/sim/SimTextRecognizer.h"
#include "vesk/platform/sim/SimWindowCapture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPainter>
#include <QThread>

namespace vesk {
namespace {

using Caller = CallAlertText::Caller;
using Line = CallAlertText::Line;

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

// An alert of 260 × 70 points in Notification Center's window, pictured at two pixels per point
// with a green button at points (200, 10)–(220, 30) and a red one at (200, 40)–(220, 60); the
// recognizer reads a caller from it.
struct ReadingRig {
    SimAccessibility ax;
    SimSystemInfo system;
    SimWindowCapture capture;
    std::shared_ptr<SimTextRecognizer> recognizer = std::make_shared<SimTextRecognizer>();
    CallAlertText text{ax, system, recognizer, &capture};
    AXElement alert;
    QImage window{1600, 800, QImage::Format_ARGB32};
    quint64 since = test::traceMark();

    explicit ReadingRig(QSizeF alertSize = {260, 70})
    {
        const AXElement app = ax.addApplication(77, QString::fromLatin1(NotificationCenter::bundleID));
        alert = ax.addElement(ax.addElement(app));
        ax.setValue(alert, QStringLiteral("AXPosition"), QPointF(100, 50));
        ax.setValue(alert, QStringLiteral("AXSize"), alertSize);
        window.fill(QColor(236, 236, 236));
        QPainter p(&window);
        p.fillRect(QRect(200, 100, 60, 10), Qt::black); // text at the corner: no alert is blank
        p.fillRect(QRect(600, 120, 40, 40), QColor(52, 199, 89));
        p.fillRect(QRect(600, 180, 40, 40), QColor(255, 59, 48));
        p.end();
        capture.setWindows({CapturableWindow{1, QString::fromLatin1(NotificationCenter::bundleID), QRectF(0, 0, 800, 400)}});
        capture.setPicture(1, WindowPicture{window, 2});
        recognizer->script({{"Anna Lopez", QRect(20, 20, 200, 40)}, {"Mobile", QRect(20, 70, 100, 24)}});
    }
    // Reads until the key's reading has finished.
    std::optional<Caller> readAndWait(const QString& key = QStringLiteral("Anna"))
    {
        auto caller = text.read(alert, key);
        waitUntil([&] { return !text.reading(key); });
        return caller;
    }
    static void waitUntil(const std::function<bool()>& done)
    {
        QDeadlineTimer deadline(test::patienceMs);
        while (!done() && !deadline.hasExpired()) {
            QCoreApplication::processEvents();
            QThread::msleep(2);
        }
        QCoreApplication::processEvents();
    }
    QStringList traces() const { return test::traceLinesSince(since, QStringLiteral("call: ")); }
};

TEST(CallAlertTextReading, ReadsOnceInTheBackgroundThenAnswersFromTheCache)
{
    ReadingRig r;
    const QString key = QStringLiteral("Anna");
    EXPECT_FALSE(r.text.read(r.alert, key)); // the reading starts
    EXPECT_TRUE(r.text.reading(key));
    EXPECT_FALSE(r.text.read(r.alert, key)); // joined: no second reading
    // A new call watch forgets finished readings, but this one goes on and fills the cache.
    r.text.forgetReadings();
    r.waitUntil([&] { return !r.text.reading(key); });
    const Caller expected{"Anna Lopez", QString("Mobile"), QPointF(209.5, 19.5), QPointF(209.5, 49.5)};
    EXPECT_EQ(r.text.read(r.alert, key), expected);
    EXPECT_EQ(r.recognizer->levels(), QList<TextRecognizer::Level>{TextRecognizer::Level::fast});
    EXPECT_TRUE(r.traces().contains(QString::fromUtf8("call: buttons in the alert \u2014 accept true, decline true")));
    EXPECT_TRUE(r.traces().contains("call: caller read from the alert (2 lines)")) << r.traces().join('\n').toStdString();
}

TEST(CallAlertTextReading, AnAlertWithoutACallerIsReadAtMostEightTimesUntilTheNextWatch)
{
    ReadingRig r;
    r.recognizer->script({{"Incoming Call", QRect(20, 20, 200, 40)}});
    for (int look = 0; look < 10; ++look)
        EXPECT_FALSE(r.readAndWait());
    EXPECT_EQ(r.recognizer->levels().size(), CallAlertText::maxTries);
    EXPECT_TRUE(r.traces().contains("call: no caller in the alert's 1 lines")) << r.traces().join('\n').toStdString();
    // Other alerts keep their own counts; a new watch starts the counts again.
    r.readAndWait(QStringLiteral("call#9"));
    EXPECT_EQ(r.recognizer->levels().size(), CallAlertText::maxTries + 1);
    r.text.forgetReadings();
    r.readAndWait();
    EXPECT_EQ(r.recognizer->levels().size(), CallAlertText::maxTries + 2);
}

TEST(CallAlertTextReading, NothingIsReadOrCountedWithoutAccessOrAFrameOfAnAlertsSize)
{
    struct Case {
        const char* what;
        QSizeF size;
        bool access;
        bool read;
    };
    const Case cases[] = {
        {"an alert's size", {41, 21}, true, true},
        {"exactly 40 points wide", {40, 70}, true, false},
        {"exactly 20 points tall", {260, 20}, true, false},
        {"exactly 320 points tall", {260, 320}, true, false},
        {"no screen capture", {260, 70}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReadingRig r(c.size);
        r.system.screenCapture = c.access;
        r.readAndWait();
        EXPECT_EQ(r.text.tries(QStringLiteral("Anna")), c.read ? 1 : 0);
        EXPECT_EQ(r.recognizer->levels().size(), c.read ? 1 : 0);
    }
}

TEST(CallAlertTextReading, AFailedCaptureCountsATryAndIsTraced)
{
    ReadingRig r;
    r.capture.failCapture(-3801);
    EXPECT_FALSE(r.readAndWait());
    EXPECT_EQ(r.text.tries(QStringLiteral("Anna")), 1);
    EXPECT_TRUE(r.recognizer->levels().isEmpty());
    EXPECT_TRUE(r.traces().contains("call: alert couldn't be captured"));
    r.capture.failCapture(0);
    r.readAndWait();
    EXPECT_TRUE(r.text.read(r.alert, QStringLiteral("Anna")));
}

TEST(CallAlertTextReading, ReadingsAfterTheWarmUpUseTheAccurateLevel)
{
    ReadingRig r;
    std::optional<double> seconds;
    r.text.warmUpInBackground([&](double s) { seconds = s; });
    r.waitUntil([&] { return seconds.has_value(); });
    EXPECT_TRUE(r.text.ready());
    r.readAndWait();
    EXPECT_EQ(r.recognizer->levels(),
              (QList<TextRecognizer::Level>{TextRecognizer::Level::accurate, TextRecognizer::Level::accurate}));
}

TEST(CallAlertTextReading, TheEndButtonIsTheRedCentreInPointsAnsweredLater)
{
    ReadingRig r;
    std::optional<std::optional<QPointF>> answer;
    r.text.endButtonPoint(r.alert, [&](std::optional<QPointF> p) { answer = p; });
    EXPECT_FALSE(answer); // never from inside the call
    r.waitUntil([&] { return answer.has_value(); });
    EXPECT_EQ(answer, std::optional<QPointF>(QPointF(209.5, 49.5)));

    // Without red in the picture, or without access: nothing.
    QPainter(&r.window).fillRect(QRect(600, 180, 40, 40), QColor(236, 236, 236));
    r.capture.setPicture(1, WindowPicture{r.window, 2});
    for (bool access : {true, false}) {
        r.system.screenCapture = access;
        answer.reset();
        r.text.endButtonPoint(r.alert, [&](std::optional<QPointF> p) { answer = p; });
        r.waitUntil([&] { return answer.has_value(); });
        EXPECT_EQ(answer, std::optional<std::optional<QPointF>>(std::in_place));
    }
}

} // namespace
} // namespace vesk

// Reading a call alert from its picture: the whole reading through Tesseract, the colour search
// alone, and the per-look cost of asking for a reading that is already cached.
#include "tests/platform/PaintedCallAlert.h"
#include "vesk/calls/CallAlertText.h"
#include "vesk/notifications/AccessibilityHelpers.h"
#include "vesk/platform/linux/TesseractTextRecognizer.h"
#include "vesk/platform/sim/SimAccessibility.h"
#include "vesk/platform/sim/SimSystemInfo.h"
#include "vesk/platform/sim/SimTextRecognizer.h"
#include "vesk/platform/sim/SimWindowCapture.h"

#include <QCoreApplication>
#include <QPainter>
#include <QThread>

#include <benchmark/benchmark.h>

using namespace vesk;

namespace {

void BM_AlertReading(benchmark::State& state)
{
    const test::PaintedAlert alert;
    TesseractTextRecognizer recognizer;
    CallAlertText::warmUp(recognizer);
    for (auto _ : state) {
        const auto lines = CallAlertText::recognizeLines(recognizer, alert.picture, TextRecognizer::Level::accurate);
        auto caller = CallAlertText::parseCaller(lines);
        const auto buttons = CallAlertText::findButtons(alert.picture);
        benchmark::DoNotOptimize(caller);
        benchmark::DoNotOptimize(buttons);
        if (!caller || caller->name != QLatin1String("Anna Lopez") || !buttons.green || !buttons.red)
            state.SkipWithError("the painted alert was misread");
    }
}
BENCHMARK(BM_AlertReading)->Name("call alert read through Tesseract (520 x 140 px)")->Unit(benchmark::kMillisecond);

void BM_FindButtons(benchmark::State& state)
{
    QImage picture(400, 200, QImage::Format_ARGB32);
    picture.fill(QColor(236, 236, 236));
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(52, 199, 89));
    p.drawEllipse(QRect(280, 40, 44, 44));
    p.setBrush(QColor(255, 59, 48));
    p.drawEllipse(QRect(340, 40, 44, 44));
    p.end();
    for (auto _ : state)
        benchmark::DoNotOptimize(CallAlertText::findButtons(picture));
}
BENCHMARK(BM_FindButtons)->Name("findButtons (400 x 200 px)")->Unit(benchmark::kMicrosecond);

// What every look at an unreadable alert pays once its reading is cached.
void BM_CachedRead(benchmark::State& state)
{
    SimAccessibility ax;
    SimSystemInfo system;
    SimWindowCapture capture;
    auto recognizer = std::make_shared<SimTextRecognizer>();
    recognizer->script({{QStringLiteral("Anna Lopez"), QRect(20, 20, 200, 40)}});
    const AXElement app = ax.addApplication(77, QString::fromLatin1(NotificationCenter::bundleID));
    const AXElement alert = ax.addElement(ax.addElement(app));
    ax.setValue(alert, QStringLiteral("AXPosition"), QPointF(100, 50));
    ax.setValue(alert, QStringLiteral("AXSize"), QSizeF(260, 70));
    QImage window(800, 400, QImage::Format_ARGB32);
    window.fill(QColor(236, 236, 236));
    QPainter(&window).fillRect(QRect(300, 60, 20, 20), QColor(52, 199, 89));
    capture.setWindows({CapturableWindow{1, QString::fromLatin1(NotificationCenter::bundleID), QRectF(0, 0, 800, 400)}});
    capture.setPicture(1, WindowPicture{window, 1});
    CallAlertText text(ax, system, recognizer, &capture);
    const QString key = QStringLiteral("Incoming Call");
    text.read(alert, key);
    for (int i = 0; i < 30000 && text.reading(key); ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    if (!text.read(alert, key)) {
        state.SkipWithError("the reading did not finish");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(text.read(alert, key));
}
BENCHMARK(BM_CachedRead)->Name("call alert read from the cache (per look)")->Unit(benchmark::kMicrosecond);

} // namespace

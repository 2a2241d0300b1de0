/*
 * Works out who is calling, and where the buttons are, from a picture of the alert. A look through
 * read answers from m_cache or queues a capture on the main thread; the picture then goes to
 * m_recognition, and finishReading turns the lines into a caller, adds the button points and fills
 * the cache. m_inFlight, m_tries and m_cache use the same key, which limits the work per alert.
 * endButtonPoint needs only the colour search and bypasses all three.
 */
#include "vesk/calls/CallAlertText.h"

#include "vesk/calls/CallTrace.h"
#include "vesk/notifications/AccessibilityHelpers.h"
#include "vesk/notifications/NotificationPictures.h"
#include "vesk/platform/SystemInfo.h"

#include <QElapsedTimer>
#include <QPointer>

#include <algorithm>
#include <array>
#include <limits>

namespace vesk {

namespace {

const std::array<QLatin1StringView, 17> controlWords = {
    QLatin1StringView("answer"), QLatin1StringView("accept"), QLatin1StringView("decline"),
    QLatin1StringView("remind me"), QLatin1StringView("message"), QLatin1StringView("incoming"),
    QLatin1StringView("calling"), QLatin1StringView("call"), QLatin1StringView("facetime"),
    QLatin1StringView("phone"), QLatin1StringView("iphone"), QLatin1StringView("audio"),
    QLatin1StringView("video"), QLatin1StringView("end"), QLatin1StringView("mute"),
    QLatin1StringView("now"), QLatin1StringView("ago"),
};

// Compared with the whole line in lower case. Such a line can't be the name but may still become
// the detail, except "iphone", which controlWords rejects as well.
const std::array<QLatin1StringView, 8> numberLabels = {
    QLatin1StringView("mobile"), QLatin1StringView("home"), QLatin1StringView("work"),
    QLatin1StringView("main"), QLatin1StringView("iphone"), QLatin1StringView("other"),
    QLatin1StringView("unknown"), QLatin1StringView("maybe"),
};

QString trimSpacesAndTabs(const QString& text)
{
    qsizetype from = 0, to = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (from < to && blank(text[from]))
        ++from;
    while (to > from && blank(text[to - 1]))
        --to;
    return text.mid(from, to - from);
}

// Rejects a line that is a control word, or that starts or ends with one set off by a space: "Call
// Anna" fails, "Callum" passes. The rest needs three letters or digits, so "Al" is too short and
// "Bo Li" is enough.
bool passesWordTest(const QString& text)
{
    const QString lower = text.toLower();
    for (QLatin1StringView w : controlWords) {
        if (lower == w || lower.startsWith(w + QLatin1Char(' ')) || lower.endsWith(QLatin1Char(' ') + w)
            || (lower.size() <= 3 && lower.contains(w)))
            return false;
    }
    int letters = 0;
    for (QChar c : text)
        if (c.isLetterOrNumber())
            ++letters;
    return letters >= 3;
}

bool isNumberLabel(const QString& text)
{
    const QString lower = text.toLower();
    return std::any_of(numberLabels.begin(), numberLabels.end(), [&](QLatin1StringView w) { return lower == w; });
}

using Line = CallAlertText::Line;
using Caller = CallAlertText::Caller;

// Flood-fills each connected area of passing pixels over the four direct neighbours and answers
// the mean position of the largest, rounded down. Of equal areas the one met first from the top
// stays. The picture needs four bytes per pixel and a pixel count that fits an int, because the
// indexes are ints.
template <typename Test>
std::optional<QPoint> largestArea(const QImage& rgba, Test passes)
{
    const int w = rgba.width(), h = rgba.height();
    const qsizetype pixels = qsizetype(w) * h;
    // One byte per pixel: 1 while it passes and is not yet part of an area.
    std::vector<uchar> open(size_t(pixels), 0);
    for (int y = 0; y < h; ++y) {
        const uchar* p = rgba.constScanLine(y);
        uchar* row = open.data() + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x, p += 4)
            row[x] = passes(int(p[0]), int(p[1]), int(p[2])) ? 1 : 0;
    }
    std::vector<int> stack;
    qint64 bestCount = 0, bestX = 0, bestY = 0;
    for (int start = 0; start < pixels; ++start) {
        if (!open[size_t(start)])
            continue;
        qint64 count = 0, sumX = 0, sumY = 0;
        // Closed when pushed, not when popped, so a pixel enters the stack once and is counted
        // once.
        open[size_t(start)] = 0;
        stack.push_back(start);
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            const int x = i % w, y = i / w;
            ++count;
            sumX += x;
            sumY += y;
            auto visit = [&](int n) {
                if (open[size_t(n)]) {
                    open[size_t(n)] = 0;
                    stack.push_back(n);
                }
            };
            if (x > 0)
                visit(i - 1);
            if (x + 1 < w)
                visit(i + 1);
            if (y > 0)
                visit(i - w);
            if (y + 1 < h)
                visit(i + w);
        }
        if (count > bestCount) {
            bestCount = count;
            bestX = sumX;
            bestY = sumY;
        }
    }
    // Smaller areas don't count as a button. The two rules meet at 24000 pixels, where 24000 / 400
    // is 60; a 360 by 100 picture needs 90.
    const qint64 least = pixels < 24000 ? 60 : pixels / 400;
    if (bestCount == 0 || bestCount < least)
        return std::nullopt;
    return QPoint(int(bestX / bestCount), int(bestY / bestCount));
}

} // namespace

std::vector<CallAlertText::Line> CallAlertText::recognizeLines(TextRecognizer& recognizer, const QImage& picture, TextRecognizer::Level level)
{
    std::vector<Line> lines;
    const double height = picture.height();
    if (height <= 0)
        return lines;
    for (const TextRecognizer::Line& found : recognizer.recognize(picture, level)) {
        const QString text = trimSpacesAndTabs(found.text);
        if (text.isEmpty())
            continue;
        lines.push_back(Line{text, found.box.height() / height, found.box.top() / height});
    }
    // parseCaller takes the first fitting line below the name as the detail, so it relies on this
    // order.
    std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.top < b.top; });
    return lines;
}

// The tallest line that passes both tests is the name, the upper one if two are equal. From
// "Incoming call", "Anna Berg" and "mobile", top down, the first is rejected, the second is the
// name and the third the detail. The button points stay empty for finishReading.
std::optional<CallAlertText::Caller> CallAlertText::parseCaller(const std::vector<Line>& lines)
{
    const Line* name = nullptr;
    for (const Line& line : lines) {
        if (!passesWordTest(line.text) || isNumberLabel(line.text))
            continue;
        if (!name || line.height > name->height)
            name = &line;
    }
    if (!name)
        return std::nullopt;
    Caller caller{name->text, std::nullopt, std::nullopt, std::nullopt};
    for (const Line& line : lines) {
        if (line.top > name->top && passesWordTest(line.text) && line.text != name->text) {
            caller.detail = line.text;
            break;
        }
    }
    return caller;
}

CallAlertText::Buttons CallAlertText::findButtons(const QImage& picture)
{
    // Premultiplied like a bitmap context: the tests below read the stored components.
    const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    // largestArea indexes pixels with ints, hence the upper limit.
    if (rgba.isNull() || qint64(rgba.width()) * rgba.height() > std::numeric_limits<int>::max())
        return {};
    Buttons found;
    found.green = largestArea(rgba, [](int r, int g, int b) { return g > 120 && r + 60 < g && b + 60 < g; });
    // The margin of 90 keeps orange out: (230, 60, 50) passes, while (240, 160, 40) fails because
    // 160 + 90 exceeds 240.
    found.red = largestArea(rgba, [](int r, int g, int b) { return r > 150 && g + 90 < r && b + 90 < r; });
    return found;
}

double CallAlertText::warmUp(TextRecognizer& recognizer)
{
    QImage blank(64, 64, QImage::Format_Grayscale8);
    blank.fill(0);
    QElapsedTimer timer;
    timer.start();
    // The accurate level is the one read switches to once m_ready is set.
    recognizer.recognize(blank, TextRecognizer::Level::accurate);
    return double(timer.nsecsElapsed()) / 1e9;
}

namespace {

QStringList texts(const std::vector<Line>& lines)
{
    QStringList out;
    for (const Line& line : lines)
        out << line.text;
    return out;
}

// The scale is pixels per point, so pixel 300 at scale 2 is point 150.
std::optional<QPointF> toPoints(const std::optional<QPoint>& pixel, double scale)
{
    if (!pixel || scale <= 0)
        return std::nullopt;
    return QPointF(pixel->x() / scale, pixel->y() / scale);
}

} // namespace

CallAlertText::CallAlertText(Accessibility& ax, const SystemInfo& system, std::shared_ptr<TextRecognizer> recognizer,
                             const WindowCapture* capture)
    : m_ax(ax), m_system(system), m_capture(capture), m_recognizer(std::move(recognizer))
{
}

// A reading under way (seconds of work) is left to end on its own and answers nothing.
CallAlertText::~CallAlertText() = default;

std::optional<QRectF> CallAlertText::readableFrame(const AXElement& element) const
{
    const auto frame = axFrame(m_ax, element);
    // Frames exactly at a limit are refused too. The width limit also keeps zero out of the
    // scale's division.
    if (!frame || frame->width() <= 40 || frame->height() <= 20 || frame->height() >= 320)
        return std::nullopt;
    return frame;
}

std::optional<CallAlertText::Caller> CallAlertText::read(const AXElement& alert, const QString& key)
{
    // Called on every look at an unreadable alert: everything before the capture is cheap.
    if (const auto cached = m_cache.constFind(key); cached != m_cache.constEnd())
        return *cached;
    if (m_inFlight.contains(key) || m_tries.value(key) >= maxTries || !m_recognizer || !m_capture || !m_system.screenCaptureAllowed())
        return std::nullopt;
    const auto frame = readableFrame(alert);
    if (!frame)
        return std::nullopt;
    // Marked and counted before the step is queued, so another look in the meantime can't start a
    // second reading, and a failed capture uses up a try too.
    m_inFlight.insert(key);
    ++m_tries[key];
    // Queued so that read returns before the capture is made. With m_mainThread as the context,
    // steps still waiting are dropped when this object is destroyed.
    QMetaObject::invokeMethod(&m_mainThread, [this, key, frame = *frame] {
        const auto picture = NotificationPictures::captureNotificationCenterRect(m_system, *m_capture, frame);
        if (!picture || picture->isNull()) {
            Trace::callAlertCaptureFailed();
            m_inFlight.remove(key);
            return;
        }
        const double scale = picture->width() / frame.width();
        const TextRecognizer::Level level = m_ready ? TextRecognizer::Level::accurate : TextRecognizer::Level::fast;
        // Filled on the recognition thread, read afterwards in finishReading. The recognition step
        // holds copies and the shared recognizer but not this, so it can outlast the object.
        auto lines = std::make_shared<std::vector<Line>>();
        m_recognition.run([lines, picture = *picture, level, recognizer = m_recognizer] { *lines = recognizeLines(*recognizer, picture, level); },
                          [this, key, picture = *picture, scale, lines] { finishReading(key, picture, scale, *lines); });
    }, Qt::QueuedConnection);
    return std::nullopt;
}

// The in-flight mark goes first, on both outcomes, or read would refuse the key from then on. A
// caller is cached even when a button wasn't found, and that button isn't looked for again until
// forgetReadings.
void CallAlertText::finishReading(const QString& key, const QImage& picture, double scale, const std::vector<Line>& lines)
{
    m_inFlight.remove(key);
    std::optional<Caller> caller = parseCaller(lines);
    if (!caller) {
        // Nothing cached: a later look may try again, within the key's limit.
        Trace::callNoCallerInAlert(texts(lines));
        return;
    }
    const Buttons buttons = findButtons(picture);
    caller->accept = toPoints(buttons.green, scale);
    caller->decline = toPoints(buttons.red, scale);
    Trace::callAlertButtons(caller->accept.has_value(), caller->decline.has_value());
    m_cache.insert(key, *caller);
    Trace::callCallerRead(texts(lines));
}

// Captures at once on the calling thread, without a cache or a limit on tries. A missing
// permission, an unsuitable frame or no red area all give an empty point. done is called
// unchecked, so it must hold a function.
void CallAlertText::endButtonPoint(const AXElement& element, std::function<void(std::optional<QPointF>)> done)
{
    std::optional<QPointF> point;
    if (m_capture && m_system.screenCaptureAllowed())
        if (const auto frame = readableFrame(element))
            if (const auto picture = NotificationPictures::captureNotificationCenterRect(m_system, *m_capture, *frame))
                point = toPoints(findButtons(*picture).red, picture->width() / frame->width());
    QMetaObject::invokeMethod(&m_mainThread, [point, done = std::move(done)] { done(point); }, Qt::QueuedConnection);
}

// m_inFlight is left alone, so a key whose reading still runs doesn't get a second one.
void CallAlertText::forgetReadings()
{
    m_cache.clear();
    m_tries.clear();
}

void CallAlertText::warmUpInBackground(std::function<void(double)> done)
{
    if (!m_recognizer)
        return;
    auto seconds = std::make_shared<double>(0);
    m_recognition.run([seconds, recognizer = m_recognizer] { *seconds = warmUp(*recognizer); },
                      [this, seconds, done = std::move(done)] {
                          // Readings started before this keep the fast level they were given.
                          // Without a recognizer this step and done are never reached.
                          m_ready = true;
                          if (done)
                              done(*seconds);
                      });
}

} // namespace vesk

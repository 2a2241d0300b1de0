#pragma once

#include "vesk/core/BackgroundReads.h"
#include "vesk/platform/Accessibility.h"
#include "vesk/platform/TextRecognizer.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vesk {

class SystemInfo;
class WindowCapture;

// Reading a call alert from its picture, for alerts whose controls cannot be read: the caller's
// name and detail from the recognised lines, the answer and decline buttons by their colour.
// One instance for the run, owned by the composition root; its readings live on the main thread,
// the recognition runs on its own thread (one engine per thread, warmed there too).
class CallAlertText final {
public:

// A recognised line; `height` and `top` are fractions of the picture's height.
struct Line {
    QString text;
    double height = 0;
    double top = 0;
};

struct Caller {
    QString name;
    std::optional<QString> detail;
    std::optional<QPointF> accept; // offsets from the alert's top-left corner
    std::optional<QPointF> decline;
    bool operator==(const Caller&) const = default;
};

// Centres, in pixels from the top-left corner, of the largest green and red areas.
struct Buttons {
    std::optional<QPoint> green;
    std::optional<QPoint> red;
};

// The picture's lines from the top down, trimmed, empty ones dropped.
static std::vector<Line> recognizeLines(TextRecognizer& recognizer, const QImage& picture, TextRecognizer::Level level);
static std::optional<Caller> parseCaller(const std::vector<Line>& lines);
static Buttons findButtons(const QImage& picture);
// One accurate reading of a blank picture, so the engine is loaded before a call needs it; off the
// main thread. Answers the seconds it took.
static double warmUp(TextRecognizer& recognizer);

// Without a window capture (none set yet) or a recognizer, nothing is read.
CallAlertText(Accessibility& ax, const SystemInfo& system, std::shared_ptr<TextRecognizer> recognizer,
              const WindowCapture* capture = nullptr);
~CallAlertText();
CallAlertText(const CallAlertText&) = delete;
CallAlertText& operator=(const CallAlertText&) = delete;

// The cached reading of the alert under `key`, or nothing yet. Returns at once: a reading that
// may be due starts in the background, and a later look finds its result. One reading per key at
// a time, at most `maxTries` per key.
std::optional<Caller> read(const AXElement& alert, const QString& key);
// Where the red End control is in the element's picture, from its top-left corner in points;
// answered once, on the main thread, on a later turn of the event loop.
void endButtonPoint(const AXElement& element, std::function<void(std::optional<QPointF>)> done);
// A new call watch: finished readings and counts are forgotten; readings in flight go on and
// fill the cache for their key when they finish.
void forgetReadings();
// Where the alerts' pictures come from (the notification server's banner window).
void setWindowCapture(const WindowCapture* capture) { m_capture = capture; }
// Runs the warm-up on the recognition thread; `done` gets its seconds on the main thread, after
// which readings use the accurate level.
void warmUpInBackground(std::function<void(double seconds)> done);
bool ready() const { return m_ready; }
bool reading(const QString& key) const { return m_inFlight.contains(key); }
int tries(const QString& key) const { return m_tries.value(key); }

static constexpr int maxTries = 8;

private:
// The alert's frame when it is worth a picture: wider than 40, taller than 20, lower than 320 points.
std::optional<QRectF> readableFrame(const AXElement& element) const;
void finishReading(const QString& key, const QImage& picture, double scale, const std::vector<Line>& lines);

Accessibility& m_ax;
const SystemInfo& m_system;
const WindowCapture* m_capture;
std::shared_ptr<TextRecognizer> m_recognizer;
QHash<QString, Caller> m_cache;
QSet<QString> m_inFlight;
QHash<QString, int> m_tries;
bool m_ready = false;
// Steps that wait for the next turn of the main loop run through this object.
QObject m_mainThread;
BackgroundReads m_recognition{"vesk.text-recognition"};
};

} // namespace vesk

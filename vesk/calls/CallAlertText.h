#pragma once

#include "vesk/platform/TextRecognizer.h"

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QString>

#include <optional>
#include <vector>

namespace vesk {

// Reading a call alert from its picture, for alerts whose controls cannot be read: the caller's
// name and detail from the recognised lines, the answer and decline buttons by their colour.
namespace CallAlertText {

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
std::vector<Line> recognizeLines(TextRecognizer& recognizer, const QImage& picture, TextRecognizer::Level level);
std::optional<Caller> parseCaller(const std::vector<Line>& lines);
Buttons findButtons(const QImage& picture);
// One accurate reading of a blank picture, so the engine is loaded before a call needs it; off the
// main thread. Answers the seconds it took.
double warmUp(TextRecognizer& recognizer);

} // namespace CallAlertText

} // namespace vesk

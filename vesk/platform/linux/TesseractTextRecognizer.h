#pragma once

#include "vesk/platform/TextRecognizer.h"

namespace vesk {

// Tesseract's LSTM engine with its English model ("eng"). An engine is not shared between threads,
// so each thread that reads keeps its own, made on its first reading. Fast reads the picture as it
// is; accurate reads it scaled up twice, which helps the small type of alerts at the cost of
// about four times the work.
class TesseractTextRecognizer final : public TextRecognizer {
public:
    QList<Line> recognize(const QImage& picture, Level level) override;
};

} // namespace vesk

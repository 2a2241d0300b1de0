#pragma once

#include "vesk/platform/TextRecognizer.h"

#include <QString>

namespace vesk {

// Tesseract's LSTM engine with its English model ("eng"). An engine is not shared between threads,
// so each thread that reads keeps its own, made on its first reading. Fast reads the picture as it
// is; accurate reads it scaled up twice, which helps the small type of alerts at the cost of
// about four times the work.
class TesseractTextRecognizer final : public TextRecognizer {
public:
    // offlineCurl: the path of libvesk-offlinecurl.so, loaded in place of libcurl (see
    // tools/offlinecurl); empty or missing, Tesseract loads its own libcurl.
    explicit TesseractTextRecognizer(QString offlineCurl = {});

    QList<Line> recognize(const QImage& picture, Level level) override;

private:
    const QString offlineCurl_;
};

} // namespace vesk

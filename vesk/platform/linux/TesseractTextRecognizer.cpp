#include "vesk/platform/linux/TesseractTextRecognizer.h"

#include <tesseract/baseapi.h>

#include <memory>

#ifdef _OPENMP
#include <omp.h>
#endif

namespace vesk {

namespace {

struct TextFree {
    void operator()(char* text) const { delete[] text; }
};

// Null when the model cannot be loaded; then every reading answers nothing.
tesseract::TessBaseAPI* engineOfThisThread()
{
    thread_local std::unique_ptr<tesseract::TessBaseAPI> engine;
    thread_local bool tried = false;
    if (!tried) {
        tried = true;
#ifdef _OPENMP
        // The engine's OpenMP teams spin on every core while they wait: on a busy desktop one
        // alert then takes seconds of CPU instead of tens of milliseconds. One thread reads.
        omp_set_max_active_levels(0);
#endif
        auto made = std::make_unique<tesseract::TessBaseAPI>();
        if (made->Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY) == 0) {
            // Alerts scatter short lines over a coloured banner: no page layout to follow.
            made->SetPageSegMode(tesseract::PSM_SPARSE_TEXT);
            made->SetVariable("debug_file", "/dev/null");
            engine = std::move(made);
        }
    }
    return engine.get();
}

} // namespace

QList<TextRecognizer::Line> TesseractTextRecognizer::recognize(const QImage& picture, Level level)
{
    QList<Line> lines;
    tesseract::TessBaseAPI* api = engineOfThisThread();
    if (!api || picture.isNull())
        return lines;
    const int scale = level == Level::accurate ? 2 : 1;
    QImage image = picture.convertToFormat(QImage::Format_RGB888);
    if (scale != 1)
        image = image.scaled(image.size() * scale, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    api->SetImage(image.constBits(), image.width(), image.height(), 3, int(image.bytesPerLine()));
    api->SetSourceResolution(96 * scale);
    if (api->Recognize(nullptr) != 0) {
        api->Clear();
        return lines;
    }
    std::unique_ptr<tesseract::ResultIterator> it(api->GetIterator());
    if (it) {
        do {
            std::unique_ptr<char[], TextFree> text(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
            int left = 0, top = 0, right = 0, bottom = 0;
            if (!text || !it->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom))
                continue;
            QString line = QString::fromUtf8(text.get());
            while (line.endsWith(QLatin1Char('\n')))
                line.chop(1);
            lines << Line{line, QRect(QPoint(left / scale, top / scale), QPoint((right - 1) / scale, (bottom - 1) / scale))};
        } while (it->Next(tesseract::RIL_TEXTLINE));
    }
    api->Clear();
    return lines;
}

} // namespace vesk

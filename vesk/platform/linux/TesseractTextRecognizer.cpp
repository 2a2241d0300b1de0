#include "vesk/platform/linux/TesseractTextRecognizer.h"

#include <tesseract/capi.h>

#include <dlfcn.h>
#include <malloc.h>

#include <memory>
#include <mutex>

#ifdef _OPENMP
#include <omp.h>
#endif

namespace vesk {

namespace {

// The library and its dependencies (Leptonica and its image codecs, libcurl, libarchive) are
// loaded on the first reading, which the warm-up does well after launch: linked in, they would
// add to every start and keep several megabytes resident that no reading has asked for yet.
struct Tesseract {
#define VESK_TESS_FN(name) decltype(&::name) name = nullptr;
    VESK_TESS_FN(TessBaseAPICreate)
    VESK_TESS_FN(TessBaseAPIDelete)
    VESK_TESS_FN(TessBaseAPIInit4)
    VESK_TESS_FN(TessBaseAPISetPageSegMode)
    VESK_TESS_FN(TessBaseAPISetVariable)
    VESK_TESS_FN(TessBaseAPISetImage)
    VESK_TESS_FN(TessBaseAPISetSourceResolution)
    VESK_TESS_FN(TessBaseAPIRecognize)
    VESK_TESS_FN(TessBaseAPIGetIterator)
    VESK_TESS_FN(TessBaseAPIClear)
    VESK_TESS_FN(TessResultIteratorGetUTF8Text)
    VESK_TESS_FN(TessResultIteratorGetPageIteratorConst)
    VESK_TESS_FN(TessResultIteratorNext)
    VESK_TESS_FN(TessResultIteratorDelete)
    VESK_TESS_FN(TessPageIteratorBoundingBox)
    VESK_TESS_FN(TessDeleteText)
#undef VESK_TESS_FN

    // Null when the library or one of its functions is missing; then every reading answers nothing.
    static const Tesseract* get()
    {
        static const std::unique_ptr<Tesseract> loaded = [] {
            void* lib = ::dlopen("libtesseract.so.5", RTLD_LAZY | RTLD_LOCAL);
            if (!lib)
                return std::unique_ptr<Tesseract>();
            auto t = std::make_unique<Tesseract>();
            bool complete = true;
            auto bind = [&](auto& fn, const char* name) {
                fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(::dlsym(lib, name));
                complete = complete && fn;
            };
#define VESK_TESS_BIND(name) bind(t->name, #name);
            VESK_TESS_BIND(TessBaseAPICreate)
            VESK_TESS_BIND(TessBaseAPIDelete)
            VESK_TESS_BIND(TessBaseAPIInit4)
            VESK_TESS_BIND(TessBaseAPISetPageSegMode)
            VESK_TESS_BIND(TessBaseAPISetVariable)
            VESK_TESS_BIND(TessBaseAPISetImage)
            VESK_TESS_BIND(TessBaseAPISetSourceResolution)
            VESK_TESS_BIND(TessBaseAPIRecognize)
            VESK_TESS_BIND(TessBaseAPIGetIterator)
            VESK_TESS_BIND(TessBaseAPIClear)
            VESK_TESS_BIND(TessResultIteratorGetUTF8Text)
            VESK_TESS_BIND(TessResultIteratorGetPageIteratorConst)
            VESK_TESS_BIND(TessResultIteratorNext)
            VESK_TESS_BIND(TessResultIteratorDelete)
            VESK_TESS_BIND(TessPageIteratorBoundingBox)
            VESK_TESS_BIND(TessDeleteText)
#undef VESK_TESS_BIND
            // Never unloaded: engines made from it live in threads until they end.
            return complete ? std::move(t) : std::unique_ptr<Tesseract>();
        }();
        return loaded.get();
    }
};

// An engine owned by the thread that made it.
struct Engine {
    const Tesseract* lib = nullptr;
    TessBaseAPI* api = nullptr;
    ~Engine()
    {
        if (api)
            lib->TessBaseAPIDelete(api);
    }
};

// Null when the model cannot be loaded; then every reading answers nothing.
const Engine* engineOfThisThread()
{
    thread_local Engine engine;
    thread_local bool tried = false;
    if (!tried) {
        tried = true;
        const Tesseract* lib = Tesseract::get();
        if (!lib)
            return nullptr;
#ifdef _OPENMP
        // The engine's OpenMP teams spin on every core while they wait: on a busy desktop one
        // alert then takes seconds of CPU instead of tens of milliseconds. One thread reads.
        omp_set_max_active_levels(0);
#endif
        TessBaseAPI* api = lib->TessBaseAPICreate();
        // Without the language given to the line recognizer it reads without its word lists: they
        // bias readings towards dictionary words, which callers' names are not, and would stay
        // resident (about 4 MB) for the whole run.
        const char* names[] = {"lstm_use_matrix"};
        const char* values[] = {"0"};
        if (api && lib->TessBaseAPIInit4(api, nullptr, "eng", tesseract::OEM_LSTM_ONLY, nullptr, 0, const_cast<char**>(names),
                                         const_cast<char**>(values), std::size(names), 0) == 0) {
            // Alerts scatter short lines over a coloured banner: no page layout to follow.
            lib->TessBaseAPISetPageSegMode(api, tesseract::PSM_SPARSE_TEXT);
            lib->TessBaseAPISetVariable(api, "debug_file", "/dev/null");
            engine.lib = lib;
            engine.api = api;
        } else if (api) {
            lib->TessBaseAPIDelete(api);
        }
    }
    return engine.api ? &engine : nullptr;
}

} // namespace

QList<TextRecognizer::Line> TesseractTextRecognizer::recognize(const QImage& picture, Level level)
{
    QList<Line> lines;
    const Engine* engine = engineOfThisThread();
    if (!engine || picture.isNull())
        return lines;
    const Tesseract& t = *engine->lib;
    TessBaseAPI* api = engine->api;
    const int scale = level == Level::accurate ? 2 : 1;
    QImage image = picture.convertToFormat(QImage::Format_RGB888);
    if (scale != 1)
        image = image.scaled(image.size() * scale, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    t.TessBaseAPISetImage(api, image.constBits(), image.width(), image.height(), 3, int(image.bytesPerLine()));
    t.TessBaseAPISetSourceResolution(api, 96 * scale);
    if (t.TessBaseAPIRecognize(api, nullptr) != 0) {
        t.TessBaseAPIClear(api);
        return lines;
    }
    if (TessResultIterator* it = t.TessBaseAPIGetIterator(api)) {
        do {
            char* text = t.TessResultIteratorGetUTF8Text(it, tesseract::RIL_TEXTLINE);
            int left = 0, top = 0, right = 0, bottom = 0;
            const bool boxed = t.TessPageIteratorBoundingBox(t.TessResultIteratorGetPageIteratorConst(it), tesseract::RIL_TEXTLINE, &left,
                                                              &top, &right, &bottom);
            if (text && boxed) {
                QString line = QString::fromUtf8(text);
                while (line.endsWith(QLatin1Char('\n')))
                    line.chop(1);
                lines << Line{line, QRect(QPoint(left / scale, top / scale), QPoint((right - 1) / scale, (bottom - 1) / scale))};
            }
            if (text)
                t.TessDeleteText(text);
        } while (t.TessResultIteratorNext(it, tesseract::RIL_TEXTLINE));
        t.TessResultIteratorDelete(it);
    }
    t.TessBaseAPIClear(api);
    // A reading (the first above all, which loads the model) frees megabytes of scratch in this
    // thread's heap; handed back now, it does not stay resident for the rest of the run.
    ::malloc_trim(0);
    return lines;
}

} // namespace vesk

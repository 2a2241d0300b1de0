#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

namespace vesk {

// Reads the lines of text in a picture. Callable from any thread; a reading may take a second or
// more, so the main thread never waits for one.
class TextRecognizer {
public:
    enum class Level {
        fast,     // the picture as it is
        accurate, // slower: worth it once the engine is warm
    };
    struct Line {
        QString text;
        QRect box; // in the picture's pixels, from its top-left corner
    };

    virtual ~TextRecognizer() = default;
    // In reading order; nothing when the picture holds no text or cannot be read.
    virtual QList<Line> recognize(const QImage& picture, Level level) = 0;
};

} // namespace vesk

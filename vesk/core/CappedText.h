#pragma once

#include <QString>

namespace vesk {

// Texts that players report about what they play (titles, artists, albums, identifiers) are cut at
// this many UTF-16 units: far beyond any real title, and small enough that measuring, drawing and
// storing one costs nothing.
inline constexpr qsizetype maxMetadataTextLength = 1024;

// The first `maxLength` UTF-16 units of `text`, never ending in half a surrogate pair.
inline QString cappedText(const QString& text, qsizetype maxLength = maxMetadataTextLength)
{
    if (text.size() <= maxLength)
        return text;
    qsizetype cut = maxLength;
    if (cut > 0 && text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut);
}

} // namespace vesk

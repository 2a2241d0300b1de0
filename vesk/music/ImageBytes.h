#pragma once

#include <QByteArray>

namespace vesk {

// Whether downloaded bytes are a picture we can decode within the artwork allocation limit.
bool decodesAsImage(const QByteArray& bytes);

} // namespace vesk

#pragma once

#include <QString>
#include <QtGlobal>

namespace vesk {

// A file size for people, in decimal units: "Zero KB", "1 byte", "999 bytes", "12 KB", "1.5 MB",
// "2.25 GB". Kilobytes are whole, megabytes carry one decimal and larger units two, without
// trailing zeros. Negative sizes read as zero.
QString byteCountText(qint64 bytes);

} // namespace vesk

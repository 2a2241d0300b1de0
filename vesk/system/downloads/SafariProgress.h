#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vesk {

// The progress a ".download" bundle records in its "Info.plist".
struct SafariProgress {
    qint64 received = 0;                  // 0 when missing or not a usable number
    std::optional<qint64> expected;       // absent unless a usable number above 0

    bool operator==(const SafariProgress&) const = default;
};

// Reads the bundle's XML "Info.plist"; none when it is missing, binary, larger than 1 MiB, not a
// regular file (a link is not followed) or not a dictionary. Sizes that are negative, not whole
// numbers or beyond 64 bits count as missing.
std::optional<SafariProgress> readSafariProgress(const QString& bundlePath);
// The same rules applied to the plist's bytes.
std::optional<SafariProgress> parseSafariProgress(const QByteArray& plist);

} // namespace vesk

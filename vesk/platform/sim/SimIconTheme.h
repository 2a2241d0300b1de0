#pragma once

#include "vesk/platform/IconTheme.h"

#include <QHash>
#include <QStringList>

namespace vesk {

// A theme held in memory: the icons of `icons` by name (a name ending in "-symbolic" is a glyph),
// looked up as the desktop's theme looks them up. Records every name it was asked for.
class SimIconTheme final : public IconTheme {
public:
    QHash<QString, QImage> icons;
    mutable QStringList asked;

    std::optional<Found> find(const QString& name, int pixelSize) const override
    {
        asked << name;
        if (!isPlainName(name) || pixelSize <= 0)
            return std::nullopt;
        const QString symbolic = name + QStringLiteral("-symbolic");
        for (const QString& n : {name, symbolic})
            if (const auto it = icons.constFind(n); it != icons.cend())
                return Found{it->scaled(pixelSize, pixelSize, Qt::KeepAspectRatio, Qt::SmoothTransformation),
                             n.endsWith(QLatin1String("-symbolic"))};
        return std::nullopt;
    }
};

} // namespace vesk

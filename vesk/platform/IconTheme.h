#pragma once

#include <QColor>
#include <QImage>
#include <QString>

#include <optional>

namespace vesk {

// The desktop's icon theme: pictures for freedesktop icon names ("dialog-information", the Icon=
// of an application's desktop entry, a notification's app_icon). Main thread only.
class IconTheme {
public:
    virtual ~IconTheme() = default;

    // An icon found for a name, `pixelSize` square.
    struct Found {
        QImage image;
        // A one-colour glyph (a "-symbolic" icon): only its shape counts, it is drawn in the colour
        // of the text around it.
        bool symbolic = false;
    };
    // The icon named `name`, else (as GTK does) its "-symbolic" form; nothing where the desktop's
    // theme and its fallbacks hold neither, or for anything that is not a plain icon name.
    virtual std::optional<Found> find(const QString& name, int pixelSize) const = 0;

    // The named icon, a symbolic one drawn in `color`; a null image where there is none.
    QImage icon(const QString& name, int pixelSize, const QColor& color) const;
    // The named icon as an application's icon: a symbolic one is drawn white on a plain rounded
    // tile, so it reads as an icon on any background; a null image where there is none.
    QImage applicationIcon(const QString& name, int pixelSize) const;

    // `glyph`'s shape filled with `color` (its alpha kept).
    static QImage recoloured(const QImage& glyph, const QColor& color);
    // `glyph` in white on the tile an application icon made from a symbolic icon stands on.
    static QImage onTile(const QImage& glyph, int pixelSize);
    // Whether `name` is a plain icon name: a file stem that cannot walk out of a theme's folders.
    static bool isPlainName(const QString& name);
};

} // namespace vesk

#pragma once

#include <QPixmap>
#include <QString>

namespace vesk {

// The picture that stands for a file: the icon theme's icon of the content type its name's
// extension denotes (or of generic data), else our own "doc" glyph in white. `size` in points.
QPixmap fileIcon(const QString& fileName, int size, double devicePixelRatio = 1);
// The same for a file that may exist: its type is read from the file itself (a folder is a folder,
// a PNG without extension an image), by name when it is missing.
QPixmap fileIconAt(const QString& path, int size, double devicePixelRatio = 1);

} // namespace vesk

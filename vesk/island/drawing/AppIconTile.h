#pragma once

#include <QImage>
#include <QRectF>

#include <optional>

class QPainter;

namespace vesk::AppIconTile {

// An application's icon stretched to `square`, or, where there is none, the generic one: a white
// bell on a rounded blue tile.
void paint(QPainter& painter, const QRectF& square, const std::optional<QImage>& icon);

} // namespace vesk::AppIconTile

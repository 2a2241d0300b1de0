#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

class QWidget;

// One rule for text that may not fit its place, whatever font the desktop gives (DejaVu Sans,
// Cantarell and Noto Sans run wider than the design's face): a line that must stay whole is set
// smaller down to a floor; a line that may be cut ends in "…" and offers the whole text as its
// tooltip.
namespace vesk::TextFit {

// Whether `text` fits one line `width` wide in `font`.
bool fits(const QFont& font, const QString& text, double width);

// `font`, or where `text` is wider than `width`, the same face made smaller, to no less than
// `floor` of its size (below that the text is left to its place's own cut).
QFont scaledToFit(const QFont& font, const QString& text, double width, double floor = 0.8);
// The same for a text drawn by other means, `advance` wide in `font`.
QFont scaledToFit(const QFont& font, double advance, double width, double floor = 0.8);

// `text` on one line `width` wide: whole, or cut at its end with "…".
QString elided(const QFont& font, const QString& text, double width);

// `text` elided to `width` for `widget`, whose tooltip becomes the whole text while it is cut
// (and is cleared once it fits).
QString elidedWithTooltip(QWidget& widget, const QFont& font, const QString& text, double width);

// `text` wrapped at word boundaries (and at its own line breaks) into lines `width` wide, at most
// `maxLines` of them: where more would follow, the last one shown ends in "…".
struct Lines {
    QStringList lines;
    bool cut = false;
};
Lines elidedLines(const QFont& font, const QString& text, double width, int maxLines);

// `text` as a tooltip: shown as written (markup in it is not read), wrapped to a readable width
// however long it is.
QString tooltipText(const QString& text);

} // namespace vesk::TextFit

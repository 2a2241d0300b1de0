#include "vesk/island/drawing/TextFit.h"

#include <QFontMetricsF>
#include <QTextDocument>
#include <QTextLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace vesk::TextFit {

bool fits(const QFont& font, const QString& text, double width)
{
    return QFontMetricsF(font).horizontalAdvance(text) <= width + 0.5;
}

QFont scaledToFit(const QFont& font, const QString& text, double width, double floor)
{
    return scaledToFit(font, QFontMetricsF(font).horizontalAdvance(text), width, floor);
}

QFont scaledToFit(const QFont& font, double advance, double width, double floor)
{
    if (advance <= width + 0.5 || advance <= 0)
        return font;
    const double scale = std::max(std::clamp(floor, 0.1, 1.0), std::max(0.0, width) / advance);
    QFont smaller = font;
    if (font.pixelSize() > 0)
        smaller.setPixelSize(std::max(1, int(std::floor(font.pixelSize() * scale))));
    else
        smaller.setPointSizeF(std::max(1.0, font.pointSizeF() * scale));
    return smaller;
}

QString elided(const QFont& font, const QString& text, double width)
{
    QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, std::max(0.0, width));
    // A cut that lands after a word ends in "word…", not "word …" (narrower, so it still fits).
    const QChar ellipsis(0x2026);
    if (shown != text && shown.endsWith(ellipsis)) {
        qsizetype end = shown.size() - 1;
        while (end > 0 && shown.at(end - 1).isSpace())
            --end;
        if (end > 0)
            shown = shown.left(end) + ellipsis;
    }
    return shown;
}

QString elidedWithTooltip(QWidget& widget, const QFont& font, const QString& text, double width)
{
    const QString shown = elided(font, text, width);
    const QString tip = shown == text ? QString() : text;
    if (widget.toolTip() != tip)
        widget.setToolTip(tip);
    return shown;
}

Lines elidedLines(const QFont& font, const QString& text, double width, int maxLines)
{
    Lines out;
    if (text.isEmpty() || maxLines <= 0)
        return out;
    width = std::max(1.0, width);
    QString laid = text;
    laid.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    laid.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(laid, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<std::pair<int, int>> spans;
    // One line past the last shown tells whether the text goes on; the rest is not laid out.
    for (QTextLine line = layout.createLine(); line.isValid() && spans.size() <= maxLines; line = layout.createLine()) {
        line.setLineWidth(width);
        spans.append({line.textStart(), line.textLength()});
    }
    layout.endLayout();
    const auto lineText = [&](int start, int length) {
        QString t = laid.mid(start, length);
        t.remove(QChar::LineSeparator);
        return t;
    };
    const int shown = std::min<int>(maxLines, int(spans.size()));
    for (int i = 0; i + 1 < shown; ++i)
        out.lines << lineText(spans[i].first, spans[i].second).trimmed();
    if (shown == 0)
        return out;
    if (spans.size() <= maxLines) {
        out.lines << lineText(spans[shown - 1].first, spans[shown - 1].second).trimmed();
        return out;
    }
    // The last line shown takes the rest of the text on one line, cut with "…" where it is too long.
    // No line holds more than this many characters, however narrow they are.
    constexpr qsizetype oneLineAtMost = 1024;
    QString rest = laid.mid(spans[shown - 1].first, oneLineAtMost);
    rest.replace(QChar::LineSeparator, u' ');
    rest = rest.simplified();
    out.lines << elided(font, rest, width);
    out.cut = out.lines.last() != rest;
    return out;
}

QString tooltipText(const QString& text)
{
    // Rich text, escaped: the tooltip wraps it to a readable width rather than one line as wide as
    // the screen, and shows a "<b>" in it as written.
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

} // namespace vesk::TextFit

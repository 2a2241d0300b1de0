/*
 * Paints the panel's buttons by hand in three styles and keeps what the painting needs: glyph
 * name, shortcut text, tint and hover flag. The setters and the enter and leave events store a
 * value and call update(), so paintEvent() later draws from the current fields. A glyph goes from
 * its symbol name through themeNames() to the first icon the theme has, which paintSymbol()
 * recolours. Clicks, focus and the enabled state are left to QAbstractButton. Sizes are fixed per
 * style, so no setter here has to touch the geometry.
 */
#include "vesk/app/MenuBarPanelButton.h"
#include "vesk/island/drawing/VeskGlass.h"

#include <QEnterEvent>
#include <QHash>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace vesk {

namespace {

// Icon-theme names standing in for each glyph, tried in order.
QStringList themeNames(const QString& symbol)
{
    // Built once, at the first call. A symbol without an entry gives an empty list, so
    // symbolIcon() finds nothing and no glyph is drawn.
    static const QHash<QString, QStringList> names{
        {QStringLiteral("hand.tap"), {QStringLiteral("help-contents-symbolic"), QStringLiteral("help-contents")}},
        {QStringLiteral("play.circle"),
         {QStringLiteral("media-playback-start-symbolic"), QStringLiteral("media-playback-start")}},
        {QStringLiteral("gearshape"),
         {QStringLiteral("emblem-system-symbolic"), QStringLiteral("preferences-system")}},
        {QStringLiteral("arrow.down.circle"),
         {QStringLiteral("software-update-available-symbolic"), QStringLiteral("system-software-update")}},
        {QStringLiteral("exclamationmark.bubble"),
         {QStringLiteral("dialog-warning-symbolic"), QStringLiteral("dialog-warning")}},
        {QStringLiteral("power"), {QStringLiteral("system-shutdown-symbolic"), QStringLiteral("application-exit")}},
        {QStringLiteral("record.circle"), {QStringLiteral("media-record-symbolic"), QStringLiteral("media-record")}},
        {QStringLiteral("stop.circle.fill"),
         {QStringLiteral("media-playback-stop-symbolic"), QStringLiteral("media-playback-stop")}},
        {QStringLiteral("rectangle.portrait.and.arrow.right"),
         {QStringLiteral("window-new-symbolic"), QStringLiteral("window-new")}},
    };
    return names.value(symbol);
}

QFont sizedFont(const QFont& base, int pixels, QFont::Weight weight)
{
    // Works on a copy, so the widget's own font keeps its size. Pixel sizes suit the fixed button
    // heights, whatever point size the base font has.
    QFont f = base;
    f.setPixelSize(pixels);
    f.setWeight(weight);
    return f;
}

void fillRounded(QPainter& p, const QRectF& rect, qreal radius, const QColor& colour)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    p.fillPath(path, colour);
}

// The alphas fade single parts of a row, while the opacity is set on the painter and scales
// everything drawn. With an opaque text colour, the glyph of a disabled row that isn't hovered
// ends up at 0.55 * 0.4 = 0.22.
constexpr qreal secondaryAlpha = 0.55;
constexpr qreal tertiaryAlpha = 0.3;
constexpr qreal disabledOpacity = 0.4;

} // namespace

// Tab reaches the button but a click does not focus it, so clicking brings up no focus ring. The
// accessible name is set from the first title only: a later setText() does not change it.
MenuBarPanelButton::MenuBarPanelButton(Style style, const QString& title, QWidget* parent)
    : QAbstractButton(parent), m_style(style)
{
    setText(title);
    setAccessibleName(title);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
}

void MenuBarPanelButton::setSymbol(const QString& symbol)
{
    m_symbol = symbol;
    update();
}

void MenuBarPanelButton::setShortcutText(const QString& text)
{
    m_shortcut = text;
    update();
}

// Only the action style reads the tint; nullopt takes it back to the text colour.
void MenuBarPanelButton::setTint(std::optional<QColor> tint)
{
    m_tint = tint;
    update();
}

// The heights equal presetHeight, actionHeight and rowHeight of MenuBarPanelLayout, and 294 is its
// row width, 310 - 2 * 8. Change them together.
QSize MenuBarPanelButton::sizeHint() const
{
    switch (m_style) {
    case Style::preset: return {60, 28};
    case Style::action: return {120, 30};
    case Style::row: return {294, 30};
    }
    return {};
}

void MenuBarPanelButton::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void MenuBarPanelButton::leaveEvent(QEvent* event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

QIcon MenuBarPanelButton::symbolIcon() const
{
    // The theme is asked anew at each call, so a changed icon theme shows at the next paint. The
    // order of the names decides which icon wins.
    for (const QString& name : themeNames(m_symbol)) {
        const QIcon icon = QIcon::fromTheme(name);
        if (!icon.isNull())
            return icon;
    }
    return {};
}

void MenuBarPanelButton::paintSymbol(QPainter& p, const QRect& box, const QColor& colour) const
{
    const QIcon icon = symbolIcon();
    if (icon.isNull())
        return;
    // The glyph is square and takes the shorter side: a row's 20 by 16 box gives 16. At a device
    // pixel ratio of 2 the pixmap asked for is 32 pixels wide, yet still covers 16 logical ones.
    const int side = qMin(box.width(), box.height());
    const qreal dpr = devicePixelRatioF();
    QImage glyph = icon.pixmap(QSize(side, side), dpr).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        // One colour, whatever the theme drew: the glyph keeps only its shape.
        QPainter tint(&glyph);
        // SourceIn keeps the alpha already in the image and replaces its colour, so the image
        // needs the alpha channel the conversion above ensures. The inner scope ends this painter
        // before the image is drawn.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(glyph.rect(), colour);
    }
    // Measured from the pixmap actually returned, since a theme may only have a smaller one.
    // QRect::center() rounds down, hence the + 1: a box from 8 to 27 has center 17, and its true
    // middle is 18.
    const QSizeF logical = QSizeF(glyph.size()) / glyph.devicePixelRatio();
    p.drawImage(QRectF(QPointF(box.center().x() + 1 - logical.width() / 2, box.center().y() + 1 - logical.height() / 2),
                       logical),
                glyph);
}

void MenuBarPanelButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        p.setOpacity(disabledOpacity);
    const QColor primary = palette().color(QPalette::WindowText);
    const QRectF area = QRectF(rect());

    switch (m_style) {
    case Style::preset: {
        fillRounded(p, area, 8, GlassDrawing::withAlpha(primary, 0.08));
        p.setFont(sizedFont(font(), 12, QFont::DemiBold));
        p.setPen(primary);
        p.drawText(rect(), Qt::AlignCenter, text());
        break;
    }
    case Style::action: {
        // A tint colours the background and the glyph; the title stays in the text colour.
        fillRounded(p, area, 8, m_tint ? GlassDrawing::withAlpha(*m_tint, 0.15) : GlassDrawing::withAlpha(primary, 0.08));
        const QFont titleFont = sizedFont(font(), 12, QFont::Medium);
        // The glyph and its gap only where the theme has the icon: a lone title stays centred.
        const bool hasGlyph = !symbolIcon().isNull();
        const int glyph = hasGlyph ? 14 : 0;
        const int spacing = hasGlyph ? 6 : 0;
        const int textWidth = QFontMetrics(titleFont).horizontalAdvance(text());
        const int total = glyph + spacing + textWidth;
        // Glyph, gap and title are centred as one block. At width 128 with a title 60 wide, total
        // is 80, left 24 and the title starts at 44. A title too long for the button gives left 0
        // and is elided at the right edge.
        const int left = std::max(0, (width() - total) / 2);
        if (hasGlyph)
            paintSymbol(p, QRect(left, (height() - glyph) / 2, glyph, glyph), m_tint.value_or(primary));
        p.setFont(titleFont);
        p.setPen(primary);
        const int textLeft = left + glyph + spacing;
        p.drawText(QRect(textLeft, 0, std::max(0, width() - textLeft), height()), Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetrics(titleFont).elidedText(text(), Qt::ElideRight, std::max(0, width() - textLeft)));
        break;
    }
    case Style::row: {
        if (m_hovering && isEnabled())
            fillRounded(p, area, 8, GlassDrawing::withAlpha(primary, 0.08));
        constexpr int margin = 8;
        constexpr int glyphWidth = 20;
        constexpr int spacing = 11;
        paintSymbol(p, QRect(margin, (height() - 16) / 2, glyphWidth, 16),
                    m_hovering ? primary : GlassDrawing::withAlpha(primary, secondaryAlpha));
        // The glyph column is kept even when no icon was drawn, so the titles of all rows line up
        // at 8 + 20 + 11 = 39.
        const int titleLeft = margin + glyphWidth + spacing;
        int right = width() - margin;
        if (!m_shortcut.isEmpty()) {
            const QFont shortcutFont = sizedFont(font(), 11, QFont::Normal);
            const int w = QFontMetrics(shortcutFont).horizontalAdvance(m_shortcut);
            p.setFont(shortcutFont);
            p.setPen(GlassDrawing::withAlpha(primary, tertiaryAlpha));
            p.drawText(QRect(right - w, 0, w, height()), Qt::AlignVCenter | Qt::AlignRight, m_shortcut);
            // The title must end before the shortcut: at width 294 with a shortcut 20 wide, right
            // goes from 286 to 255.
            right -= w + spacing;
        }
        p.setFont(sizedFont(font(), 13, QFont::Normal));
        p.setPen(primary);
        p.drawText(QRect(titleLeft, 0, qMax(0, right - titleLeft), height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        break;
    }
    }

    if (hasFocus()) {
        // Undoes the disabled opacity for the ring. The inset of 1 keeps the 1.5 wide stroke, 0.75
        // to each side, inside the widget, and radius 7 follows the background's 8.
        p.setOpacity(1.0);
        p.setPen(QPen(GlassDrawing::withAlpha(palette().color(QPalette::Highlight), 0.8), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(area.adjusted(1, 1, -1, -1), 7, 7);
    }
}

} // namespace vesk

/*
 * Chooses the view for a surface: the factory registered for it where there is one, otherwise
 * usually a placeholder that paints a symbol on the left and, for a level, a bar on the right. The
 * home panel without a factory, and the kinds not listed in the switch, give null, so callers must
 * check the result. The placeholder keeps a copy of its latest input and paints from that alone.
 */
#include "vesk/island/views/IslandSurfaceView.h"

#include "vesk/island/drawing/Symbols.h"
#include "vesk/island/views/IslandViews.h"

#include <QPainter>

#include <algorithm>

namespace vesk {

namespace {

// The surface's symbol in its left wing: what the island shows where the owning area has not
// registered its view yet.
class PlaceholderSurfaceView final : public IslandSurfaceView {
public:
    explicit PlaceholderSurfaceView(const SurfaceViewInput& input) : m_input(input)
    {
        setAttribute(Qt::WA_TranslucentBackground);
    }
    void update(const SurfaceViewInput& input) override
    {
        m_input = input;
        // The qualified name asks Qt for a repaint, apart from the overload that takes an input.
        QWidget::update();
    }
    using IslandSurfaceView::update;

    static QString symbol(const IslandSurface& s)
    {
        if (const HUDPresentation* hud = s.hudPresentation()) {
            switch (hud->kind) {
            case HUDPresentation::Kind::volume:
                return hud->muted ? QStringLiteral("speaker.slash.fill") : QStringLiteral("music.note");
            case HUDPresentation::Kind::brightness: return QStringLiteral("sun.max.fill");
            case HUDPresentation::Kind::copied: return QStringLiteral("checkmark.circle.fill");
            }
        }
        if (s.is(IslandSurface::Kind::dropApproach) || s.is(IslandSurface::Kind::dropZones))
            return QStringLiteral("tray.full.fill");
        return {};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QString name = symbol(m_input.surface);
        // No symbol means nothing is painted at all, the level bar included.
        if (name.isEmpty())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The band is the notch's height, capped by the view's, or the whole view without a notch.
        // A band of 32 puts the symbol's top at (32 - 14) / 2 = 9.
        const double band = m_input.notch.height() > 0 ? std::min(m_input.notch.height(), double(height())) : height();
        const QRectF box(11, (band - 14) / 2, 14, 14);
        Symbols::paint(p, name, box, Qt::white, Symbols::Weight::medium);
        // A head-up display's level as a bar in the right wing.
        if (const HUDPresentation* hud = m_input.surface.hudPresentation(); hud && hud->kind != HUDPresentation::Kind::copied) {
            // Clamped so the bar stays inside its track: 0.25 fills 10 of the 40 points, 1.3 fills
            // all 40.
            const double level = std::clamp(double(hud->level), 0.0, 1.0);
            const QRectF track(width() - 11 - 40, band / 2 - 2, 40, 4);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 255, 255, 50));
            p.drawRoundedRect(track, 2, 2);
            p.setBrush(Qt::white);
            p.drawRoundedRect(QRectF(track.x(), track.y(), track.width() * level, track.height()), 2, 2);
        }
    }

private:
    SurfaceViewInput m_input;
};

std::unique_ptr<IslandSurfaceView> orPlaceholder(const SurfaceViewFactory& f, const SurfaceViewInput& input)
{
    if (f)
        return f(input);
    return std::make_unique<PlaceholderSurfaceView>(input);
}

} // namespace

std::unique_ptr<IslandSurfaceView> makeSurfaceView(const IslandViews& views, const SurfaceViewInput& input,
                                                   const DropActions& drop)
{
    const SurfaceViews& v = views.surfaces();
    switch (input.surface.kind()) {
    case IslandSurface::Kind::hud:
        // Volume and brightness share one factory. A surface of kind hud must carry a
        // presentation, as the pointer is used unchecked.
        return input.surface.hudPresentation()->kind == HUDPresentation::Kind::copied ? orPlaceholder(v.copiedHUD, input)
                                                                                       : orPlaceholder(v.volumeHUD, input);
    case IslandSurface::Kind::home:
        // The home panel without its area shows only the material.
        return v.home ? v.home(input) : nullptr;
    case IslandSurface::Kind::dropApproach:
        return orPlaceholder(v.dropApproach, input);
    case IslandSurface::Kind::dropZones:
        // This factory also takes the drop actions, so it cannot go through orPlaceholder().
        if (v.dropZones)
            return v.dropZones(input, drop);
        return std::make_unique<PlaceholderSurfaceView>(input);
    default:
        return nullptr;
    }
}

} // namespace vesk

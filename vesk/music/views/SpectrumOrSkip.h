#pragma once

#include "vesk/core/Published.h"
#include "vesk/music/SkipFeedback.h"
#include "vesk/music/views/SpectrumView.h"

#include <QWidget>

#include <optional>

namespace vesk {

class IslandVisibility;

// The spectrum, or for as long as a skip event lives the skip arrow in its place (bold, tinted,
// drifting in from the side it points to). 16 wide, 14 high when tall, else 12.
// No Q_OBJECT: it declares no signals, and moc cannot read the published-value header.
class SpectrumOrSkip final : public QWidget {
public:
    struct Environment {
        AnimationEngine* engine = nullptr;
        const SkipFeedback* skip = nullptr;          // none: never an arrow
        const IslandVisibility* visibility = nullptr; // none: always visible
    };

    SpectrumOrSkip(Environment env, QWidget* parent = nullptr);

    void set(bool playing, bool tall, const std::optional<QColor>& tint);
    SpectrumView* spectrum() const { return m_spectrum; }
    // The arrow shown now, if any.
    const std::optional<SkipFeedback::Event>& arrow() const { return m_arrow; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void apply();

    Environment m_env;
    SpectrumView* m_spectrum;
    bool m_playing = false;
    bool m_tall = false;
    std::optional<QColor> m_tint;
    std::optional<SkipFeedback::Event> m_arrow;
    AnimatedValue m_arrowIn;
    Subscription m_skipWatch;
    Subscription m_visibleWatch;
};

} // namespace vesk

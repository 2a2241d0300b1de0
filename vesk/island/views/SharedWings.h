#pragma once

#include "vesk/core/WingsLayout.h"
#include "vesk/island/views/ActivityView.h"

#include <QHash>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>

namespace vesk {
class IslandViews;
}

namespace vesk::ActivityUI {

// The shared wings of several activities: one glyph per activity on each side of the notch, both
// sides as wide as the wider one (at least 44), so the island stays symmetric.
class SharedWings final : public QWidget {
    Q_OBJECT
public:
    // `views` outlive the wings.
    explicit SharedWings(const IslandViews& views, QWidget* parent = nullptr);
    ~SharedWings() override;

    void update(const WingsContent& wings, const QSizeF& notch, bool notchHovering);
    using QWidget::update;

    // The common side width of `wings`.
    static double sideWidth(const WingsContent& wings);
    // Where each glyph goes inside a SharedWings of `size`, by activity identifier.
    static QHash<QString, QRectF> glyphFrames(const WingsContent& wings, const QSizeF& notch, const QSizeF& size);

    // The glyph view of an activity (tests).
    ActivityView* glyph(const QString& id) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    const IslandViews& m_views;
    WingsContent m_wings;
    QSizeF m_notch;
    QHash<QString, ActivityView*> m_glyphs;
};

} // namespace vesk::ActivityUI

#pragma once

#include "vesk/island/views/ActivityView.h"

namespace vesk {

// The plain stand-in for a view a kind has not registered yet: the activity's symbol (and, on a
// detail card, its title and subtitle) in white. It says what the activity is without pretending
// to be the kind's own view.
class PlaceholderActivityView final : public ActivityView {
    Q_OBJECT
public:
    enum class Role {
        compactWings, // the symbol in the left wing beside the notch
        wingGlyph,    // the symbol alone, centred
        detail,       // symbol, title and subtitle below the notch
    };

    PlaceholderActivityView(Role role, const ActivityViewInput& input, QWidget* parent = nullptr);

    void update(const ActivityViewInput& input) override;
    using ActivityView::update;

    Role role() const { return m_role; }
    const ActivityViewInput& input() const { return m_input; }

    // Where the symbol goes in a view of `size`.
    static QRectF symbolRect(Role role, const QSizeF& size, const QSizeF& notch);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Role m_role;
    ActivityViewInput m_input;
};

} // namespace vesk

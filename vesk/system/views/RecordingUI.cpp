/*
 * Presents a recording as pill data and as a pair of wings around the notch. CompactWings keeps
 * the latest input, hands its start time to the clock and lays out both children in place, which
 * runs after each update and each resize so that they follow the current notch and size.
 */
#include "vesk/system/views/RecordingUI.h"

#include "vesk/island/views/ClockText.h"
#include "vesk/island/views/PulseDot.h"

#include <algorithm>

namespace vesk::RecordingUI {

QColor red() { return QColor(255, 69, 58); }

PillContent pillContent(const Activity& a)
{
    PillContent c;
    c.id = a.id;
    c.lead = PillContent::Lead::symbol(QStringLiteral("record.circle"), Tint::red);
    // A completion replaces the title and is the only source of a subtitle, so a recording without
    // one has none.
    c.title = a.completion ? a.completion->title : a.title;
    c.subtitle = a.completion ? a.completion->subtitle : std::nullopt;
    c.ambient = red();
    // The button appears only if the completion names a symbol; the action id below is passed on
    // either way.
    if (a.completion && a.completion->trailingSymbol)
        c.trailing = PillTrailingButton{*a.completion->trailingSymbol, QStringLiteral("Open the recording")};
    c.trailingActionID = a.completion ? a.completion->trailingActionID : std::nullopt;
    return c;
}

Dot::Dot(AnimationEngine* engine, QWidget* parent) : QWidget(parent), m_pulse(new PulseDot(engine, this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_pulse->setColor(red());
    setAccessibleName(QStringLiteral("Recording"));
}

void Dot::resizeEvent(QResizeEvent*) { m_pulse->setGeometry((width() - 16) / 2, (height() - 16) / 2, 16, 16); }

CompactWings::CompactWings(const ActivityViewInput& input, Environment env, QWidget* parent)
    : ActivityView(parent), m_input(input), m_dot(new Dot(env.engine, this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Without a scheduler m_clock stays null, which update and place check before using it.
    if (env.scheduler)
        m_clock = new ClockText(this, *env.scheduler, env.clock);
    update(input);
}

QRectF CompactWings::leftWing(const QSizeF& size, const QSizeF& notch)
{
    // The band is as tall as the notch but no taller than the widget; a notch height of 0 gives it
    // the full height.
    const double band = notch.height() > 0 ? std::min(notch.height(), size.height()) : size.height();
    return QRectF(0, 0, wingWidth, band);
}

QRectF CompactWings::rightWing(const QSizeF& size, const QSizeF& notch)
{
    const double band = notch.height() > 0 ? std::min(notch.height(), size.height()) : size.height();
    // At width 278 with a notch of 180 the wing starts at 229, flush with the right edge. Below
    // width 229 the start stays at 180, the notch's width.
    return QRectF(std::max(wingWidth + std::max(0.0, notch.width()), size.width()) - wingWidth, 0, wingWidth, band);
}

void CompactWings::update(const ActivityViewInput& input)
{
    m_input = input;
    if (m_clock) {
        ClockText::Config config;
        config.since = input.activity.createdAt;
        config.size = 11;
        config.weight = QFont::Normal;
        config.color = Qt::white;
        config.alignment = Qt::AlignLeft;
        config.accessibilityLabel = QStringLiteral("Recording time");
        m_clock->update(config);
    }
    place();
}

void CompactWings::place()
{
    const QRectF left = leftWing(QSizeF(size()), m_input.notch);
    const QRectF right = rightWing(QSizeF(size()), m_input.notch);
    // The dot and the clock both start 10 in from their wing's left edge, which leaves the clock
    // 39 of the 49.
    m_dot->setGeometry(QRectF(left.x() + 10, left.center().y() - 8, 16, 16).toRect());
    if (m_clock)
        m_clock->setGeometry(QRectF(right.x() + 10, right.y(), right.width() - 10, right.height()).toRect());
}

void CompactWings::resizeEvent(QResizeEvent*) { place(); }

} // namespace vesk::RecordingUI

/*
 * Ticks the registered cards from one repeating timer, which add starts when needed and remove
 * stops with the last card.
 */
#include "vesk/settings/guide/ShowcaseTicker.h"

#include "vesk/island/motion/AnimationEngine.h"
#include "vesk/settings/guide/ShowcaseCard.h"

#include <algorithm>

namespace vesk {

ShowcaseTicker::ShowcaseTicker(QObject* parent)
    : QObject(parent)
{
    // Qt's default coarse timer may drift by about five percent, too uneven for animation frames.
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(AnimationEngine::frameIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &ShowcaseTicker::tick);
}

void ShowcaseTicker::add(ShowcaseCard* card)
{
    // A card added twice keeps one entry, so it ticks once per frame.
    if (!contains(card))
        m_cards.push_back(card);
    if (!m_timer.isActive())
        m_timer.start();
}

void ShowcaseTicker::remove(ShowcaseCard* card)
{
    std::erase(m_cards, card);
    if (m_cards.empty())
        m_timer.stop();
}

bool ShowcaseTicker::contains(const ShowcaseCard* card) const
{
    return std::find(m_cards.begin(), m_cards.end(), card) != m_cards.end();
}

void ShowcaseTicker::tick()
{
    // A card may leave while it ticks.
    const std::vector<ShowcaseCard*> cards = m_cards;
    // The loop walks the copy because remove edits m_cards; a card removed earlier in this turn is
    // skipped without being touched.
    for (ShowcaseCard* card : cards)
        if (contains(card))
            card->tick();
}

} // namespace vesk

#pragma once

#include <QObject>
#include <QTimer>

#include <vector>

namespace vesk {

class ShowcaseCard;

// One display-rate timer for all the cards of a pane. Cards with timers of their own fire out of
// step, and each firing makes the window repaint and flush on its own; from one timer every card
// marks its stage in the same turn, so the window paints and flushes once per frame. The timer
// runs only while some card plays.
class ShowcaseTicker final : public QObject {
    Q_OBJECT
public:
    explicit ShowcaseTicker(QObject* parent = nullptr);

    void add(ShowcaseCard* card);
    void remove(ShowcaseCard* card);
    bool contains(const ShowcaseCard* card) const;
    bool isRunning() const { return m_timer.isActive(); }

private:
    void tick();

    QTimer m_timer;
    std::vector<ShowcaseCard*> m_cards;
};

} // namespace vesk

/*
 * Keeps one panel for each display that should have a resting island. update() stores the latest
 * geometry and activation and books rebuild() for the next turn, while a screen change calls it
 * directly. rebuild() works out the wanted displays, hands panels no longer wanted to
 * fadeOutAndDrop(), and creates or refreshes the rest. A leaving entry moves from m_panels to
 * m_leaving, where it stays alive until its fade is over.
 */
#include "vesk/island/shell/IdleIslands.h"

#include "vesk/core/Preferences.h"
#include "vesk/island/motion/AnimationEngine.h"
#include "vesk/island/views/IdleIsland.h"
#include "vesk/platform/Screens.h"

#include <QPointer>

#include <cmath>

namespace vesk {

// Members are destroyed in reverse order, so alpha, whose callback holds a raw pointer to the
// window, and the view both go before the window. Keep window first.
struct IdleIslands::Entry {
    std::unique_ptr<PanelWindow> window;
    std::unique_ptr<IdleIsland> view;
    std::unique_ptr<AnimatedValue> alpha;
    ScheduledWork drop;
};

IdleIslands::IdleIslands(Screens& screens, PanelWindowFactory makePanel, Scheduler& scheduler, AnimationEngine* engine,
                         std::function<void(quint32)> onClick, QObject* parent)
    : QObject(parent)
    , m_screens(screens)
    , m_makePanel(std::move(makePanel))
    , m_scheduler(scheduler)
    , m_engine(engine)
    , m_onClick(std::move(onClick))
{
    m_observer = connect(&m_screens, &Screens::screensChanged, this, [this] { rebuild(); });
}

IdleIslands::~IdleIslands()
{
    disconnect(m_observer);
    // Views before their panels.
    for (auto& [id, e] : m_panels)
        e->window->setContent(nullptr);
    for (auto& [id, e] : m_leaving)
        e->window->setContent(nullptr);
}

QRectF IdleIslands::islandRect(const NotchGeometry& g)
{
    if (g.source != NotchGeometry::Source::simulated)
        return g.notchRect;
    const double w = 0.8 * g.notchRect.width();
    const double h = 0.8 * g.notchRect.height();
    const double top = g.screenFrame.y() + g.screenFrame.height();
    // With y up, the rectangle's y is its lower edge. A simulated notch 200 by 32 centred at x 720
    // on a screen whose top is 900 gives x 640, y 866.4, width 160 and height 25.6.
    return QRectF(g.notchRect.center().x() - w / 2, top - 8 - h, w, h);
}

void IdleIslands::update(const NotchGeometry& geometry, NotchGeometryService::Activation activation)
{
    // rebuild() reads this value when it runs, so of several updates within one turn the last one
    // counts.
    m_last = std::pair{geometry, activation};
    QPointer<IdleIslands> self(this);
    m_rebuild = m_scheduler.schedule(0, [self] {
        if (self)
            self->rebuild();
    });
}

PanelWindow* IdleIslands::panel(quint32 displayID) const
{
    const auto it = m_panels.find(displayID);
    return it == m_panels.end() ? nullptr : it->second->window.get();
}

void IdleIslands::rebuild()
{
    // A screen change may come before the first update(), when there is no geometry to work from.
    if (!m_last)
        return;
    std::map<quint32, NotchGeometry> wanted;
    const auto screens = m_screens.screens();
    // If one of these conditions fails, wanted stays empty and the loop below fades out every
    // panel.
    if (floatingIslandEnabled() && m_last->second != NotchGeometryService::Activation::never && screens.size() > 1) {
        for (const ScreenInfo& screen : screens) {
            const NotchGeometry g = NotchGeometry::forScreen(screen);
            if (g.displayID != m_last->first.displayID)
                wanted[g.displayID] = g;
        }
    }

    for (auto it = m_panels.begin(); it != m_panels.end();) {
        if (wanted.count(it->first)) {
            ++it;
            continue;
        }
        // Moving the entry out leaves a null pointer in the map, so the slot has to be erased
        // before anything looks it up.
        fadeOutAndDrop(std::move(it->second));
        it = m_panels.erase(it);
    }

    for (const auto& [id, g] : wanted) {
        // Creates an empty slot for a display that has none; an existing entry keeps its window
        // and view.
        auto& slot = m_panels[id];
        if (!slot) {
            slot = std::make_unique<Entry>();
            slot->window = m_makePanel();
            PanelWindow& w = *slot->window;
            w.setStaysOnTop(true);
            w.setClickThrough(false);
            // The id refers to a key of wanted, which ends with this call, so the click handler
            // needs its own copy.
            const quint32 display = id;
            QPointer<IdleIslands> self(this);
            slot->view = std::make_unique<IdleIsland>(g.source == NotchGeometry::Source::simulated, [self, display] {
                if (self && self->m_onClick)
                    self->m_onClick(display);
            });
            w.setContent(slot->view.get());
            slot->alpha = std::make_unique<AnimatedValue>(m_engine, 0);
            slot->alpha->onChange = [window = slot->window.get()](double a) { window->setAlpha(a); };
        }
        Entry& e = *slot;
        const QRectF frame = islandRect(g);
        if (e.window->frame() != frame) {
            e.window->setFrame(frame);
            // The region starts at the panel's own origin and is rounded up to whole units, so a
            // height of 25.6 becomes 26 and the last partial row still takes clicks.
            e.window->setInputRegion(QRegion(0, 0, int(std::ceil(frame.width())), int(std::ceil(frame.height()))));
        }
        // A panel that is shown and already heading for 1 is left alone, so repeated rebuilds
        // neither restart its fade nor raise it again.
        if (!e.window->isShown() || e.alpha->target() < 1) {
            if (!e.window->isShown()) {
                e.alpha->setImmediately(0);
                e.window->setAlpha(0);
            }
            e.window->raise();
            e.alpha->animateTo(1, Animation::easeInOut(fadeIn));
        }
    }
}

void IdleIslands::fadeOutAndDrop(std::unique_ptr<Entry> entry)
{
    entry->alpha->animateTo(0, Animation::easeInOut(fadeOut));
    // The callback finds its entry by this number, which is not reused, since a display may have a
    // new panel while its old one still fades.
    const int key = m_nextLeaving++;
    QPointer<IdleIslands> self(this);
    entry->drop = m_scheduler.schedule(fadeOut, [self, key] {
        if (!self)
            return;
        auto it = self->m_leaving.find(key);
        if (it == self->m_leaving.end())
            return;
        // Taken out of the map first, so leavingCount() is right at once and the entry lives until
        // the end of this callback.
        std::unique_ptr<Entry> gone = std::move(it->second);
        self->m_leaving.erase(it);
        gone->window->setContent(nullptr);
        gone->drop.detach(); // this very work is running
    });
    m_leaving[key] = std::move(entry);
}

} // namespace vesk

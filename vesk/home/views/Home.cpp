#include "vesk/home/views/Home.h"

#include "vesk/core/MainThread.h"
#include "vesk/home/HomeTrace.h"
#include "vesk/home/views/ActivityTab.h"
#include "vesk/home/views/ClipboardTab.h"
#include "vesk/home/views/TabTransition.h"
#include "vesk/home/views/TimerTab.h"
#include "vesk/island/motion/VeskMotion.h"
#include "vesk/system/views/TimerUI.h"
#include "vesk/island/drawing/Symbols.h"
#include "vesk/island/drawing/VeskGlass.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>

namespace vesk::HomeUI {

namespace {

constexpr double groupPadding = 1;
constexpr double leadingPadding = 10;
constexpr double trailingPadding = 8;
constexpr double trailingSpacing = 6;
constexpr double gearSide = 20;

QColor white(double opacity)
{
    QColor c(Qt::white);
    c.setAlphaF(opacity);
    return c;
}

} // namespace

// A round tab button: the selection mark behind the symbol while its tab is the model's.
class Home::TabButton final : public QAbstractButton {
public:
    TabButton(const TabEntry& entry, bool selected, QColor accent, QWidget* parent)
        : QAbstractButton(parent), m_entry(entry), m_selected(selected), m_accent(accent)
    {
        setFixedSize(int(buttonSide), int(buttonSide));
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(entry.title);
        setCheckable(false);
    }
    const TabEntry& entry() const { return m_entry; }
    bool selected() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box(rect());
        if (m_selected) {
            QColor mark = m_accent;
            mark.setAlphaF(0.35);
            painter.setPen(Qt::NoPen);
            painter.setBrush(mark);
            GlassDrawing::inBands(painter, box, [&] { painter.drawEllipse(box); }, GlassDrawing::edgeBandRows);
        }
        const QRectF glyph(box.center().x() - 6.5, box.center().y() - 6.5, 13, 13);
        Symbols::paint(painter, m_entry.symbol, glyph, white(m_selected ? 1.0 : 0.7), Symbols::Weight::semibold);
    }
    bool hitButton(const QPoint& pos) const override
    {
        const QPointF d = QPointF(pos) - QRectF(rect()).center();
        return d.x() * d.x() + d.y() * d.y() <= (buttonSide / 2) * (buttonSide / 2);
    }

private:
    TabEntry m_entry;
    bool m_selected;
    QColor m_accent;
};

namespace {

// The gear: opens the settings window.
class SettingsButton final : public QAbstractButton {
public:
    explicit SettingsButton(QWidget* parent) : QAbstractButton(parent)
    {
        setFixedSize(int(gearSide), int(gearSide));
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(QStringLiteral("Settings"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Symbols::paint(painter, QStringLiteral("gearshape"), QRectF(3.5, 3.5, 13, 13), white(isDown() ? 0.6 : 0.85),
                       Symbols::Weight::semibold);
    }
};

} // namespace

const QList<TabEntry>& Home::leadingTabs()
{
    static const QList<TabEntry> tabs{{HomeTab::music, QStringLiteral("music.note"), QStringLiteral("Music")},
                                      {HomeTab::timer, QStringLiteral("timer"), QStringLiteral("Timer")}};
    return tabs;
}

void Home::warmUp()
{
    QList<TabEntry> entries = leadingTabs();
    entries << trailingTabs({}) << trailingTabs({Activity{}});
    for (const TabEntry& entry : entries)
        Symbols::outline(entry.symbol, Symbols::Weight::semibold);
    Symbols::outline(QStringLiteral("gearshape"), Symbols::Weight::semibold);
    MusicTab::warmUp();
}

QList<TabEntry> Home::trailingTabs(const QList<Activity>& notifications)
{
    const bool unread = std::any_of(notifications.begin(), notifications.end(), [](const Activity& a) { return !a.seen; });
    return {unread ? TabEntry{HomeTab::activity, QStringLiteral("bell.badge"), QStringLiteral("Activity, unread")}
                   : TabEntry{HomeTab::activity, QStringLiteral("bell"), QStringLiteral("Activity")},
            {HomeTab::clipboard, QStringLiteral("bookmark"), QStringLiteral("Clipboard")}};
}

std::set<HomeTab> Home::tabsWithViews(const Inputs& inputs)
{
    std::set<HomeTab> tabs;
    if (inputs.clipboard && inputs.scheduler)
        tabs.insert(HomeTab::clipboard);
    if (inputs.notifications && inputs.earlier && inputs.scheduler)
        tabs.insert(HomeTab::activity);
    if (inputs.scheduler)
        tabs.insert(HomeTab::timer);
    if (inputs.music && inputs.music->env.scheduler)
        tabs.insert(HomeTab::music);
    return tabs;
}

Home::Home(Inputs inputs, const SurfaceViewInput&, QWidget* parent)
    : IslandSurfaceView(parent),
      m_in(std::move(inputs)),
      m_withViews(tabsWithViews(m_in)),
      m_transition(std::make_unique<TabTransition>(this, m_in.engine))
{
    setAttribute(Qt::WA_TranslucentBackground);
    // "home: <tab> tab at rest" once the tab that slid in has been painted where it stays.
    m_transition->onFinished = [this](QWidget* entering) {
        if (m_paintWatch)
            m_paintWatch->removeEventFilter(this);
        m_paintWatch = entering;
        if (entering)
            entering->installEventFilter(this);
    };
    m_settings = new SettingsButton(this);
    connect(m_settings, &QAbstractButton::clicked, this, [this] {
        if (m_in.actions.openSettings)
            m_in.actions.openSettings();
    });
    // The model announces before it stores: read it on the next turn.
    const auto later = [this](const auto&) {
        postToMain(this, [this] {
            rebuildHeader();
            showContent();
        });
    };
    m_tab = m_in.model->tab().observe(later);
    m_earlier = m_in.model->showingEarlier().observe(later);
    if (m_in.notifications)
        m_notifications = m_in.notifications->observe(later);
    if (m_in.earlier)
        m_earlierList = m_in.earlier->observe(later);
    if (m_in.timer)
        m_timer = m_in.timer->observe(later);
    // The music tab's accent follows the artwork.
    if (m_in.music && m_in.music->live)
        m_musicLive = m_in.music->live->observe(later);
    if (m_in.music && m_in.music->lastPlayed)
        m_lastArtwork = m_in.music->lastPlayed->artwork().observe(later);
    rebuildHeader();
    showContent();
}

Home::~Home()
{
    // The transition's layers are children: they go before the transition.
    m_transition->finish();
}

void Home::update(const SurfaceViewInput&)
{
    rebuildHeader();
    showContent();
}

ClipboardTab* Home::clipboardTab() const { return m_clipboardTab; }

ActivityTab* Home::activityTab() const { return m_activityTab; }

TimerTab* Home::timerTab() const { return m_timerTab; }

QColor Home::accentOf(HomeTab tab) const
{
    if (tab == HomeTab::music && m_in.music && m_in.music->env.averageColor) {
        // The live artwork's tint, else the last-played artwork's.
        const auto& average = m_in.music->env.averageColor;
        const std::optional<NowPlayingInfo> live = m_in.music->live ? m_in.music->live->value() : std::nullopt;
        if (live && live->artwork)
            if (const auto colour = average(live->artwork))
                return *colour;
        if (m_in.music->lastPlayed)
            if (const auto colour = average(m_in.music->lastPlayed->artwork().value()))
                return *colour;
    }
    return accent(tab);
}

QAbstractButton* Home::tabButton(HomeTab tab) const
{
    for (auto* button : m_buttons)
        if (button->entry().tab == tab)
            return button;
    return nullptr;
}

void Home::rebuildHeader()
{
    const QString hidden = m_in.hiddenSections ? m_in.hiddenSections() : QString();
    const auto withView = [this](QList<TabEntry> entries) {
        entries.removeIf([this](const TabEntry& e) { return !m_withViews.count(e.tab); });
        return entries;
    };
    m_leading = visibleTabs(withView(leadingTabs()), hidden);
    m_trailing = visibleTabs(withView(trailingTabs(m_in.notifications ? m_in.notifications->value() : QList<Activity>{})), hidden);
    // Deleted later: a button's own click may be what changed the tab.
    for (auto* button : std::as_const(m_buttons)) {
        button->hide();
        button->deleteLater();
    }
    m_buttons.clear();
    const HomeTab current = m_in.model->tab().value();
    for (const auto* list : {&m_leading, &m_trailing})
        for (const auto& entry : *list) {
            auto* button = new TabButton(entry, entry.tab == current, accentOf(entry.tab), this);
            const HomeTab tab = entry.tab;
            connect(button, &QAbstractButton::clicked, this, [this, tab] { m_in.model->tab().set(tab); });
            button->show();
            m_buttons.append(button);
        }
    layoutHeader();
    QWidget::update();
}

QRectF Home::leadingGroupRect() const
{
    if (m_leading.isEmpty())
        return {};
    const double w = buttonSide * m_leading.size() + 2 * groupPadding;
    const double h = buttonSide + 2 * groupPadding;
    return QRectF(leadingPadding, headerOffset + (headerHeight - h) / 2, w, h);
}

QRectF Home::trailingGroupRect() const
{
    if (m_trailing.isEmpty())
        return {};
    const double w = buttonSide * m_trailing.size() + 2 * groupPadding;
    const double h = buttonSide + 2 * groupPadding;
    const double right = width() - trailingPadding - gearSide - trailingSpacing;
    return QRectF(right - w, headerOffset + (headerHeight - h) / 2, w, h);
}

void Home::layoutHeader()
{
    const QRectF lead = leadingGroupRect();
    const QRectF trail = trailingGroupRect();
    for (auto* button : m_buttons) {
        const bool leading = m_leading.contains(button->entry());
        const QList<TabEntry>& list = leading ? m_leading : m_trailing;
        const QRectF group = leading ? lead : trail;
        const auto index = list.indexOf(button->entry());
        button->move(int(group.left() + groupPadding + buttonSide * index), int(group.top() + groupPadding));
    }
    m_settings->move(int(width() - trailingPadding - gearSide), int(headerOffset + (headerHeight - gearSide) / 2));
}

QRectF Home::contentRect() const
{
    return QRectF(contentSide, contentTop, std::max(0.0, width() - 2 * contentSide),
                  std::max(0.0, height() - contentTop - contentBottom));
}

QWidget* Home::showMusic()
{
    // Built afresh each time the tab shows: the up-next list starts closed.
    if (!m_musicTab) {
        m_musicTab = new MusicTab(*m_in.music, m_in.actions, this);
        m_musicTab->setGeometry(contentRect().toRect());
        m_musicTab->show();
    }
    return m_musicTab;
}

void Home::showContent()
{
    const HomeTab tab = m_in.model->tab().value();
    const bool switching = m_shownTab && *m_shownTab != tab;
    // A picture of the old tab before it goes, to slide out.
    QImage leaving;
    if (switching) {
        m_transition->finish();
        leaving = grab(contentRect().toRect()).toImage();
    }
    if (tab != HomeTab::clipboard)
        delete m_clipboardTab;
    if (tab != HomeTab::music)
        delete m_musicTab;
    if (tab != HomeTab::activity)
        delete m_activityTab;
    if (tab != HomeTab::timer) {
        delete m_timerTab;
        delete m_runningTimer;
    }
    QWidget* shown = nullptr;
    if (m_withViews.count(tab)) {
        switch (tab) {
        case HomeTab::music:
            shown = showMusic();
            break;
        case HomeTab::timer:
            shown = showTimer();
            break;
        case HomeTab::activity:
            shown = showActivity();
            break;
        case HomeTab::clipboard:
            shown = showClipboard();
            break;
        }
    }
    m_shownTab = tab;
    if (switching)
        m_transition->run(leaving, contentRect().toRect(), shown, m_in.model->forward(), VeskMotion::display().reduceMotion());
}

QWidget* Home::showClipboard()
{
    const bool earlier = m_in.model->showingEarlier().value().count(HomeTab::clipboard) > 0;
    if (!m_clipboardTab) {
        HomeModel* model = m_in.model;
        m_clipboardTab = new ClipboardTab(*m_in.clipboard, earlier, [model] { model->toggleEarlier(HomeTab::clipboard); }, m_in.now,
                                          *m_in.scheduler, m_in.engine, this);
        m_clipboardTab->setGeometry(contentRect().toRect());
        m_clipboardTab->show();
    } else {
        m_clipboardTab->setShowingEarlier(earlier);
    }
    return m_clipboardTab;
}

QWidget* Home::showActivity()
{
    const bool earlier = m_in.model->showingEarlier().value().count(HomeTab::activity) > 0;
    if (m_activityTab) {
        m_activityTab->setLists(m_in.notifications->value(), m_in.earlier->value(), earlier);
        return m_activityTab;
    }
    HomeModel* model = m_in.model;
    m_activityTab = new ActivityTab(m_in.notifications->value(), m_in.earlier->value(), earlier,
                                    [model] { model->toggleEarlier(HomeTab::activity); }, m_in.actions,
                                    ActivityTab::Environment{m_in.now, m_in.scheduler, m_in.engine, m_in.appIcon}, this);
    m_activityTab->setGeometry(contentRect().toRect());
    m_activityTab->show();
    return m_activityTab;
}

QWidget* Home::showTimer()
{
    const std::optional<Activity> running = m_in.timer ? m_in.timer->value() : std::nullopt;
    if (running) {
        delete m_timerTab;
        if (m_runningTimer) {
            m_runningTimer->setActivity(*running);
            return m_runningTimer;
        }
        m_runningTimer = new TimerUI::Running(*running, m_in.actions.timer,
                                              TimerUI::Environment{m_in.scheduler, m_in.now, m_in.engine}, this);
        m_runningTimer->setGeometry(contentRect().toRect());
        m_runningTimer->show();
        return m_runningTimer;
    }
    delete m_runningTimer;
    if (!m_timerTab) {
        m_timerTab = new TimerTab(*m_in.model, m_in.actions, m_in.engine, this);
        m_timerTab->setGeometry(contentRect().toRect());
        m_timerTab->show();
    }
    return m_timerTab;
}

void Home::resizeEvent(QResizeEvent*)
{
    layoutHeader();
    for (QWidget* tab : {static_cast<QWidget*>(m_clipboardTab), static_cast<QWidget*>(m_activityTab),
                         static_cast<QWidget*>(m_timerTab), static_cast<QWidget*>(m_runningTimer),
                         static_cast<QWidget*>(m_musicTab)})
        if (tab)
            tab->setGeometry(contentRect().toRect());
    m_transition->relayout(contentRect().toRect());
}

void Home::paintGroup(QPainter& painter, const QRectF& rect, const QList<TabEntry>& entries) const
{
    if (entries.isEmpty())
        return;
    const HomeTab current = m_in.model->tab().value();
    qsizetype index = -1;
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (entries[i].tab == current)
            index = i;
    if (index >= 0) {
        // The glow under the current tab's button.
        const QPointF centre(rect.left() + groupPadding + buttonSide * (double(index) + 0.5), rect.center().y());
        const double r = buttonSide / 2 * 1.08 + 6;
        QRadialGradient glow(centre, r);
        QColor inner = accentOf(current);
        inner.setAlphaF(0.6);
        QColor outer = inner;
        outer.setAlphaF(0);
        glow.setColorAt(0, inner);
        glow.setColorAt(buttonSide / 2 * 1.08 / r, inner);
        glow.setColorAt(1, outer);
        painter.setPen(Qt::NoPen);
        painter.setBrush(glow);
        GlassDrawing::inBands(painter, QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r),
                              [&] { painter.drawEllipse(centre, r, r); }, GlassDrawing::edgeBandRows);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(white(0.10));
    GlassDrawing::inBands(painter, rect, [&] { painter.drawRoundedRect(rect, rect.height() / 2, rect.height() / 2); },
                          GlassDrawing::edgeBandRows);
}

bool Home::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_paintWatch && event->type() == QEvent::Paint) {
        m_paintWatch->removeEventFilter(this);
        m_paintWatch = nullptr;
        Trace::homeTabAtRest(toString(m_in.model->tab().value()));
    }
    return IslandSurfaceView::eventFilter(watched, event);
}

void Home::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintGroup(painter, leadingGroupRect(), m_leading);
    paintGroup(painter, trailingGroupRect(), m_trailing);
}

} // namespace vesk::HomeUI

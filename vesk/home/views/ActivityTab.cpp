#include "vesk/home/views/ActivityTab.h"

#include "vesk/core/Scheduler.h"
#include "vesk/home/views/HomeEmpty.h"
#include "vesk/home/views/HomeHeader.h"
#include "vesk/home/views/LazyStack.h"
#include "vesk/island/views/CardSwipe.h"
#include "vesk/island/views/ClearableRow.h"
#include "vesk/island/views/LayerGraphicsEffect.h"

#include <QHash>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace vesk::HomeUI {

bool ActivityTab::showsEarlier(const QList<Activity>& earlier, bool showingEarlier) { return showingEarlier && !earlier.isEmpty(); }

double ActivityTab::listHeight(qsizetype count)
{
    if (count <= 0)
        return 0;
    const double m = double(std::min<qsizetype>(count, visibleRows));
    return (m - 1) * rowSpacing + m * ActivityCard::cardHeight;
}

QStringList ActivityTab::ids(const QList<Activity>& list)
{
    QStringList out;
    for (const auto& a : list)
        out << a.id;
    return out;
}

ActivityTab::ActivityTab(QList<Activity> items, QList<Activity> earlier, bool showingEarlier, std::function<void()> toggleEarlier,
                         HomeActions actions, Environment env, QWidget* parent)
    : QWidget(parent),
      m_items(std::move(items)),
      m_earlier(std::move(earlier)),
      m_showingEarlier(showingEarlier),
      m_toggleEarlier(std::move(toggleEarlier)),
      m_actions(std::move(actions)),
      m_env(std::move(env)),
      m_swipe(std::make_unique<CardSwipe>(*m_env.scheduler, m_env.engine)),
      m_listChange(m_env.engine, 1)
{
    m_listChange.onChange = [this](double t) { drawListChange(t); };
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(8);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_scroll->setAttribute(Qt::WA_TranslucentBackground);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_stack = new LazyStack(
        m_scroll, rowSpacing,
        [this](qsizetype i) {
            QWidget* built = row(m_shown[i], m_shownEarlier);
            built->setGraphicsEffect(new LayerGraphicsEffect(built));
            return built;
        },
        [this](QWidget* built, qsizetype i) {
            // A changed activity (seen, completed, retitled) is built anew.
            const ActivityCard* card = cardOf(built);
            if (!card || !(card->activity() == m_shown[i]))
                return false;
            // A row set aside in the middle of a change comes back at rest.
            auto* layer = qobject_cast<LayerGraphicsEffect*>(built->graphicsEffect());
            if (layer && !m_moving.contains(card->activity().id))
                layer->setLayer({});
            return true;
        });
    m_stack->setRelease([this](const QString& key, QWidget* row, bool gone) { release(key, row, gone); });
    m_stack->setVisibleHeight(listHeight(visibleRows));
    m_scroll->setWidget(m_stack);
    m_column->addWidget(m_scroll);
    m_column->addStretch(1);
    refresh();
}

ActivityTab::~ActivityTab()
{
    m_listChange.onChange = nullptr;
    // The rows follow the swipe model: they go first.
    delete m_scroll;
}

void ActivityTab::setLists(QList<Activity> items, QList<Activity> earlier, bool showingEarlier)
{
    const bool itemsMoved = ids(items) != ids(m_items);
    m_items = std::move(items);
    m_earlier = std::move(earlier);
    m_showingEarlier = showingEarlier;
    refresh();
    if (itemsMoved && isVisible())
        scheduleMarkRead();
}

void ActivityTab::showEvent(QShowEvent*) { scheduleMarkRead(); }

void ActivityTab::scheduleMarkRead()
{
    QStringList unseen;
    for (const auto& a : std::as_const(m_items))
        if (!a.seen)
            unseen << a.id;
    if (unseen.isEmpty() || !m_actions.markRead || !m_env.scheduler)
        return;
    // Not cancelled when the tab goes: the work owns the closure and the identifiers it sends.
    m_env.scheduler->schedule(markReadDelay, [markRead = m_actions.markRead, unseen] { markRead(unseen); }).detach();
}

void ActivityTab::restoreAll()
{
    if (m_actions.restoreNotification)
        for (const auto& a : QList<Activity>(m_earlier))
            m_actions.restoreNotification(a.id);
    if (m_showingEarlier && m_toggleEarlier)
        m_toggleEarlier();
}

QWidget* ActivityTab::row(const Activity& activity, bool earlierList)
{
    const QString id = activity.id;
    const HomeActions& actions = m_actions;
    ActivityCard::Options options{m_env.now, m_env.appIcon, m_env.engine, earlierList};
    const auto call = [](const std::function<void(const QString&)>& fn, const QString& target) {
        return [fn, target] {
            if (fn)
                fn(target);
        };
    };
    const auto stop = [perform = actions.perform, id] {
        if (perform)
            perform(QStringLiteral("stop"), id);
    };
    auto* card = new ActivityCard(activity, call(earlierList ? actions.openEarlier : actions.openNotification, id), stop, options);
    if (earlierList)
        return card;
    return new CardUI::ClearableRow(id, ActivityCard::glowBlue(), ActivityCard::radius, call(actions.clearNotification, id), card,
                                    *m_swipe, m_env.engine);
}

ActivityCard* ActivityTab::cardOf(QWidget* row)
{
    if (auto* card = qobject_cast<ActivityCard*>(row))
        return card;
    if (auto* clearable = qobject_cast<CardUI::ClearableRow*>(row))
        return qobject_cast<ActivityCard*>(clearable->content());
    return nullptr;
}

void ActivityTab::release(const QString&, QWidget* row, bool gone)
{
    const ActivityCard* card = cardOf(row);
    if (m_collectLeaving && gone && card) {
        // Stays where it stood, under the moving rows, and no longer takes the pointer.
        Row r;
        r.id = card->activity().id;
        r.widget = row;
        r.layer = qobject_cast<LayerGraphicsEffect*>(row->graphicsEffect());
        r.change = Row::Change::leaves;
        row->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->lower();
        m_leaving << r;
        return;
    }
    // Not deleted at once: the row may be the receiver of the click that changed the list.
    row->hide();
    row->deleteLater();
}

void ActivityTab::refresh()
{
    const bool earlier = showsEarlier(m_earlier, m_showingEarlier);
    const QList<Activity>& shown = earlier ? m_earlier : m_items;
    const QStringList shownIds = ids(shown);

    // A change during a change starts from where the list stands: the earlier one ends at once.
    m_listChange.setImmediately(1);
    drawListChange(1);

    QHash<QString, qsizetype> before;
    for (qsizetype i = 0; i < m_shownIds.size(); ++i)
        before.insert(m_shownIds[i], i);
    // Keyed on the shown identifiers in order; only a list that stays a list moves, the empty state
    // comes and goes at once.
    const bool animate = m_env.engine && isVisible() && !m_shownIds.isEmpty() && !shown.isEmpty() && m_shownIds != shownIds;
    const bool otherList = earlier != m_shownEarlier;

    // Every refresh runs on a later turn than the click that caused it, so the old parts can go now.
    delete m_header;
    m_header = nullptr;
    delete m_empty;
    m_empty = nullptr;

    m_shown = shown;
    m_shownEarlier = earlier;
    m_shownIds = shownIds;
    QList<LazyStack::Row> rows;
    rows.reserve(m_shown.size());
    const QString prefix = earlier ? QStringLiteral("earlier:") : QStringLiteral("live:");
    for (const QString& id : shownIds)
        rows.append({prefix + id, ActivityCard::cardHeight});
    m_collectLeaving = animate;
    m_stack->setRows(std::move(rows), otherList);
    m_collectLeaving = false;

    if (shown.isEmpty()) {
        std::optional<HeaderButton> button;
        if (!m_earlier.isEmpty())
            button = HeaderButton{QStringLiteral("Earlier"), m_toggleEarlier};
        m_empty = new Empty(QStringLiteral("bell.slash"), QStringLiteral("Nothing new"), button, this);
        m_column->insertWidget(0, m_empty, 1);
        m_scroll->hide();
        return;
    }

    if (earlier)
        m_header = Header::earlier(m_toggleEarlier, [this] { restoreAll(); }, this);
    else {
        std::optional<HeaderButton> secondary;
        if (!m_earlier.isEmpty())
            secondary = HeaderButton{QStringLiteral("Earlier"), m_toggleEarlier};
        const auto clearAll = m_actions.clearAllNotifications;
        m_header = new Header(QStringLiteral("ACTIVITY"), std::nullopt, secondary, HeaderButton{QStringLiteral("Clear All"), [clearAll] {
                                                                                               if (clearAll)
                                                                                                   clearAll();
                                                                                           }},
                              this);
    }
    m_column->insertWidget(0, m_header);
    m_scroll->setFixedHeight(int(listHeight(shown.size())));
    m_scroll->verticalScrollBar()->setEnabled(shown.size() > visibleRows);
    m_scroll->show();

    if (animate) {
        // The rows built now move: from their old places, or growing in when new.
        constexpr double pitch = ActivityCard::cardHeight + rowSpacing;
        m_moving.clear();
        for (const Row& r : shownRows()) {
            Row moving = r;
            const auto was = before.constFind(r.id);
            moving.change = was == before.cend() ? Row::Change::enters : Row::Change::stays;
            if (was != before.cend())
                moving.fromDy = double(*was - shownIds.indexOf(r.id)) * pitch;
            m_moving.insert(r.id, moving);
        }
        m_reducedChange = VeskMotion::display().reduceMotion();
        m_listChange.setImmediately(0);
        m_listChange.animateTo(1, VeskMotion::choose(VeskMotion::listChange, m_reducedChange));
    }
}

QList<ActivityTab::Row> ActivityTab::shownRows() const
{
    QList<Row> out;
    for (QWidget* built : m_stack->builtRows()) {
        const ActivityCard* card = cardOf(built);
        if (!card)
            continue;
        Row r = m_moving.value(card->activity().id);
        r.id = card->activity().id;
        r.widget = built;
        r.layer = qobject_cast<LayerGraphicsEffect*>(built->graphicsEffect());
        out << r;
    }
    return out;
}

void ActivityTab::drawListChange(double t)
{
    t = std::clamp(t, 0.0, 1.0);
    const bool moving = !m_reducedChange;
    for (const Row& r : shownRows()) {
        if (!r.layer)
            continue;
        LayerEffect look;
        if (t < 1 && r.change == Row::Change::stays)
            look.dy = moving ? r.fromDy * (1 - t) : 0;
        if (t < 1 && r.change == Row::Change::enters) {
            look.scaleX = look.scaleY = moving ? 0.96 + 0.04 * t : 1;
            look.opacity = t;
        }
        r.layer->setLayer(look);
    }
    if (t >= 1) {
        m_moving.clear();
        for (Row& r : m_leaving)
            delete r.widget;
        m_leaving.clear();
        return;
    }
    for (Row& r : m_leaving) {
        if (!r.widget || !r.layer)
            continue;
        LayerEffect look;
        look.scaleX = look.scaleY = moving ? 1 - 0.04 * t : 1;
        look.opacity = 1 - t;
        r.layer->setLayer(look);
    }
}

LayerEffect ActivityTab::rowLook(const QString& id) const
{
    for (const QList<Row>& rows : {shownRows(), m_leaving})
        for (const Row& r : rows)
            if (r.id == id && r.widget && r.layer)
                return r.layer->layer();
    return {};
}

QList<QWidget*> ActivityTab::leavingRows() const
{
    QList<QWidget*> out;
    for (const Row& r : m_leaving)
        if (r.widget)
            out << r.widget.data();
    return out;
}

QList<ActivityCard*> ActivityTab::cards() const
{
    QList<ActivityCard*> out;
    for (QWidget* built : m_stack->builtRows())
        if (ActivityCard* card = cardOf(built))
            out << card;
    return out;
}

bool ActivityTab::scrollingEnabled() const { return m_scroll->verticalScrollBar()->isEnabled(); }

} // namespace vesk::HomeUI

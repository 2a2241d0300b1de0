#include "vesk/home/views/ActivityTab.h"

#include "vesk/core/Scheduler.h"
#include "vesk/home/views/HomeEmpty.h"
#include "vesk/home/views/HomeHeader.h"
#include "vesk/island/views/CardSwipe.h"
#include "vesk/island/views/ClearableRow.h"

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
      m_swipe(std::make_unique<CardSwipe>(*m_env.scheduler, m_env.engine))
{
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
    auto* list = new QWidget;
    list->setAutoFillBackground(false);
    m_rows = new QVBoxLayout(list);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(int(rowSpacing));
    m_scroll->setWidget(list);
    m_column->addWidget(m_scroll);
    m_column->addStretch(1);
    refresh();
}

ActivityTab::~ActivityTab()
{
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

void ActivityTab::refresh()
{
    const bool earlier = showsEarlier(m_earlier, m_showingEarlier);
    const QList<Activity>& shown = earlier ? m_earlier : m_items;

    // Every refresh runs on a later turn than the click that caused it, so the old parts can go now.
    delete m_header;
    m_header = nullptr;
    delete m_empty;
    m_empty = nullptr;
    while (QLayoutItem* old = m_rows->takeAt(0)) {
        delete old->widget();
        delete old;
    }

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
        m_header = new Header(QStringLiteral("EARLIER"), QStringLiteral("clock.arrow.circlepath"),
                              HeaderButton{QStringLiteral("Back"), m_toggleEarlier},
                              HeaderButton{QStringLiteral("Restore All"), [this] { restoreAll(); }}, this);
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
    for (const auto& activity : shown)
        m_rows->addWidget(row(activity, earlier));
    m_scroll->setFixedHeight(int(listHeight(shown.size())));
    m_scroll->verticalScrollBar()->setEnabled(shown.size() > visibleRows);
    m_scroll->verticalScrollBar()->setValue(0);
    m_scroll->show();
}

QList<ActivityCard*> ActivityTab::cards() const { return m_scroll->widget()->findChildren<ActivityCard*>(); }

bool ActivityTab::scrollingEnabled() const { return m_scroll->verticalScrollBar()->isEnabled(); }

} // namespace vesk::HomeUI

#include "vesk/home/views/ClipboardTab.h"

#include "vesk/core/MainThread.h"
#include "vesk/home/views/ClipCard.h"
#include "vesk/home/views/HomeEmpty.h"
#include "vesk/home/views/HomeHeader.h"
#include "vesk/home/views/LazyStack.h"
#include "vesk/home/views/SearchField.h"
#include "vesk/island/views/CardSwipe.h"
#include "vesk/island/views/ClearableRow.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace vesk::HomeUI {

bool ClipboardTab::showsEarlier(const ClipboardStore& store, bool showingEarlier)
{
    return showingEarlier && !store.earlier.value().isEmpty();
}

double ClipboardTab::listHeight(const QList<ClipboardStore::Item>& items)
{
    if (items.isEmpty())
        return noMatchesHeight;
    double sum = 0;
    for (qsizetype i = 0; i < items.size(); ++i) {
        sum += ClipCard::contentHeight(items[i]) + 41 + (i > 0 ? 8 : 0);
        if (sum >= maxListHeight)
            return maxListHeight;
    }
    return sum;
}

double ClipboardTab::height(const ClipboardStore& store, bool showingEarlier)
{
    const bool earlier = showsEarlier(store, showingEarlier);
    const auto& base = earlier ? store.earlier.value() : store.items.value();
    if (base.isEmpty())
        return emptyHeight;
    return listHeight(store.filtered(earlier)) + chromeHeight;
}

ClipboardTab::ClipboardTab(ClipboardStore& store, bool showingEarlier, std::function<void()> toggleEarlier, Clock now,
                           Scheduler& scheduler, AnimationEngine* engine, QWidget* parent)
    : QWidget(parent),
      m_store(store),
      m_showingEarlier(showingEarlier),
      m_toggleEarlier(std::move(toggleEarlier)),
      m_now(std::move(now)),
      m_engine(engine),
      m_swipe(std::make_unique<CardSwipe>(scheduler, engine))
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(8);
    m_search = new SearchField(this);
    connect(m_search, &SearchField::textEdited, this, [this](const QString& text) { m_store.query.set(text); });
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_scroll->setAttribute(Qt::WA_TranslucentBackground);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_stack = new LazyStack(
        m_scroll, 8, [this](qsizetype i) { return row(m_shown[i], m_shownEarlier); },
        [this](QWidget* built, qsizetype i) { return updateRow(built, m_shown[i]); });
    m_scroll->setWidget(m_stack);
    m_noMatches = new QLabel(QStringLiteral("No matches"), this);
    QFont font;
    font.setPointSizeF(12);
    font.setWeight(QFont::Medium);
    m_noMatches->setFont(font);
    m_noMatches->setAlignment(Qt::AlignCenter);
    m_noMatches->setFixedHeight(int(noMatchesHeight));
    m_noMatches->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 115);"));
    m_column->addWidget(m_search);
    m_column->addWidget(m_scroll);
    m_column->addWidget(m_noMatches);
    m_column->addStretch(1);

    const auto later = [this](const auto&) { scheduleRefresh(); };
    m_items = m_store.items.observe(later);
    m_earlier = m_store.earlier.observe(later);
    m_justCopied = m_store.justCopied.observe(later);
    m_query = m_store.query.observe(later);
    refresh();
}

ClipboardTab::~ClipboardTab()
{
    // The rows follow the swipe model: they go first.
    delete m_scroll;
    m_query.reset();
    m_store.query.set(QString());
}

void ClipboardTab::hideEvent(QHideEvent*)
{
    if (!m_store.query.value().isEmpty())
        m_store.query.set(QString());
}

void ClipboardTab::setShowingEarlier(bool showingEarlier)
{
    if (m_showingEarlier == showingEarlier)
        return;
    m_showingEarlier = showingEarlier;
    refresh();
}

void ClipboardTab::scheduleRefresh()
{
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    postToMain(this, [this] { refresh(); });
}

void ClipboardTab::restoreAll()
{
    m_store.restoreAll();
    if (m_showingEarlier && m_toggleEarlier)
        m_toggleEarlier();
}

QWidget* ClipboardTab::row(const ClipboardStore::Item& item, bool earlierList)
{
    const QUuid id = item.id;
    auto* card = new ClipCard(
        item, m_store.justCopied.value() == std::optional<QUuid>(id), !earlierList, [this, item] { m_store.copy(item); },
        [this, item] { m_store.togglePin(item); }, m_now, m_engine);
    if (earlierList) {
        card->setPointerGlow(ClipCard::accent());
        return card;
    }
    return new CardUI::ClearableRow(id.toString(QUuid::WithoutBraces).toUpper(), ClipCard::accent(), ClipCard::radius,
                                    [this, item] { m_store.moveToEarlier(item); }, card, *m_swipe, m_engine);
}

ClipCard* ClipboardTab::cardOf(QWidget* row)
{
    if (auto* card = qobject_cast<ClipCard*>(row))
        return card;
    if (auto* clearable = qobject_cast<CardUI::ClearableRow*>(row))
        return qobject_cast<ClipCard*>(clearable->content());
    return nullptr;
}

bool ClipboardTab::updateRow(QWidget* row, const ClipboardStore::Item& item)
{
    // A changed entry (pinned or unpinned) is built anew; the copy mark is set in place.
    ClipCard* card = cardOf(row);
    if (!card || !(card->item() == item))
        return false;
    card->setCopied(m_store.justCopied.value() == std::optional<QUuid>(item.id));
    return true;
}

void ClipboardTab::refresh()
{
    m_refreshPending = false;
    const bool earlier = showsEarlier(m_store, m_showingEarlier);
    const auto& base = earlier ? m_store.earlier.value() : m_store.items.value();

    // Every refresh runs on a later turn than the click that caused it, so the old parts can go now.
    delete m_header;
    m_header = nullptr;
    delete m_empty;
    m_empty = nullptr;

    if (base.isEmpty()) {
        std::optional<HeaderButton> button;
        if (!m_store.earlier.value().isEmpty())
            button = HeaderButton{QStringLiteral("Earlier"), m_toggleEarlier};
        m_empty = new Empty(QStringLiteral("bookmark"), QStringLiteral("Things you copy appear here"), button, this);
        m_column->insertWidget(0, m_empty, 1);
        m_search->hide();
        showRows({}, false);
        m_scroll->hide();
        m_noMatches->hide();
        if (!m_store.query.value().isEmpty())
            m_store.query.set(QString());
        return;
    }

    if (earlier)
        m_header = Header::earlier(m_toggleEarlier, [this] { restoreAll(); }, this);
    else {
        std::optional<HeaderButton> secondary;
        if (!m_store.earlier.value().isEmpty())
            secondary = HeaderButton{QStringLiteral("Earlier"), m_toggleEarlier};
        m_header = new Header(QStringLiteral("CLIPBOARD"), QStringLiteral("bookmark"), secondary,
                              HeaderButton{QStringLiteral("Clear"), [this] { m_store.clear(); }}, this);
    }
    m_column->insertWidget(0, m_header);
    m_search->setText(m_store.query.value());
    m_search->show();

    QList<ClipboardStore::Item> shown = m_store.filtered(earlier);
    if (shown.isEmpty()) {
        showRows({}, earlier);
        m_scroll->hide();
        m_noMatches->show();
        return;
    }
    m_noMatches->hide();
    const double height = listHeight(shown);
    m_scroll->setFixedHeight(int(height));
    m_stack->setVisibleHeight(height);
    m_scroll->verticalScrollBar()->setEnabled(height >= maxListHeight);
    showRows(std::move(shown), earlier);
    m_scroll->show();
}

void ClipboardTab::showRows(QList<ClipboardStore::Item> shown, bool earlierList)
{
    const bool otherList = earlierList != m_shownEarlier;
    m_shown = std::move(shown);
    m_shownEarlier = earlierList;
    // Keyed by list too: an entry restored from the earlier list becomes a swipeable row.
    const QString prefix = earlierList ? QStringLiteral("earlier:") : QStringLiteral("current:");
    QList<LazyStack::Row> rows;
    rows.reserve(m_shown.size());
    for (const auto& item : std::as_const(m_shown))
        rows.append({prefix + item.id.toString(QUuid::WithoutBraces), std::ceil(ClipCard::contentHeight(item) + 41)});
    m_stack->setRows(std::move(rows), otherList);
}

QList<ClipCard*> ClipboardTab::cards() const
{
    QList<ClipCard*> out;
    for (QWidget* row : m_stack->builtRows())
        if (ClipCard* card = cardOf(row))
            out << card;
    return out;
}

bool ClipboardTab::showsNoMatches() const { return !m_noMatches->isHidden(); }

} // namespace vesk::HomeUI

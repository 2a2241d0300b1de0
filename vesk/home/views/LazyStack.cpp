#include "vesk/home/views/LazyStack.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace vesk::HomeUI {

LazyStack::LazyStack(QScrollArea* scroll, double spacing, Build build, Update update, QWidget* parent)
    : QWidget(parent)
    , m_scroll(scroll)
    , m_spacing(spacing)
    , m_build(std::move(build))
    , m_update(std::move(update))
{
    // The scroll area fills the widget it holds with the palette's window colour (it sets
    // autoFillBackground when given it): the rows draw on the island's material instead.
    setAttribute(Qt::WA_NoSystemBackground);
    setFixedHeight(0);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { fill(); });
    m_scroll->viewport()->installEventFilter(this);
}

void LazyStack::setVisibleHeight(double height)
{
    if (m_visibleHeight == height)
        return;
    m_visibleHeight = height;
    fill();
}

double LazyStack::contentHeight() const
{
    if (m_rows.isEmpty())
        return 0;
    return m_tops.last() + m_rows.last().height;
}

void LazyStack::setRows(QList<Row> rows, bool fromTop)
{
    m_rows = std::move(rows);
    m_tops.resize(m_rows.size());
    m_index.clear();
    m_index.reserve(m_rows.size());
    double y = 0;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        m_tops[i] = y;
        y += m_rows[i].height + m_spacing;
        m_index.insert(m_rows[i].key, i);
    }
    // Rows that stay are brought up to date; those that left the list go.
    for (auto it = m_built.begin(); it != m_built.end();) {
        const auto at = m_index.constFind(it.key());
        const bool gone = at == m_index.cend();
        if (gone || !m_update(it.value(), *at)) {
            QWidget* old = it.value();
            const QString key = it.key();
            it = m_built.erase(it);
            release(key, old, gone);
        } else {
            ++it;
        }
    }
    m_parked.removeIf([this](const std::pair<QString, QWidget*>& parked) {
        if (m_index.contains(parked.first))
            return false;
        discard(parked.second);
        return true;
    });
    m_filling = true; // the resize and scroll below must not fill before the rows are all set
    if (fromTop)
        m_scroll->verticalScrollBar()->setValue(0);
    setFixedHeight(int(std::ceil(contentHeight())));
    m_filling = false;
    fill();
}

qsizetype LazyStack::indexAt(double y) const
{
    const auto after = std::upper_bound(m_tops.cbegin(), m_tops.cend(), y);
    return std::clamp<qsizetype>(qsizetype(after - m_tops.cbegin()) - 1, 0, m_rows.size() - 1);
}

void LazyStack::fill()
{
    if (m_filling)
        return;
    m_filling = true;
    const double visible = m_visibleHeight > 0 ? m_visibleHeight : m_scroll->viewport()->height();
    // The scroll bar may not know the new height yet: the top is clamped to what the rows allow.
    const double top =
        std::clamp(double(m_scroll->verticalScrollBar()->value()), 0.0, std::max(0.0, contentHeight() - visible));
    qsizetype first = 0;
    qsizetype last = -1;
    if (!m_rows.isEmpty()) {
        first = std::max<qsizetype>(indexAt(top) - ahead, 0);
        last = std::min<qsizetype>(indexAt(top + visible) + ahead, m_rows.size() - 1);
    }
    for (auto it = m_built.begin(); it != m_built.end();) {
        const qsizetype index = m_index.value(it.key(), -1);
        if (index < first || index > last) {
            QWidget* old = it.value();
            const QString key = it.key();
            it = m_built.erase(it);
            park(key, old);
        } else {
            ++it;
        }
    }
    for (qsizetype i = first; i <= last; ++i) {
        QWidget*& row = m_built[m_rows[i].key];
        if (!row)
            row = unpark(m_rows[i].key, i);
        if (!row) {
            row = m_build(i);
            row->setParent(this);
        }
        row->setGeometry(0, int(std::lround(m_tops[i])), width(), int(std::ceil(m_rows[i].height)));
        row->show();
    }
    m_filling = false;
}

void LazyStack::release(const QString& key, QWidget* row, bool gone)
{
    if (m_release) {
        m_release(key, row, gone);
        return;
    }
    discard(row);
}

void LazyStack::park(const QString& key, QWidget* row)
{
    row->hide();
    m_parked.append({key, row});
    if (m_parked.size() > parkedRows)
        discard(m_parked.takeFirst().second);
}

QWidget* LazyStack::unpark(const QString& key, qsizetype index)
{
    for (qsizetype p = 0; p < m_parked.size(); ++p) {
        if (m_parked[p].first != key)
            continue;
        QWidget* row = m_parked.takeAt(p).second;
        if (m_update(row, index))
            return row;
        discard(row);
        return nullptr;
    }
    return nullptr;
}

void LazyStack::discard(QWidget* row)
{
    // Not deleted at once: the row may be the receiver of the event that scrolled it away.
    row->hide();
    row->deleteLater();
}

QWidget* LazyStack::builtRow(qsizetype index) const
{
    if (index < 0 || index >= m_rows.size())
        return nullptr;
    return m_built.value(m_rows[index].key);
}

QList<QWidget*> LazyStack::builtRows() const
{
    QList<std::pair<qsizetype, QWidget*>> ordered;
    for (auto it = m_built.cbegin(); it != m_built.cend(); ++it)
        ordered.append({m_index.value(it.key()), it.value()});
    std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<QWidget*> out;
    for (const auto& [index, row] : ordered)
        out << row;
    return out;
}

void LazyStack::scrollToRow(qsizetype index)
{
    if (index < 0 || index >= m_rows.size())
        return;
    QScrollBar* bar = m_scroll->verticalScrollBar();
    const double visible = m_visibleHeight > 0 ? m_visibleHeight : m_scroll->viewport()->height();
    const int top = int(std::lround(m_tops[index]));
    const int bottom = int(std::ceil(m_tops[index] + m_rows[index].height));
    if (top < bar->value())
        bar->setValue(top);
    else if (bottom > bar->value() + visible)
        bar->setValue(bottom - int(visible));
}

void LazyStack::resizeEvent(QResizeEvent*)
{
    fill();
}

bool LazyStack::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        fill();
    return QWidget::eventFilter(watched, event);
}

} // namespace vesk::HomeUI

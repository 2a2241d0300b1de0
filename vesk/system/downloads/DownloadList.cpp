#include "vesk/system/downloads/DownloadList.h"

#include <algorithm>

namespace vesk {

void DownloadList::upsert(const DownloadInfo& info, bool finished)
{
    QList<Item> list = m_items.value();
    auto it = std::find_if(list.begin(), list.end(), [&](const Item& i) { return i.info.id == info.id; });
    if (it != list.end()) {
        it->info = info;
        it->done = it->done || finished;
    } else {
        list.append(Item{info, finished});
    }
    m_items.set(std::move(list));
}

void DownloadList::remove(const QString& id)
{
    QList<Item> list = m_items.value();
    list.removeIf([&](const Item& i) { return i.info.id == id; });
    m_items.set(std::move(list));
}

void DownloadList::clear() { m_items.set({}); }

bool DownloadList::allDone() const
{
    const QList<Item>& list = m_items.value();
    return !list.isEmpty() && std::all_of(list.begin(), list.end(), [](const Item& i) { return i.done; });
}

std::optional<double> DownloadList::doneFraction() const
{
    const QList<Item>& list = m_items.value();
    const auto done = std::count_if(list.begin(), list.end(), [](const Item& i) { return i.done; });
    if (done == 0)
        return std::nullopt;
    return double(done) / double(list.size());
}

} // namespace vesk

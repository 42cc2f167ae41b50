/*
 * Keeps a list of pages with the byte size of the layer each holds, oldest entry first, and takes
 * entries off the front while their sum exceeds the budget.
 */
#include "control/LayerCache.h"

#include "control/PageRender.h"

void LayerCache::setBudget(qint64 bytes)
{
    m_budget = bytes;
    trim();
}

qint64 LayerCache::usedBytes() const
{
    qint64 used = 0;
    for (const auto &entry : m_order)
        used += entry.second;
    return used;
}

void LayerCache::kept(PageRender *page, qint64 bytes)
{
    forget(page);
    m_order.append(qMakePair(page, bytes));
    trim();
}

void LayerCache::forget(PageRender *page)
{
    for (int i = 0; i < m_order.size(); ++i) {
        if (m_order.at(i).first == page) {
            m_order.removeAt(i);
            return;
        }
    }
}

bool LayerCache::holds(const PageRender *page) const
{
    for (const auto &entry : m_order)
        if (entry.first == page)
            return true;
    return false;
}

void LayerCache::trim()
{
    while (!m_order.isEmpty() && usedBytes() > m_budget) {
        // The entry leaves the list before the page is told: dropKeptLayer calls forget on this
        // same list and then finds nothing to remove.
        PageRender *oldest = m_order.takeFirst().first;
        oldest->dropKeptLayer();
    }
}

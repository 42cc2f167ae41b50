#pragma once
// The base layers that hidden pages keep, so that showing a page again puts its layer back instead
// of painting every stroke. Bounded by a memory budget: past it, the layer of the page shown least
// recently goes first.
#include <QList>
#include <QObject>
#include <QPair>

class PageRender;

class LayerCache : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 DefaultBudgetBytes = 64 * 1024 * 1024;

    explicit LayerCache(QObject *parent = nullptr) : QObject(parent) {}

    void setBudget(qint64 bytes);
    qint64 budget() const { return m_budget; }
    qint64 usedBytes() const;
    // The page keeps a layer of `bytes`, as the most recently shown page.
    void kept(PageRender *page, qint64 bytes);
    // The page no longer keeps a layer.
    void forget(PageRender *page);
    bool holds(const PageRender *page) const;

private:
    void trim();

    qint64 m_budget = DefaultBudgetBytes;
    // Least recently shown first.
    QList<QPair<PageRender *, qint64>> m_order;
};

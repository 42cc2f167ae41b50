#pragma once
// The document manager's page bars: the page control bar of decks and H5 pages, the H5 pages'
// scroll bar, in the board's scroll frame, and their refresh bar. Holds no state; main thread only.
#include "docmanager/DocPageBars.h"

class PageBarFactory : public DocPageBars
{
public:
    // The one the teacher's board hands down: it outlives every document.
    static PageBarFactory *shared();

    QWidget *createControlBar(const QString &docId, SlideAdapter *adapter) override;
    QWidget *createScrollBar(const QString &docId, SlideAdapter *adapter, QWidget *host, QWidget *controlBar) override;
    QWidget *createTopControlBar(SlideAdapter *adapter) override;
    void showBar(QWidget *bar) override;
    void hideBar(QWidget *bar) override;
    void adjustScrollStep(QWidget *scrollBar) override;
    void attachScrollBar(QWidget *host, QWidget *scrollBar) override;
    void detachScrollBar(QWidget *host) override;
};

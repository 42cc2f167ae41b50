/*
 * Ties a page bar to the web document: flips made on the bar arrive in slot_slidePageFlipped and
 * leave as signal_gotopage, while show and hide move the bar along with the base view. The bar is
 * a child of the container's parent widget, which may delete it first, so pageBar_ is tested
 * before use outside the constructor.
 */
#include "adapter/docadapter/StudentWebPPTAdapter.h"

#include "view/pagecontrol/RyPageControlBar.h"

#include <QWidget>

StudentWebPPTAdapter::StudentWebPPTAdapter(const QString &docId, QWidget *container, int docType)
    : CefWebPPTAdapterAsync(docId, container, docType),
      pageBar_(new RyPageControlBar(docId, container ? container->parentWidget() : nullptr))
{
    pageBar_->setup();
    connect(pageBar_.data(), &PagesControlBar::signal_slidePageFlipped, this,
            &StudentWebPPTAdapter::slot_slidePageFlipped);
    pageBar_->setDisplayEnabled(false);
    pageBar_->hideBar();
    pageBar_->setSlideAdapter(this);
}

StudentWebPPTAdapter::~StudentWebPPTAdapter()
{
    // Null when the parent widget has already deleted the bar, and deleting null does nothing.
    delete pageBar_.data();
}

RyPageControlBar *StudentWebPPTAdapter::pageBar() const
{
    return pageBar_;
}

// Centred, with one bar height left free beneath: a 200x40 bar in a 1000x600 parent goes to (400,
// 520) and ends at 560.
QPoint StudentWebPPTAdapter::barPosition(const QSize &parent, const QSize &bar)
{
    return QPoint((parent.width() - bar.width()) / 2, parent.height() - 2 * bar.height());
}

void StudentWebPPTAdapter::placeBar()
{
    if (!pageBar_)
        return;
    if (QWidget *parent = pageBar_->parentWidget())
        pageBar_->move(barPosition(parent->size(), pageBar_->size()));
}

void StudentWebPPTAdapter::show()
{
    CefWebPPTAdapterAsync::show();
    if (!pageBar_)
        return;
    placeBar();
    pageBar_->showBar();
    pageBar_->raise();
}

void StudentWebPPTAdapter::hide()
{
    if (pageBar_) {
        pageBar_->setDisplayEnabled(false);
        pageBar_->hideBar();
    }
    CefWebPPTAdapterAsync::hide();
}

void StudentWebPPTAdapter::setControlBarParent(QWidget *parent)
{
    if (!pageBar_)
        return;
    // Qt hides a widget whose parent changes and moves it to (0, 0), so the bar needs the next
    // show() to be placed and seen again.
    pageBar_->setParent(parent);
}

void StudentWebPPTAdapter::slot_sizechang()
{
    placeBar();
}

void StudentWebPPTAdapter::slot_slidePageFlipped(QString docId, int page, int step)
{
    // A flip made before the page has loaded is dropped, not kept for later.
    if (isPageLoaded())
        emit signal_gotopage(docId, page, step);
}

/*
 * Ties a page bar supplied by the host to the page bridge's life: show and hide carry the bar
 * along, and its page turns leave as a signal. Without a bar the adapter still works as the plain
 * page bridge, so each use of the pointer allows for null.
 */
#include "modules/cef-web-adapter/StudentWebPPTAdapter.h"

#include "modules/cef-web-adapter/WebSlideHost.h"

#include <QWidget>

StudentWebPPTAdapter::StudentWebPPTAdapter(const QString &docId, QWidget *container, int docType)
    : CefWebPPTAdapterAsync(docId, container, docType),
      pageBar_(webSlideHost().createStudentPageBar(docId, this, container ? container->parentWidget() : nullptr))
{
    // The host returns a plain QWidget, so the signal is matched by its text at run time; a
    // changed signature would fail only then.
    if (pageBar_)
        connect(pageBar_.data(), SIGNAL(signal_slidePageFlipped(QString, int, int)), this,
                SLOT(slot_slidePageFlipped(QString, int, int)));
}

StudentWebPPTAdapter::~StudentWebPPTAdapter()
{
    delete pageBar_.data();
}

QWidget *StudentWebPPTAdapter::pageBar() const
{
    return pageBar_;
}

// A 200x40 bar in an 800x600 parent lands at (300, 520), leaving one bar height free beneath it.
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
    webSlideHost().showPageBar(pageBar_);
    pageBar_->raise();
}

void StudentWebPPTAdapter::hide()
{
    if (pageBar_)
        webSlideHost().hidePageBar(pageBar_);
    CefWebPPTAdapterAsync::hide();
}

void StudentWebPPTAdapter::setControlBarParent(QWidget *parent)
{
    if (!pageBar_)
        return;
    // QWidget::setParent hides the bar and moves it to the new parent's origin; show() or
    // slot_sizechang() places it again.
    pageBar_->setParent(parent);
}

void StudentWebPPTAdapter::slot_sizechang()
{
    placeBar();
}

void StudentWebPPTAdapter::slot_slidePageFlipped(QString docId, int page, int step)
{
    // A turn made before the page is loaded is dropped, not kept for later.
    if (isPageLoaded())
        emit signal_gotopage(docId, page, step);
}

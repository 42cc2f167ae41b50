#pragma once
// The document interface the document bars drive: paging, reload and vertical scrolling of one
// open document, and the signals through which the document reports its state. Each document
// kind implements it; the bars bind one adapter and never own it.
#include <QObject>
#include <QPoint>
#include <QSize>

class SlideAdapter : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Ask the document to show a page; the result is only logged by the callers.
    virtual bool toFirstPage() = 0;
    virtual bool toPreviousPage() = 0;
    virtual bool toNextPage() = 0;
    virtual bool toLastPage() = 0;
    virtual bool toPage(int pageIndex, int stepIndex) = 0;
    // Pages of the open document; 0 until the document has reported them.
    virtual int getPageCount() = 0;
    // 1-based page and animation step shown.
    virtual int currentPageIndex() = 0;
    virtual int currentStepIndex() = 0;
    // Reloads the document's view.
    virtual void refresh() = 0;
    // Scrolls the content to a vertical offset; the document reports it with signal_updateScrollOffset.
    virtual void scrollTo(int offset) = 0;
    virtual int scrollOffset() = 0;
    // Total content height in pixels; 0 until reported.
    virtual int contentHeight() = 0;
    // 2 PDF pages, 5 H5 courseware, 11 interactive course, 12 word document, 14 question
    // document; the document kind otherwise.
    virtual int subDocType() = 0;

signals:
    void signal_slideOpened(bool successed);
    void signal_slideWillEnd();
    void signal_loadend();
    // Web courseware: the page and step now shown.
    void signal_updateCurrentPage(int currentPage, int currentStep);
    void signal_retry();
    void signal_updateScrollOffset(int offset);
    // -1: the receiver reads contentHeight itself.
    void signal_updateVirovovuCanvasArea(int height);
    // The document now knows its source type.
    void signal_subTypeUpdate();
    // A click of the local user in the document (type 1), with the size of the view clicked.
    void signal_mouseClickedEvent(int type, QPoint pos, QSize size);
    // A page command for the other participants; an empty receiver means all of them.
    void signal_jsPenetrateCmd(QString docId, int pageNo, int step, QString cmd, QString receiver);
};

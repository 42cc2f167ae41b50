#pragma once
// The document interface the document bars drive: paging, reload and vertical scrolling of one
// open document, and the signals through which the document reports its state. Each document
// kind implements it; the bars bind one adapter and never own it.
#include <QEvent>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <QWidget>

class SlideAdapter : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // docId: the document's key among the teacher's set and the students' boards; container:
    // the host widget the kind builds its view in (not owned).
    SlideAdapter(const QString &docId, QWidget *container) : docId_(docId), container_(container) {}

    QString docId() const { return docId_; }
    QWidget *container() const { return container_; }

    // Operations every kind may override, in the order of the interface's virtual slots; the
    // bodies are what a kind without them answers.
    virtual bool openPresentation(const QString &path) = 0;
    virtual bool openPresentationWithBackups(const QString &path, const QStringList &backupUrls)
    {
        Q_UNUSED(backupUrls)
        return openPresentation(path);
    }
    // The view laid into the container's document area; null when the kind draws elsewhere.
    virtual QWidget *widget() { return nullptr; }
    virtual void startShow() {}
    // Reloads the document's view.
    virtual void refresh() = 0;
    virtual void updateLayout(bool) {}
    virtual void show() {}
    virtual void hide() {}
    virtual void close() {}
    virtual bool isLoaded() const { return true; }
    // Ask the document to show a page; the result is only logged by the callers.
    virtual bool toFirstPage() { return true; }
    virtual bool toPreviousPage() { return true; }
    virtual bool toNextPage() { return true; }
    virtual bool toLastPage() { return true; }
    virtual bool toPage(int pageIndex, int stepIndex)
    {
        Q_UNUSED(pageIndex) Q_UNUSED(stepIndex) return true;
    }
    virtual bool pageStepChanged(const QString &) { return true; }
    // Scrolls the content to a vertical offset; the document reports it with signal_updateScrollOffset.
    virtual bool scrollTo(int offset)
    {
        Q_UNUSED(offset) return true;
    }
    virtual bool scrollByRate(double, int) { return true; }
    virtual int getCurrentPageIndex() { return currentPageIndex(); }
    virtual int getCurrentStepIndex() { return currentStepIndex(); }
    virtual double getScrollRate()
    {
        const int height = getContentHeight();
        const int offset = getScrollOffset();
        return height == 0 || offset == 0 ? 0.0 : double(offset) / double(height);
    }
    // Pages of the open document; 0 until the document has reported them.
    virtual int getPageCount() { return 0; }
    virtual QString getPagesInfo() { return QStringLiteral("[]"); }
    virtual QString getSlideType() { return QString(); }
    virtual bool hasSlideApi() { return false; }
    virtual bool checkCapability(int) { return true; }
    virtual bool simulatedMouseEvent(const QString &, const QString &, int, int, int, int, int, bool) { return true; }
    virtual bool setSimulatedMouseEnabled(bool) { return true; }
    virtual bool isMediaDoc() { return false; }
    virtual void setDocName(const QString &) {}
    virtual int getContentHeight() const { return 0; }
    virtual int getScrollOffset() const { return 0; }
    virtual void setCoursewareAuthorized(bool) {}
    virtual void setControlBarParent(QWidget *) {}
    // The kind's own number (DocType::Type); getSyncDocType is what peers are told and the list saves.
    virtual int getDocType() const { return 0; }
    virtual int getSyncDocType() const { return getDocType(); }
    virtual void syncJsStatus(const QString &) {}
    virtual void installPageListeners() {}

    // What the boards and the document bars read besides the operations above.
    // Whether the document is the one laid in the board's document area: set when the area shows
    // it, cleared when the area turns to the video or another document takes its place.
    virtual void setAttached(bool attached) { attached_ = attached; }
    // The board laid out the frame the document is attached to; the document fits itself to it.
    virtual void onAttached(int) { updateLayout(false); }
    // 1-based page and animation step shown.
    virtual int currentPageIndex() { return 0; }
    virtual int currentStepIndex() { return 0; }
    virtual int scrollOffset() { return getScrollOffset(); }
    // Total content height in pixels; 0 until reported.
    virtual int contentHeight() { return getContentHeight(); }
    // 2 PDF pages, 5 H5 courseware, 11 interactive course, 12 word document, 14 question
    // document; the document kind otherwise.
    virtual int subDocType() { return getSyncDocType(); }

    bool isAttached() const { return attached_; }

    // A student's player asks the teacher to bring it in line ("control", "geometry").
    void requestSync(const QString &aspects);

signals:
    // A failure of the document (code, source word such as "initialize", description, help).
    void signal_exception(int code, QString source, QString desc, QString help);
    void signal_slideOpened(bool successed);
    // Declared for kinds that report it; no kind of this client raises it.
    void signal_slideOpenFailed();
    void signal_slideWillEnd();
    // Declared for kinds that report it; no kind of this client raises it.
    void signal_mouseEvent(QEvent::Type type, QPoint pos, QSize rect);
    // The document now knows its source type.
    void signal_subTypeUpdate();
    void signal_loadend();
    // A click of the local user in the document (type 1), with the size of the view clicked.
    void signal_mouseClickedEvent(int type, QPoint pos, QSize size);
    // A page command for the other participants; an empty receiver means all of them.
    void signal_jsPenetrateCmd(QString docId, int pageNo, int step, QString cmd, QString receiver);
    // Web courseware: the page and step now shown.
    void signal_updateCurrentPage(int currentPage, int currentStep);
    void signal_retry();
    void signal_updateScrollOffset(int offset);
    // -1: the receiver reads contentHeight itself.
    void signal_updateVirovovuCanvasArea(int height);

private:
    QString docId_;
    QPointer<QWidget> container_;
    bool attached_ = false;
};

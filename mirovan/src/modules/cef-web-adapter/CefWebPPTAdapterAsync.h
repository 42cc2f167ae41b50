#pragma once
// The H5 courseware adapter the client creates: never waits for the page. A load sequence
// advances on the page's asynchronous answers (its page object, source type, page count) until
// the document is announced opened; the four step commands run 500 ms after they are issued,
// in order; a page turn runs at once (a student's early one waits for the load); page, step,
// count and pages information are answered from the last known values while a fresh query goes
// out.
#include "modules/cef-web-adapter/CefWebPPTAdapter.h"

#include <QQueue>

class CefWebPPTAdapterAsync : public CefWebPPTAdapter
{
    Q_OBJECT
public:
    enum LoadingState { Unknown = 0, LoadStart, LoadEnd, GetSlideType, GetPageCount, LoadingCompleted };
    Q_ENUM(LoadingState)

    CefWebPPTAdapterAsync(const QString &docId, QWidget *container, int docType);
    ~CefWebPPTAdapterAsync() override;

    bool openPresentationWithBackups(const QString &url, const QStringList &backupUrls) override;
    bool toFirstPage() override;
    bool toPreviousPage() override;
    bool toNextPage() override;
    bool toLastPage() override;
    bool toPage(int pageNo, int step) override;
    int getCurrentPageIndex() const;
    int getCurrentStepIndex() const;
    int currentPageIndex() override { return getCurrentPageIndex(); }
    int currentStepIndex() override { return getCurrentStepIndex(); }
    QString getPagesInfo();
    void syncJsStatus(const QString &receiverId);
    void installPageListeners();
    void publishWaitEvalJs(const QString &script);
    void LoadingStateChange(LoadingState newState);
    void printPageToPdf(std::function<void(const QImage &, bool, QPointer<QObject>)> callback,
                        QPointer<QObject> context);

    LoadingState loadingState() const { return loading_state_; }
    WebSlideJsApi *slideJsApi() const { return slide_js_api_.get(); }
    int waitingCommands() const { return wait_eval_js_queue_.size(); }

    // The detection script a page answers with "object|source type|slides info".
    static QString slideTypeScript();
    static QString loadingStateName(int state);

signals:
    void signal_updateCurrentPage(int currentPage, int currentStep);
    void signal_updatePageCount(int count);
    void signal_updatePagesInfo(QString info);
    void signal_updateSlideType(QStringList strlist);

public slots:
    int getPageCount() override;
    void refresh() override;
    bool consumeWaitEvalJs();

protected slots:
    QString getSlideType();
    void onloadFinished() override;
    void loadFinishedDone() override;
    void slot_updateSlideType(QStringList strlist);
    void slot_updatePageCount(int page_count);

public slots:
    void slot_updateCurrentIndex();
    void onPageChanged() override;
    void slot_pageChanged(int pageNo, int highestStep) override;
    void slot_stepChanged(int pageNo, int step) override;

protected:
    void updateCurrentIndex() override;

private:
    bool queueStep(const char *name, bool refused, const QString &command, bool askAfter);
    void announce();

    int page_count_ = 0;
    QString pages_info_;
    int slide_type_retry_count_ = 0;
    int page_count_retry_count_ = 0;
    LoadingState loading_state_ = Unknown;
    QQueue<QString> wait_eval_js_queue_;
};

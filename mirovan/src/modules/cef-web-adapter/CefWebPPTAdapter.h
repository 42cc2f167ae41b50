#pragma once
// The document adapter of an H5 courseware page (and of PDF, Word and image-host documents the
// platform renders as pages): creates the browser view in the document area with the page's
// bridge object, loads the page from the package cache or the network (rotating through backup
// addresses on reload), turns what the page reports into the document signals, replays remote
// clicks without their echo, keeps long pages scrolled in step, and resumes the teacher at the
// page last shown with its strokes. Only ever created as the base of CefWebPPTAdapterAsync,
// which adds the load sequence and the page navigation.
#include "adapter/docadapter/SlideAdapter.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

class CefKVRDocJSSDK;
class ReportOnlineDocInfo;
class CefWebView;
class WebSlideJsApi;

class CefWebPPTAdapter : public SlideAdapter
{
    Q_OBJECT
public:
    CefWebPPTAdapter(const QString &docId, QWidget *container, int docType);
    ~CefWebPPTAdapter() override;

    QString getDocId() const { return doc_id_; }
    CefWebView *view() const;
    CefKVRDocJSSDK *bridge() const;

    bool openPresentation(const QString &path);
    virtual bool openPresentationWithBackups(const QString &url, const QStringList &backupUrls);
    void refresh() override;
    void updateLayout(bool);
    void show();
    void hide();
    void close();
    bool isLoaded() const { return opened_; }
    bool pageStepChanged(const QString &text);
    bool scrollTo(int offset) override;
    bool scrollByRate(double rate, int pageNo);
    double getScrollRate();
    bool simulatedMouseEvent(const QString &userId, const QString &userName, int type, int x, int y, int width,
                             int height, bool silent);
    bool setSimulatedMouseEnabled(bool enabled);
    bool checkCapability(int) override { return false; }
    int getContentHeight() const;
    int getScrollOffset() const;
    int getDocType() const { return 5; }
    int getSyncDocType() const;
    // Not virtual: no page kind answers these two differently.
    int getViewHeight() const;
    bool isPageLoaded() const { return loaded_; }
    QString subType() const { return sub_type_; }
    QString currentUrl() const { return current_url_; }
    int backupIndex() const { return backup_index_; }
    bool isOpenPending() const { return open_pending_; }

    // SlideAdapter's names for the same answers.
    int scrollOffset() override { return getScrollOffset(); }
    int contentHeight() override { return getContentHeight(); }
    int subDocType() override { return getSyncDocType(); }

    void notifyWebPageShow(bool shown);
    // A courseware message of another participant for this document's page.
    void onDocSendMessage(const QString &msg, const QString &content);

    // Replaces the network check of the backup rotation (tests; default: the system's).
    static void setOnlineCheck(std::function<bool()> check);

signals:
    void signal_onTitleChanged(QString title);
    void signal_retry();
    void signal_updateVirovovuScrollOffset4Student(QString docId, int offset);
    void signal_updateVirovovuCanvasArea4Student(QString docId, int width, int height);

public slots:
    // An "onlineDoc" command of the class; a "docSendMessage" for this document goes to the page.
    void onOnlineDocCommand(const QString &command);

protected slots:
    virtual void onloadFinished() = 0;
    void onloadFailed();
    void onCourseReady(bool ready);
    void delayJump();
    void delayScroll();
    void delayRecoverVirovovuData(int page_idx);
    void checkPdfPageCount();
    void onError(QString type, QString msg);
    void slot_mouseclick(int x, int y);
    void slot_internalVersion(QString version);
    void slot_coursewareLoadCompleted();
    virtual void slot_pageChanged(int pageNo, int highestStep) = 0;
    virtual void slot_stepChanged(int pageNo, int step) = 0;
    void slot_jspenetratecmd(int pageNo, int step, QString cmd);
    void updateVirovovuCanvasArea4Student(int height);
    void updateScrollOffset4Student(int offset);
    virtual void onPageChanged() = 0;
    virtual void loadFinishedDone() = 0;
    void slot_updateVirovovuCanvasArea(int height);
    void slot_updateScrollOffset(int offset);

protected:
    virtual void updateCurrentIndex() = 0;
    void loadUrlFromCacheIfNeeded(const QString &url);
    void endPending();
    bool isTeacher() const;
    bool hasUser() const;
    // The open report: the request for the address, then (by the load sequence) its result.
    void startOpenReport(const QString &address);
    // The teacher's board keeps the strokes of the page being left.
    void saveStrokesOfCurrentPage();
    void showTip(const QString &tip);

    QString doc_id_;
    QPointer<QWidget> container_;
    QPointer<CefWebView> render_view_;
    QPointer<CefKVRDocJSSDK> web_adapter_;
    std::shared_ptr<WebSlideJsApi> slide_js_api_;
    bool opened_ = false;
    bool loaded_ = false;
    int current_slide_index_ = 0;
    int current_step_index_ = 0;
    int content_height_ = 0;
    int scroll_offset_ = 0;
    int scroll_target_ = 0;
    QString sub_type_;
    bool course_ready_ = false;
    bool course_ready_announced_ = false;
    int pending_goto_slide_index_ = -1;
    int pending_goto_step_index_ = -1;
    double pending_scroll_rate_ = 0.0;
    int pending_scroll_page_ = -1;
    bool scroll_pending_ = false;
    bool long_page_ = false;
    bool open_pending_ = false;
    bool mouse_simulation_enabled_ = true;
    struct SimulatedClick
    {
        int x;
        int y;
        qint64 expiry;
    };
    QList<SimulatedClick> simulated_clicks_;
    bool clicks_muted_ = false;
    std::unique_ptr<ReportOnlineDocInfo> open_report_;
    QString primary_url_;
    QString current_url_;
    QStringList backup_urls_;
    int backup_index_ = -1;
    bool tip_pending_ = false;
    QString pending_tip_;
    QString internal_version_;
    bool resume_done_ = false;
};

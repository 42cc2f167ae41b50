/*
 * Carries a courseware page from load start to opened through a chain of states, then handles page
 * turns and position reports. When the load finishes, the page is asked which slide object it
 * offers and then how many pages it has. Each answer arrives asynchronously, returns through a
 * queued signal and moves the chain on, and loadFinishedDone opens the document at the end. Turns
 * by one step, or to the first or last page, wait in a script queue, while jumps to a given page
 * run directly. The page position is stored zero-based and announced one-based.
 */
#include "modules/cef-web-adapter/CefWebPPTAdapterAsync.h"

#include "adapter/imsession/NotificationCenter.h"
#include "adapter/webadapter/PageBridgeCommon.h"
#include "logtext/LoggedMessage.h"
#include "model/serialization/serializationCenter.h"
#include "modules/cef-web-adapter/CefKVRDocJSSDK.h"
#include "modules/cef-web-adapter/H5PPTJsApi.h"
#include "modules/cef-web-adapter/WebPPTJsApi.h"
#include "modules/cef-web-adapter/WebSlideJsApi.h"
#include "modules/cef-web-view/CefWebView.h"
#include "report/modules/ReportOnlineDocInfo.h"

#include <QDebug>
#include <QImage>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <cmath>
#include <limits>

namespace {
// Only a number of the page is a count: a flag or a text is none, and a value beyond an int is
// refused before it is converted.
bool isInteger(const QVariant &value, int &out)
{
    if (value.userType() == QMetaType::Int) {
        out = value.toInt();
        return true;
    }
    if (value.userType() != QMetaType::Double)
        return false;
    const double number = value.toDouble();
    // Whole numbers pass and fractions do not: 3.0 gives 3, while 3.5 is refused. The range test
    // has to come before the cast, because converting a double outside the range of int is
    // undefined in C++. For example, 2147483648.0 is one above the maximum and is refused.
    if (!std::isfinite(number) || number != std::trunc(number) || number < std::numeric_limits<int>::min() ||
        number > std::numeric_limits<int>::max())
        return false;
    out = static_cast<int>(number);
    return true;
}

// These types recover the strokes at a different point: slot_pageChanged skips them, and
// updateCurrentIndex recovers them once the page has answered with its position.
bool isPrintOrWord(int syncDocType)
{
    return syncDocType == 2 || syncDocType == 12;
}
} // namespace

CefWebPPTAdapterAsync::CefWebPPTAdapterAsync(const QString &docId, QWidget *container, int docType)
    : CefWebPPTAdapter(docId, container, docType)
{
    // Both slots are queued so that they run from the event loop, after the code that emitted the
    // signal has returned. getPageCount may emit at once, while LoadingStateChange is still on the
    // stack, and a direct call would nest one state change inside another.
    connect(this, &CefWebPPTAdapterAsync::signal_updateSlideType, this, &CefWebPPTAdapterAsync::slot_updateSlideType,
            Qt::QueuedConnection);
    connect(this, &CefWebPPTAdapterAsync::signal_updatePageCount, this, &CefWebPPTAdapterAsync::slot_updatePageCount,
            Qt::QueuedConnection);
}

CefWebPPTAdapterAsync::~CefWebPPTAdapterAsync()
{
    qDebug() << "DocProcessTag:fun=" "CefWebPPTAdapterAsync::~CefWebPPTAdapterAsync";
}

QString CefWebPPTAdapterAsync::loadingStateName(int state)
{
    switch (state) {
    case LoadStart: return QStringLiteral("LoadStart");
    case LoadEnd: return QStringLiteral("LoadEnd");
    case GetSlideType: return QStringLiteral("GetSlideType");
    case GetPageCount: return QStringLiteral("GetPageCount");
    case LoadingCompleted: return QStringLiteral("LoadingCompleted");
    default: return QStringLiteral("Unknown");
    }
}

// Builds a script whose value is three fields joined by bars: the object name, the slide type and
// the name of the slide list. A page with only the playback controller answers
// "window.playbackController|web_ppt|", and a page with neither object answers "||". Both split
// into three fields, because empty ones are kept.
QString CefWebPPTAdapterAsync::slideTypeScript()
{
    return QStringLiteral(
               "var retval = '';if (window.slideAPI) {    retval += 'window.slideAPI';} else "
               "if(window.playbackController) {    retval += 'window.playbackController';} else {    retval += '';}"
               "retval += '|';")
           + QStringLiteral(
               "if (window.slideAPI && window.slideAPI.slideType) {    retval += window.slideAPI.slideType;} else "
               "if(window.playbackController){    retval += 'web_ppt';} else {    retval += '';}retval += '|';")
           + QStringLiteral(
               "if (window.slideAPI && window.slideAPI.slidesInfo) {    retval += 'window.slideAPI.slidesInfo';} "
               "else {    retval += '';}retval");
}

void CefWebPPTAdapterAsync::LoadingStateChange(LoadingState newState)
{
    qDebug().noquote() << "DocProcessTag:CefWebPPTAdapterAsync::LoadingStateChange"
                       << "[" + loadingStateName(loading_state_) + "] ==> [" + loadingStateName(newState) + "]";
    // Only the direct successor of the current state is accepted, so a repeated or late report
    // changes nothing. A second load-finished report during GetSlideType, for example, asks for
    // neither LoadEnd nor the type again. Code that must go back or skip a state sets
    // loading_state_ itself.
    if (newState != loading_state_ + 1)
        return;
    // The state is stored before the work starts, because the work depends on it: loadFinishedDone
    // returns at once unless the state is already LoadingCompleted.
    loading_state_ = newState;
    if (newState == GetSlideType)
        getSlideType();
    else if (newState == GetPageCount)
        getPageCount();
    else if (newState == LoadingCompleted)
        loadFinishedDone();
}

bool CefWebPPTAdapterAsync::openPresentationWithBackups(const QString &url, const QStringList &backupUrls)
{
    // Has no effect when a load is already under way or done, so an open that is refused below
    // leaves the running sequence as it was.
    LoadingStateChange(LoadStart);
    const bool opened = CefWebPPTAdapter::openPresentationWithBackups(url, backupUrls);
    // Refused only while a view is open: its bridge and view were connected by that open, and a
    // second connection would run every page report and every waiting command twice.
    if (!opened)
        return false;
    if (!isTeacher())
        connect(web_adapter_.data(), &CefKVRDocJSSDK::signal_pageChanged, this,
                &CefWebPPTAdapterAsync::slot_updateCurrentIndex);
    // A finished print releases the next waiting command before its 500 ms are over. The
    // connection is queued, so if a print ends while queueStep is still emitting its signal, the
    // command is in the queue by the time this slot runs.
    connect(render_view_.data(), &CefWebView::pdfPrintFinished, this, &CefWebPPTAdapterAsync::consumeWaitEvalJs,
            Qt::QueuedConnection);
    return true;
}

void CefWebPPTAdapterAsync::refresh()
{
    qDebug() << "DocProcessTag:CefWebPPTAdapterAsync::refresh";
    // Set directly, because LoadingStateChange refuses a step backwards. From here the next
    // load-finished report runs the whole sequence again, and a type or count answer that arrives
    // before then is ignored by its slot.
    loading_state_ = LoadStart;
    CefWebPPTAdapter::refresh();
}

void CefWebPPTAdapterAsync::onloadFinished()
{
    qDebug().noquote() << "DocProcessTag:CefWebPPTAdapterAsync::onloadFinished" << pagebridge::urlForLog(primary_url_);
    if (!render_view_)
        return;
    // Both calls are needed, since the chain does not jump from LoadStart to GetSlideType. If the
    // state is not LoadStart, the first call is refused, and a repeated report therefore does not
    // restart the questions.
    LoadingStateChange(LoadEnd);
    LoadingStateChange(GetSlideType);
}

QString CefWebPPTAdapterAsync::getSlideType()
{
    qDebug() << "DocProcessTag:CefWebPPTAdapterAsync::getSlideType";
    if (!slide_js_api_ || !web_adapter_)
        return QString();
    // The page may answer after this adapter is gone. The guarded pointer is then null and the
    // answer is dropped, and the other script callbacks here use the same guard.
    QPointer<CefWebPPTAdapterAsync> self(this);
    web_adapter_->evalJavaScriptAsync(slideTypeScript(), [self](const QVariant &answer) {
        if (!self)
            return;
        QStringList list;
        if (answer.type() == QVariant::String)
            list = answer.toString().split(QLatin1Char('|'));
        self->sub_type_ = list.size() == 3 ? list.at(1) : QString();
        // A page that names no type counts as "icourse". This is also set while the question is
        // still being repeated, and a later answer with a type replaces it.
        if (self->sub_type_.isEmpty())
            self->sub_type_ = QStringLiteral("icourse");
        emit self->signal_updateSlideType(list);
        qDebug().noquote() << "DocProcessTag:CefWebPPTAdapterAsync::getSlideType()" "slideType:" << loggedMessage(list);
    });
    // Returns the type known so far. The answer to this call may come later, so callers that need
    // it must wait for signal_updateSlideType.
    return sub_type_;
}

void CefWebPPTAdapterAsync::slot_updateSlideType(QStringList strlist)
{
    qDebug().noquote() << "DocProcessTag:CefWebPPTAdapterAsync::slot_updateSlideType" << loggedMessage(strlist);
    // Drops answers that arrive after the sequence has moved on or been restarted, so the
    // listeners below are installed once per load.
    if (loading_state_ != GetSlideType || !render_view_)
        return;
    // An answer without its three fields says no more than an empty one: the page may not have
    // made its object yet, so it is asked again like a page that offers none.
    const QString object = strlist.size() == 3 ? strlist.first() : QString();
    // An empty answer is asked again after a second while the counter is 0 to 3, which makes four
    // repeats. The fifth empty answer is accepted, and the load goes on without a slide object.
    if (object.isEmpty() && slide_type_retry_count_ <= 3) {
        ++slide_type_retry_count_;
        QTimer::singleShot(1000, this, &CefWebPPTAdapterAsync::getSlideType);
        return;
    }
    slide_type_retry_count_ = 0;
    if (object == QLatin1String("window.playbackController"))
        installPageListeners();
    // The script provider must be replaced before the state changes, because GetPageCount
    // immediately takes its script from it.
    slide_js_api_.reset(createWebSlideJsApi(object));
    if (object.isEmpty()) {
        // Without a slide object there is nothing to count, so the count state is skipped. Setting
        // it by hand makes LoadingCompleted the direct successor, which LoadingStateChange then
        // accepts.
        loading_state_ = GetPageCount;
        LoadingStateChange(LoadingCompleted);
    } else {
        LoadingStateChange(GetPageCount);
    }
}

int CefWebPPTAdapterAsync::getPageCount()
{
    qDebug() << "DocProcessTag:CefWebPPTAdapterAsync::getPageCount";
    if (!slide_js_api_ || !web_adapter_)
        return -1;
    const QString script = slide_js_api_->pageCountCmd();
    // A provider without a count script reports the count already known, so the load sequence
    // still gets its signal and does not stall here.
    if (script.isEmpty()) {
        emit signal_updatePageCount(page_count_);
        return page_count_;
    }
    QPointer<CefWebPPTAdapterAsync> self(this);
    web_adapter_->evalJavaScriptAsync(script, [self](const QVariant &answer) {
        if (!self)
            return;
        int count = 0;
        // An answer that is not a whole number becomes -1, which slot_updatePageCount treats as
        // not yet known and asks for again.
        self->page_count_ = isInteger(answer, count) ? count : -1;
        emit self->signal_updatePageCount(self->page_count_);
        qDebug() << "DocProcessTag:CefWebPPTAdapterAsync::getPageCount()" "page_count_:" << self->page_count_;
    });
    return page_count_;
}

void CefWebPPTAdapterAsync::slot_updatePageCount(int page_count)
{
    qDebug() << "DocProcessTag:CefWebPPTAdapterAsync::slot_updatePageCount" << page_count;
    if (loading_state_ != GetPageCount)
        return;
    // The decision uses the stored count, and the argument is only logged. A count of zero or less
    // is asked for again four times, a second apart. After that the load completes anyway, and
    // toNextPage treats such a count as unknown.
    if (page_count_ > 0 || page_count_retry_count_ > 3) {
        page_count_retry_count_ = 0;
        LoadingStateChange(LoadingCompleted);
        return;
    }
    ++page_count_retry_count_;
    QTimer::singleShot(1000, this, &CefWebPPTAdapterAsync::getPageCount);
}

QString CefWebPPTAdapterAsync::getPagesInfo()
{
    qDebug() << "DocProcessTag:CefWebPPTAdapterAsync::getPagesInfo";
    if (!slide_js_api_ || !web_adapter_)
        return QStringLiteral("[]");
    QPointer<CefWebPPTAdapterAsync> self(this);
    web_adapter_->evalJavaScriptAsync(slide_js_api_->pagesInfoCmd(), [self](const QVariant &answer) {
        if (!self)
            return;
        // Anything but a text becomes an empty JSON list, so receivers of the signal get a list
        // text even when the page has no information.
        self->pages_info_ = answer.type() == QVariant::String ? answer.toString() : QStringLiteral("[]");
        emit self->signal_updatePagesInfo(self->pages_info_);
        qDebug().noquote() << "DocProcessTag:CefWebPPTAdapterAsync::getPagesInfo()" "pages_info_:"
                           << loggedMessage(self->pages_info_);
    });
    return pages_info_;
}

void CefWebPPTAdapterAsync::loadFinishedDone()
{
    qDebug() << "DocProcessTag:CefWebPPTAdapterAsync::loadFinishedDone";
    if (loading_state_ != LoadingCompleted || !render_view_)
        return;
    // Must be set before the pending jump below: until loaded_ is true, toPage stores a student's
    // jump again instead of running it, and page reports are ignored.
    loaded_ = true;
    opened_ = true;
    emit signal_slideOpened(true);
    if (pending_goto_slide_index_ != -1)
        toPage(pending_goto_slide_index_, pending_goto_step_index_);
    if (isTeacher())
        QTimer::singleShot(1000, this, &CefWebPPTAdapterAsync::delayJump);
    const auto pathOf = [](const QString &url) { return QUrl(url).path(); };
    // Only the paths of the two addresses are compared, so a query added to the address does not
    // count as a backup. The report text is "backup,web_ppt" when the paths differ and ",web_ppt"
    // when they match.
    const QString origin = pathOf(render_view_->url()) != pathOf(primary_url_) ? QStringLiteral("backup") : QString();
    if (open_report_)
        open_report_->reportOpenDocResult(doc_id_, ReportOnlineDocInfo::DocOpSuccess, origin + "," + sub_type_,
                                          getSyncDocType());
    if (web_adapter_ && (dynamic_cast<WebPPTJsApi *>(slide_js_api_.get()) || dynamic_cast<H5PPTJsApi *>(slide_js_api_.get()))) {
        web_adapter_->runJavaScript(QStringLiteral("document.documentElement.style.backgroundColor='transparent'"));
        web_adapter_->runJavaScript(QStringLiteral("document.body.style.backgroundColor='transparent'"));
    }
    emit signal_subTypeUpdate();
    if (scroll_pending_)
        QTimer::singleShot(1000, this, &CefWebPPTAdapterAsync::delayScroll);
    emit signal_loadend();
}

bool CefWebPPTAdapterAsync::queueStep(const char *name, bool refused, const QString &command, bool askAfter)
{
    qDebug().noquote() << "DocProcessTag:fun=" << name << "  line=" << "   current pageid=" << current_slide_index_
                       << "  current stepid=" << current_step_index_;
    if (refused)
        return false;
    // The strokes are saved before the command is queued, while the current index still names the
    // page being left. Saving them later could file them under the new page.
    saveStrokesOfCurrentPage();
    emit NotificationCenter::instance()->signal_beforeChangeDocPage();
    publishWaitEvalJs(command);
    if (askAfter && isPrintOrWord(getSyncDocType()))
        updateCurrentIndex();
    return true;
}

bool CefWebPPTAdapterAsync::toFirstPage()
{
    // The arguments are evaluated before queueStep can refuse, so the command needs its own null
    // check besides the one in the refusal flag.
    return queueStep("CefWebPPTAdapterAsync::toFirstPage", !web_adapter_ || !slide_js_api_,
                     slide_js_api_ ? slide_js_api_->firstPageCmd() : QString(), false);
}

bool CefWebPPTAdapterAsync::toPreviousPage()
{
    return queueStep("CefWebPPTAdapterAsync::toPreviousPage",
                     !slide_js_api_ || (current_slide_index_ == 0 && current_step_index_ < 1),
                     slide_js_api_ ? slide_js_api_->previousStepCmd() : QString(), true);
}

bool CefWebPPTAdapterAsync::toNextPage()
{
    return queueStep("CefWebPPTAdapterAsync::toNextPage",
                     !slide_js_api_ || (page_count_ > 0 && page_count_ == current_slide_index_ + 1),
                     slide_js_api_ ? slide_js_api_->nextStepCmd() : QString(), true);
}

bool CefWebPPTAdapterAsync::toLastPage()
{
    return queueStep("CefWebPPTAdapterAsync::toLastPage", !slide_js_api_,
                     slide_js_api_ ? slide_js_api_->lastPageCmd() : QString(), false);
}

bool CefWebPPTAdapterAsync::toPage(int pageNo, int step)
{
    if (!hasUser())
        return false;
    if (!web_adapter_ || !slide_js_api_) {
        qDebug() << "DocProcessTag:CefWebPPTAdapterAsync::toPage web_adapter_ expired";
        return false;
    }
    // A teacher's jump runs at once, without waiting for loaded_ or passing through the script
    // queue.
    if (isTeacher()) {
        if (pageNo < 0 || step < 0)
            return false;
        saveStrokesOfCurrentPage();
        web_adapter_->runJavaScript(slide_js_api_->gotoPageCmd(pageNo, step, true));
        // True once the command ran, as every other document kind answers: the teacher's board
        // keeps its hold on the echoed page report only for a turn that ran.
        return true;
    }
    if (pageNo < 1 || step == -1) {
        qDebug() << "DocProcessTag:CefWebPPTAdapterAsync::toPage pageIndex or stepIndex not valid:" << pageNo << ","
                 << step;
        return false;
    }
    // A jump that arrives before the page is open is kept and reported as accepted. Only the
    // latest one is remembered, and loadFinishedDone runs it once the load completes.
    if (!loaded_) {
        pending_goto_slide_index_ = pageNo;
        pending_goto_step_index_ = step;
        qDebug() << "DocProcessTag:CefWebPPTAdapterAsync::toPage not load completed,pending_goto_slide_index";
        return true;
    }
    pending_goto_slide_index_ = -1;
    pending_goto_step_index_ = -1;
    long_page_ = false;
    qDebug() << "DocProcessTag:to page:pageIndex:" << pageNo << ",stepIndex:" << step;
    web_adapter_->runJavaScript(slide_js_api_->gotoPageCmd(pageNo, step, false));
    return true;
}

void CefWebPPTAdapterAsync::publishWaitEvalJs(const QString &script)
{
    // Each queued command starts its own timer, and each call of consumeWaitEvalJs takes one
    // command. With commands queued at 0 and 100 ms and a print ending at 200 ms, the first runs
    // at 200, the second at 500, and the timer at 600 finds the queue empty.
    wait_eval_js_queue_.enqueue(script);
    QTimer::singleShot(500, this, &CefWebPPTAdapterAsync::consumeWaitEvalJs);
    qDebug() << "publishWaitEvalJs" << wait_eval_js_queue_.size();
}

bool CefWebPPTAdapterAsync::consumeWaitEvalJs()
{
    if (wait_eval_js_queue_.isEmpty())
        return false;
    const QString script = wait_eval_js_queue_.dequeue();
    // The command has already left the queue here, so if the bridge is gone it is dropped and not
    // tried again.
    if (web_adapter_) {
        qDebug().noquote() << "fun=" "CefWebPPTAdapterAsync::consumeWaitEvalJs" "  line=" << script;
        web_adapter_->runJavaScript(script);
    }
    return true;
}

int CefWebPPTAdapterAsync::getCurrentPageIndex() const
{
    // One-based, with 1 as the answer while no page can be asked. The step from
    // getCurrentStepIndex is passed on as stored, with 0 as its fallback.
    return !slide_js_api_ || !web_adapter_ ? 1 : current_slide_index_ + 1;
}

int CefWebPPTAdapterAsync::getCurrentStepIndex() const
{
    return !slide_js_api_ || !web_adapter_ ? 0 : current_step_index_;
}

void CefWebPPTAdapterAsync::announce()
{
    emit signal_updateCurrentPage(current_slide_index_ + 1, current_step_index_);
    // The page is stored under the primary address, so it is found again whichever backup address
    // served the document. Until resume_done_ is set nothing is written, which keeps early page
    // reports from replacing the place saved before.
    if (isTeacher() && resume_done_)
        serializationCenter::instance()->savePageId(primary_url_, QString::number(current_slide_index_ + 1));
}

void CefWebPPTAdapterAsync::slot_pageChanged(int pageNo, int highestStep)
{
    qDebug() << "DocProcessTag:CefWebPPTAdapterAsync::slot_pageChanged for ppt,1 based pageindex:" << pageNo
             << highestStep;
    if (!loaded_)
        return;
    // The page reports one-based numbers: page 3 is stored as index 2 and announced as 3 again. A
    // new page starts at step 0, and highestStep is only logged.
    current_slide_index_ = pageNo - 1;
    current_step_index_ = 0;
    announce();
    if (isTeacher() && !isPrintOrWord(getSyncDocType()))
        delayRecoverVirovovuData(current_slide_index_ + 1);
}

void CefWebPPTAdapterAsync::slot_stepChanged(int pageNo, int step)
{
    if (!loaded_)
        return;
    qDebug() << "CefWebPPTAdapterAsync::slot_stepChanged,1 based pageindex:" << pageNo << step;
    current_slide_index_ = pageNo - 1;
    current_step_index_ = step;
    announce();
}

void CefWebPPTAdapterAsync::updateCurrentIndex()
{
    qDebug() << "DocProcessTag:CefWebPPTAdapterAsync::updateCurrentIndex";
    if (!slide_js_api_ || !web_adapter_) {
        qDebug() << "DocProcessTag:updateCurrentIndex:slideJsApi is null or web_adapter expired";
        return;
    }
    QPointer<CefWebPPTAdapterAsync> self(this);
    web_adapter_->evalJavaScriptAsync(slide_js_api_->pageStepStateCmd(), [self](const QVariant &answer) {
        if (!self)
            return;
        if (answer.type() == QVariant::String) {
            const QStringList fields = answer.toString().split(QLatin1Char('_'));
            // The first field is the zero-based page and the third is the step; the middle one is
            // not used. "4_7_2" gives index 4 and step 2, announced as page 5, step 2. Any other
            // shape keeps the old position, which is still announced.
            if (fields.size() == 3) {
                self->current_slide_index_ = fields.at(0).toInt();
                self->current_step_index_ = fields.at(2).toInt();
            }
        }
        self->announce();
        if (self->isTeacher())
            self->delayRecoverVirovovuData(self->current_slide_index_ + 1);
        qDebug() << "DocProcessTag:CefWebPPTAdapterAsync::updateCurrentIndex()" "0 base pageIndex:"
                 << self->current_slide_index_ << "stepIndex:" << self->current_step_index_;
    });
}

void CefWebPPTAdapterAsync::slot_updateCurrentIndex()
{
    updateCurrentIndex();
}

void CefWebPPTAdapterAsync::onPageChanged()
{
    qDebug() << "DocProcessTag:onPageChanged:doc sub type:" << getSyncDocType();
    // The position is asked for only when the page has given no internal version, the same
    // condition under which installPageListeners adds its handlers.
    if (internal_version_.isEmpty())
        updateCurrentIndex();
}

void CefWebPPTAdapterAsync::installPageListeners()
{
    if (!internal_version_.isEmpty() || !render_view_)
        return;
    // The controller counts slides from zero and slot_pageChanged expects one-based pages, hence
    // the + 1. The first slide with four animation steps is reported as page 1 with highest step
    // 3.
    render_view_->eval(QStringLiteral(
        "restrictedPlaybackController.slideChangeEvent().addHandler(function(slideIndex) {"
        "  console.log('slide changed: ' + slideIndex);"
        "  var slideStepMax = restrictedPlaybackController.currentSlide().animationSteps().count() - 1;"
        "  if (window.KVRDocJSSDK && window.KVRDocJSSDK.notifyPageChanged) {"
        "       window.KVRDocJSSDK.notifyPageChanged(slideIndex + 1, slideStepMax);     }"
        "});"
        "restrictedPlaybackController.stepChangeEvent().addHandler(function(stepIndex) {"
        "  console.log('step changed: ' + stepIndex);"
        "  if (window.KVRDocJSSDK && window.KVRDocJSSDK.notifyPageStepChanged) {"
        "       window.KVRDocJSSDK.notifyPageStepChanged(currentSlideIndex + 1, stepIndex);     }"
        "});"));
}

void CefWebPPTAdapterAsync::syncJsStatus(const QString &receiverId)
{
    if (!slide_js_api_ || !web_adapter_)
        return;
    qDebug().noquote() << "CefWebPPTAdapterAsync::syncJsStatus" << loggedMessage(receiverId);
    QPointer<CefWebPPTAdapterAsync> self(this);
    web_adapter_->evalJavaScriptAsync(slide_js_api_->jsStatusCmd(), [self, receiverId](const QVariant &answer) {
        // A status of two characters or fewer, such as "{}", holds no state worth sending. The
        // page and step sent along are those current when the answer arrives, not when it was
        // asked for.
        if (!self || answer.type() != QVariant::String || answer.toString().size() <= 2)
            return;
        emit self->signal_jsPenetrateCmd(self->doc_id_, self->current_slide_index_ + 1, self->current_step_index_,
                                         answer.toString(), receiverId);
    });
}

void CefWebPPTAdapterAsync::printPageToPdf(std::function<void(const QImage &, bool, QPointer<QObject>)> callback,
                                           QPointer<QObject> context)
{
    // A print asked before the page is open still answers, so its caller is not left waiting.
    if (!render_view_) {
        qWarning() << "CefWebPPTAdapterAsync::printPageToPdf: no page view to print";
        // The callback runs only while its context object still exists, and the false flag with an
        // empty image tells the caller that nothing was printed.
        if (context && callback)
            callback(QImage(), false, context);
        return;
    }
    // The file name uses the zero-based index, so the third page goes to page_2.pdf and printing
    // the same page again uses the same path.
    const QString path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/page_"
                         + QString::number(current_slide_index_) + ".pdf";
    render_view_->printToPDF(path, render_view_->width(), content_height_, std::move(callback), context);
}

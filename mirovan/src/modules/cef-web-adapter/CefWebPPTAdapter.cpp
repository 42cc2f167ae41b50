/*
 * Shows one online document in an embedded browser view and keeps its scrolling, clicks, page and
 * saved strokes in step with the class. Opening creates the view and its bridge, connects the
 * bridge's signals, adds a role parameter to the address and loads it, from the cache where
 * possible. Commands to the page go out as scripts through the bridge, while sizes, offsets,
 * clicks and errors come back as signals. An open-pending flag is set at opening and cleared once,
 * which tells the host that the next document may open. Timers may fire after the view is closed,
 * so the delayed steps test the view again.
 */
#include "modules/cef-web-adapter/CefWebPPTAdapter.h"

#include "ClientContext.h"
#include "adapter/docadapter/WebPPTCacheManager.h"
#include "adapter/webadapter/PageBridgeCommon.h"
#include "adapter/imsession/DefaultImSession.h"
#include "adapter/imsession/NotificationCenter.h"
#include "logtext/LoggedMessage.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "model/serialization/serializationCenter.h"
#include "modules/cef-web-adapter/CefKVRDocJSSDK.h"
#include "modules/cef-web-adapter/WebSlideHost.h"
#include "modules/cef-web-adapter/WebSlideJsApi.h"
#include "modules/cef-web-view/CefWebView.h"
#include "modules/cef-web-view/CefWebViewOsr.h"
#include "report/ReportFunctions.h"
#include "report/modules/ReportOnlineDocInfo.h"
#include "utils/ProcessFlag.h"
#include "utils/uisettings/UISettings.h"
#include "utils/viewutility/ViewUtility.h"
#include "virovovu/VirovovuContext.h"
#include "virovovu/VirovovuRoom.h"

#include <QDataStream>
#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkConfigurationManager>
#include <QTimer>
#include <QUrl>

namespace {
// Holds the single network check shared by all adapters, created on first use. It is returned by
// reference so that setOnlineCheck can replace it. The default asks the system anew on each call
// and so keeps no stale answer.
std::function<bool()> &onlineCheck()
{
    static std::function<bool()> check = [] { return QNetworkConfigurationManager().isOnline(); };
    return check;
}

// getSyncDocType turns these names back into codes, but not one to one: 11 and 13 both become
// "icourse", which maps back to 11. An unlisted type gives an empty name, and getSyncDocType then
// falls back to getDocType.
QString subTypeOfDocType(int docType)
{
    switch (docType) {
    case 2: return QStringLiteral("pdf");
    case 11:
    case 13: return QStringLiteral("icourse");
    case 12: return QStringLiteral("word");
    default: return QString();
    }
}

void autoToast(const QString &text)
{
    // An empty text shows nothing, which lets callers pass a tip that does not apply to the user.
    // Without a class board the toast is dropped as well.
    if (!text.isEmpty() && webSlideHost().hasClassBoard())
        showToast(AutoCloseToast, text, 3000);
}
} // namespace

// Replaces the check for every adapter in the process, not for one object. The function must not
// be empty: refresh calls it untested, and an empty std::function throws when called.
void CefWebPPTAdapter::setOnlineCheck(std::function<bool()> check)
{
    onlineCheck() = std::move(check);
}

CefWebPPTAdapter::CefWebPPTAdapter(const QString &docId, QWidget *container, int docType)
    : SlideAdapter(docId, container), doc_id_(docId), container_(container), sub_type_(subTypeOfDocType(docType))
{
}

CefWebPPTAdapter::~CefWebPPTAdapter()
{
    // close leaves the pending flag alone, so endPending has to follow it; otherwise a document
    // destroyed while still opening would hold up the ones waiting. It does nothing if the opening
    // has already ended.
    close();
    endPending();
}

CefWebView *CefWebPPTAdapter::view() const
{
    return render_view_;
}

CefKVRDocJSSDK *CefWebPPTAdapter::bridge() const
{
    return web_adapter_;
}

bool CefWebPPTAdapter::hasUser() const
{
    ClientContext *context = ClientContext::instance();
    return context && context->getCurrentUser();
}

// False also when there is no context or no user, so such a client takes the non-teacher path when
// a document is opened.
bool CefWebPPTAdapter::isTeacher() const
{
    ClientContext *context = ClientContext::instance();
    User *user = context ? context->getCurrentUser() : nullptr;
    return user && user->isTeacher();
}

bool CefWebPPTAdapter::openPresentation(const QString &path)
{
    return openPresentationWithBackups(path, QStringList());
}

bool CefWebPPTAdapter::openPresentationWithBackups(const QString &url, const QStringList &backupUrls)
{
    // One view per adapter: a second open is refused until close has cleared the pointer.
    if (render_view_)
        return false;
    open_pending_ = true;
    QStringList loggedBackups;
    for (const QString &backup : backupUrls)
        loggedBackups << pagebridge::urlForLog(backup);
    qDebug().noquote() << "DocProcessTag:openPresentationWithBackups:" << pagebridge::urlForLog(url)
                       << ",backupList:" << loggedBackups;
    // The two addresses part ways below. primary_url_ stays as given and is the key for saved
    // pages and strokes, while current_url_ gets the role parameter and is what gets loaded.
    primary_url_ = current_url_ = url;
    backup_urls_ = backupUrls;

    ClientContext *context = ClientContext::instance();
    // Class mode 3 gets the Osr view; any other mode, or no context, gets the plain one.
    CefWebView *view = context && context->getClassMode() == 3 ? new CefWebViewOsr(container_)
                                                                : new CefWebView(container_);
    // The view deletes itself when closed, so this class closes it and never deletes it.
    view->setAttribute(Qt::WA_DeleteOnClose);
    render_view_ = view;
    view->setup(new CefKVRDocJSSDK(view, this));
    // Read back through the view, so it must come after setup has installed the bridge.
    web_adapter_ = qobject_cast<CefKVRDocJSSDK *>(view->apiAdapter());

    view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    view->move(0, 0);
    if (container_)
        view->resize(container_->size());
    updateLayout(false);
    // A starting value until the page reports its real height. Being equal to the view height, it
    // does not count as a long page in scrollByRate.
    content_height_ = view->height();
    // pageStepChanged and the scroll calls test only the bridge before using this object, so it
    // has to exist whenever the bridge does.
    slide_js_api_ = std::make_shared<WebSlideJsApi>(QString());

    CefKVRDocJSSDK *bridge = web_adapter_;
    connect(bridge, &CefKVRDocJSSDK::signal_icourseReady, this, &CefWebPPTAdapter::onCourseReady);
    connect(bridge, &CefKVRDocJSSDK::signal_onError, this, &CefWebPPTAdapter::onError);
    connect(bridge, &CefKVRDocJSSDK::signal_mouseclick, this, &CefWebPPTAdapter::slot_mouseclick);
    // Queued connections run the slot from the event loop, after the page's call into the bridge
    // has returned.
    connect(bridge, &CefKVRDocJSSDK::signal_internalVersion, this, &CefWebPPTAdapter::slot_internalVersion,
            Qt::QueuedConnection);
    connect(bridge, &CefKVRDocJSSDK::signal_coursewareLoadCompleted, this,
            &CefWebPPTAdapter::slot_coursewareLoadCompleted, Qt::QueuedConnection);
    connect(bridge, &CefKVRDocJSSDK::signal_pageChangedPageIdAndStepCount, this,
            &CefWebPPTAdapter::slot_pageChanged, Qt::QueuedConnection);
    connect(bridge, &CefKVRDocJSSDK::signal_pageChangedPageIdAndStepId, this, &CefWebPPTAdapter::slot_stepChanged,
            Qt::QueuedConnection);
    connect(bridge, &CefKVRDocJSSDK::signal_jsPenetrateCmd, this, &CefWebPPTAdapter::slot_jspenetratecmd,
            Qt::QueuedConnection);
    // Queued so that the view, which deletes itself on closing, is not closed in the middle of the
    // bridge's own signal.
    connect(bridge, &CefWebAdapter::signal_closeWindow, view, &QWidget::close, Qt::QueuedConnection);
    connect(bridge, &CefWebAdapter::signal_retry, this, &CefWebPPTAdapter::signal_retry);
    // Slots run in the order they were connected, so the new height is stored before the adapter
    // passes the signal on. A listener that then calls getContentHeight reads the new value. The
    // scroll offset below relies on the same order.
    connect(bridge, &CefKVRDocJSSDK::signal_updateCanvasArea, this, &CefWebPPTAdapter::slot_updateVirovovuCanvasArea);
    connect(bridge, &CefKVRDocJSSDK::signal_updateCanvasArea, this, &SlideAdapter::signal_updateVirovovuCanvasArea);
    connect(bridge, &CefKVRDocJSSDK::signal_updateScrollOffset, this, &CefWebPPTAdapter::slot_updateScrollOffset);
    connect(bridge, &CefKVRDocJSSDK::signal_updateScrollOffset, this, &SlideAdapter::signal_updateScrollOffset);

    const bool teacher = isTeacher();
    // The teacher's own page changes set the index the class follows; other members' pages follow
    // the index (the asynchronous adapter connects them to its index update).
    if (teacher) {
        connect(bridge, &CefKVRDocJSSDK::signal_pageChanged, this, &CefWebPPTAdapter::onPageChanged);
    } else {
        // These listen to the adapter's own signals and not to the bridge, so the -1 that scrollTo
        // and scrollByRate emit arrives here too.
        connect(this, &SlideAdapter::signal_updateScrollOffset, this, &CefWebPPTAdapter::updateScrollOffset4Student);
        connect(this, &SlideAdapter::signal_updateVirovovuCanvasArea, this,
                &CefWebPPTAdapter::updateVirovovuCanvasArea4Student);
    }
    // The separator depends on whether the address already has a query: page becomes
    // page?role=student, and page?x=1 becomes page?x=1&role=student. Both parts go into one arg
    // call, so an escape such as %2F in the address is not taken for a place marker.
    const bool hasQuery = QUrl(current_url_).hasQuery();
    current_url_ = QString(hasQuery ? QStringLiteral("%1&%2") : QStringLiteral("%1?%2"))
                       .arg(current_url_, teacher ? QStringLiteral("type=thum") : QStringLiteral("role=student"));
    loadUrlFromCacheIfNeeded(current_url_);
    startOpenReport(current_url_);

    connect(bridge, &CefWebAdapter::signal_loadFinished, this, &CefWebPPTAdapter::onloadFinished);
    connect(bridge, &CefWebAdapter::signal_loadFailed, this, &CefWebPPTAdapter::onloadFailed);
    connect(view, &CefWebView::titleChanged, this, &CefWebPPTAdapter::signal_onTitleChanged);
    return true;
}

// Swaps in the cached address if there is one and reports that open separately; otherwise the
// address is loaded as given.
void CefWebPPTAdapter::loadUrlFromCacheIfNeeded(const QString &url)
{
    if (!web_adapter_)
        return;
    QString address = url;
    WebPPTCacheManager *cache = WebPPTCacheManager::instance();
    if (cache->isCached(url)) {
        address = cache->getCachedUrl(url);
        qDebug() << "WebPPTAdapter loadFrom Cache";
        // The reporter is made on first use here and in startOpenReport, because either can come
        // first: on a cached open this line runs before startOpenReport.
        if (!open_report_)
            open_report_ = std::make_unique<ReportOnlineDocInfo>();
        open_report_->sendOpenDocMsg(doc_id_, address, getDocType());
    }
    web_adapter_->load(address);
}

void CefWebPPTAdapter::startOpenReport(const QString &address)
{
    if (!open_report_)
        open_report_ = std::make_unique<ReportOnlineDocInfo>();
    open_report_->startOpenDoc(doc_id_, address, getDocType());
}

// Reloads the document, moving on to the next backup address each time. The load state is reset
// first, and the pending opening is ended so that a slow reload does not hold up other documents.
void CefWebPPTAdapter::refresh()
{
    emit signal_slideOpened(false);
    endPending();
    loaded_ = false;
    course_ready_ = false;
    resume_done_ = false;

    QString address = current_url_;
    // The index walks through the backups, then one place past the end, then back to -1. With two
    // backups and a start at -1 it runs 0, 1, 2, -1, 0. At 2 and -1 no backup is chosen and the
    // current address is used.
    if (!backup_urls_.isEmpty()) {
        if (backup_index_ < backup_urls_.size())
            ++backup_index_;
        else
            backup_index_ = -1;
    }
    // A backup is taken only while the network check says online; offline, the current address is
    // kept.
    if (backup_index_ >= 0 && backup_index_ < backup_urls_.size() && onlineCheck()())
        address = backup_urls_.at(backup_index_);
    // This test comes after the reset and the index step, so both happen even when there is no
    // view to reload.
    if (!render_view_)
        return;
    qDebug().noquote() << "webppt reloading : " << pagebridge::urlForLog(address);
    startOpenReport(address);
    // The cached package gets the role parameter as open gave it.
    if (WebPPTCacheManager::instance()->isCached(primary_url_))
        loadUrlFromCacheIfNeeded(current_url_);
    else if (web_adapter_)
        web_adapter_->setUrl(QUrl(address));
}

void CefWebPPTAdapter::updateLayout(bool)
{
    // Resizing waits for the event loop, so the parent's size is read after the current event has
    // been handled. The timer is tied to this object and dies with it, but the view can be closed
    // earlier and is tested again.
    QTimer::singleShot(1, this, [this] {
        qDebug() << "resize-hint:CefWebPPTAdapter::resize";
        if (!render_view_)
            return;
        QWidget *parent = render_view_->parentWidget();
        render_view_->move(0, 0);
        if (parent)
            render_view_->resize(parent->size());
        if (isVerboseLogEnabled() && parent) {
            qDebug() << "resize-hint:CefWebPPTAdapter::resize now:parent global:" << parent->mapToGlobal(QPoint());
            qDebug() << "resize-hint:CefWebPPTAdapter::resize now:render_view_ global:"
                     << render_view_->mapToGlobal(QPoint());
        }
    });
}

void CefWebPPTAdapter::show()
{
    if (render_view_)
        render_view_->setVisible(true);
    // A tip that showTip stored while the view was hidden is shown now, once.
    if (tip_pending_) {
        autoToast(pending_tip_);
        tip_pending_ = false;
        pending_tip_.clear();
    }
    notifyWebPageShow(true);
}

void CefWebPPTAdapter::hide()
{
    if (render_view_)
        render_view_->setVisible(false);
    notifyWebPageShow(false);
}

void CefWebPPTAdapter::close()
{
    opened_ = false;
    if (!render_view_)
        return;
    qDebug() << "CefWebPPTAdapter::close";
    CefWebView *view = render_view_;
    // Moving to a blank page first takes the document off the view before it is stopped and
    // closed.
    view->load(QStringLiteral("about:blank"));
    view->stop();
    view->close();
    // Only the pointer is dropped, as the view deletes itself. With it cleared, a second close
    // such as the destructor's returns early, and the adapter can open a document again.
    render_view_ = nullptr;
    qDebug() << "CefWebPPTAdapter::close end";
}

bool CefWebPPTAdapter::pageStepChanged(const QString &text)
{
    if (!web_adapter_)
        return false;
    web_adapter_->runJavaScript(slide_js_api_->pageStepChangedCmd(text));
    return true;
}

bool CefWebPPTAdapter::scrollTo(int offset)
{
    if (!web_adapter_)
        return false;
    scroll_target_ = offset;
    // Here -1 means the current content height; updateVirovovuCanvasArea4Student replaces it with
    // the real value.
    emit signal_updateVirovovuCanvasArea(-1);
    web_adapter_->runJavaScript(slide_js_api_->scrollToCmd(offset));
    return true;
}

// Scrolls to a share of the content height, or keeps the request until the page is ready for it.
// The result is false only without a view or bridge; a kept or skipped request counts as handled.
bool CefWebPPTAdapter::scrollByRate(double rate, int pageNo)
{
    if (!web_adapter_ || !render_view_) {
        qDebug() << "webadaper or webview is NULL. skip scroll message.";
        return false;
    }
    // A rate means something only once the page has loaded and is known to be taller than the
    // view. Until then the request is stored below.
    if (long_page_ && getContentHeight() != getViewHeight() && loaded_) {
        // A request for another page is dropped and not stored, since its rate belongs to that
        // page's height.
        if (pageNo != currentPageIndex()) {
            qDebug() << "scroll message dismatch current page index.";
            return true;
        }
        // The stored request has to be cleared before the signal below. For a non-teacher that
        // signal reaches updateVirovovuCanvasArea4Student, which would start another delayed
        // scroll if scroll_pending_ were still set.
        pending_scroll_rate_ = 0.0;
        pending_scroll_page_ = -1;
        scroll_pending_ = false;
        emit signal_updateVirovovuCanvasArea(-1);
        // The rate is a share of the whole content height: 0.25 of 2000 gives offset 500.
        // getScrollRate is the reverse, 500 / 2000 = 0.25.
        const int offset = static_cast<int>(getContentHeight() * rate);
        scroll_target_ = offset;
        web_adapter_->runJavaScript(slide_js_api_->scrollToCmd(offset));
        qDebug() << "scroll by rate: " << rate << " offset: " << offset << getContentHeight();
        return true;
    }
    // Only the latest request is kept. delayScroll replays it once a height greater than the
    // view's has been reported.
    pending_scroll_rate_ = rate;
    pending_scroll_page_ = pageNo;
    scroll_pending_ = true;
    qDebug() << "pending scroll message: rate " << rate;
    return true;
}

double CefWebPPTAdapter::getScrollRate()
{
    const int offset = getScrollOffset();
    const int height = getContentHeight();
    // The height test prevents a division by zero, and the cast keeps the fraction that integer
    // division would cut off.
    return offset == 0 || height == 0 ? 0.0 : double(offset) / height;
}

// Replays another member's click in this view, scaled from the sender's view size to this one.
// Each replayed click is remembered so that slot_mouseclick can recognise its echo and not send it
// on again.
bool CefWebPPTAdapter::simulatedMouseEvent(const QString &, const QString &, int, int x, int y, int width,
                                           int height, bool)
{
    if (!slide_js_api_ || !slide_js_api_->supportsMouseSimulation())
        return false;
    if (!mouse_simulation_enabled_ || !render_view_)
        return false;
    // The sender's view size scales the point: a size of 0 or less cannot be replayed.
    if (width <= 0 || height <= 0) {
        qWarning() << "simulatedMouseEvent refused: sender view size" << width << height;
        return false;
    }
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // Walks backwards because removeAt shifts the later entries, which have already been checked.
    for (int i = simulated_clicks_.size() - 1; i >= 0; --i) {
        if (simulated_clicks_.at(i).expiry < now)
            simulated_clicks_.removeAt(i);
    }
    if (clicks_muted_) {
        // Once muted, clicks stay refused until every remembered one has been echoed or has
        // expired, not just until the count falls below the limit.
        if (!simulated_clicks_.isEmpty())
            return false;
        clicks_muted_ = false;
        qDebug() << "simulatedMouseEvent simulating mouse event silent end";
    }
    if (simulated_clicks_.size() < 100) {
        // A click at x 50 in a sender view 200 wide lands at 200 in a view 800 wide. The product
        // is computed in 64 bits so that large coordinates do not overflow before the division.
        const int scaledX = static_cast<int>(qint64(x) * render_view_->width() / width);
        const int scaledY = static_cast<int>(qint64(y) * render_view_->height() / height);
        // Remembered before the click is made, so the entry is already there if the page reports
        // the click at once. It expires after 10 seconds in case no echo comes.
        simulated_clicks_.append({scaledX, scaledY, now + 10});
        render_view_->clickPos(scaledX, scaledY);
        return true;
    }
    // With 100 clicks still waiting for their echo, this one is refused and the muting starts.
    clicks_muted_ = true;
    qDebug() << "simulatedMouseEvent simulating mouse event silent begin";
    reportCommonTip(QStringLiteral("error"), QStringLiteral("simulatedMouseEvent-simulating-mouse-event-silent-begin"));
    return false;
}

bool CefWebPPTAdapter::setSimulatedMouseEnabled(bool enabled)
{
    mouse_simulation_enabled_ = enabled;
    return true;
}

// The stored height outlives the view, so 0 is returned once the view is closed; getScrollOffset
// does the same.
int CefWebPPTAdapter::getContentHeight() const
{
    return render_view_ ? content_height_ : 0;
}

int CefWebPPTAdapter::getScrollOffset() const
{
    return render_view_ ? scroll_offset_ : 0;
}

// Gives the type code from the sub-type name. The picture variants share the code of their plain
// form: "pdf_picture" gives 2, as "pdf" does. An unknown name falls back to the adapter's own
// type.
int CefWebPPTAdapter::getSyncDocType() const
{
    if (sub_type_ == QLatin1String("web_ppt"))
        return 5;
    if (sub_type_ == QLatin1String("pdf") || sub_type_ == QLatin1String("pdf_picture"))
        return 2;
    if (sub_type_ == QLatin1String("word") || sub_type_ == QLatin1String("word_picture"))
        return 12;
    if (sub_type_ == QLatin1String("icourse"))
        return 11;
    if (sub_type_ == QLatin1String("docqs"))
        return 14;
    return getDocType();
}

int CefWebPPTAdapter::getViewHeight() const
{
    return render_view_ ? render_view_->height() : 0;
}

void CefWebPPTAdapter::notifyWebPageShow(bool shown)
{
    if (!web_adapter_)
        return;
    const QString script = QStringLiteral("%1(%2)").arg(
        shown ? QStringLiteral("window.webAdapter.WebPageShow") : QStringLiteral("window.webAdapter.WebPageHide"),
        QString());
    web_adapter_->runJavaScript(script);
    qDebug().noquote() << "CefWebPPTAdapter::notifyWebPageShow" << script;
}

void CefWebPPTAdapter::onDocSendMessage(const QString &msg, const QString &content)
{
    if (web_adapter_)
        web_adapter_->onDocSendMessage(msg, content);
}

void CefWebPPTAdapter::onOnlineDocCommand(const QString &command)
{
    const QJsonObject object = QJsonDocument::fromJson(command.toUtf8()).object();
    // Only a docSendMessage command carrying this document's id is taken, so commands for other
    // documents pass by.
    if (object.value(QStringLiteral("cmd")).toString() != QLatin1String("docSendMessage")
        || object.value(QStringLiteral("docID")).toString() != doc_id_)
        return;
    // The body can be any JSON value, but a JSON document is written from an object or array. It
    // is therefore wrapped in a one-element array and the two brackets are cut off again: 5
    // becomes [5] and then 5, and a string keeps its quotes.
    const QJsonObject content = object.value(QStringLiteral("content")).toObject();
    const QByteArray bodyText =
        QJsonDocument(QJsonArray {content.value(QStringLiteral("body"))}).toJson(QJsonDocument::Compact);
    onDocSendMessage(content.value(QStringLiteral("msg")).toString(),
                     QString::fromUtf8(bodyText.mid(1, bodyText.size() - 2)));
}

void CefWebPPTAdapter::onloadFailed()
{
    qDebug() << "WebPPTAdapter onLoadFailed";
    autoToast(UISettings::instance()->getString(QStringLiteral("pptErrorHappened")));
    // A page that never loads must not hold the documents waiting behind it.
    endPending();
    emit signal_loadend();
}

void CefWebPPTAdapter::onCourseReady(bool ready)
{
    course_ready_ = ready;
    // Announced once, and only when the page has loaded as well.
    if (ready && loaded_ && !course_ready_announced_) {
        course_ready_announced_ = true;
        // A PDF can be ready before its page count is known, so its opening is announced by
        // checkPdfPageCount.
        if (sub_type_ == QLatin1String("pdf")) {
            checkPdfPageCount();
        } else {
            emit signal_slideOpened(true);
            emit signal_loadend();
        }
    }
    qDebug() << "DocProcessTag:for some doc onCourseReady:courseReady:" << ready;
}

// Asks again every second until there is at least one page. Closing the view ends the polling.
void CefWebPPTAdapter::checkPdfPageCount()
{
    if (!render_view_)
        return;
    if (getPageCount() > 0)
        emit signal_slideOpened(true);
    else
        QTimer::singleShot(1000, this, &CefWebPPTAdapter::checkPdfPageCount);
}

void CefWebPPTAdapter::onError(QString type, QString msg)
{
    // Errors matter only while the document is still loading; later ones are ignored.
    if (!render_view_ || loaded_)
        return;
    qDebug().noquote() << "DocProcessTag:on error:type:" << loggedMessage(type) << ",msg:" << loggedMessage(msg);
    // The type is compared in upper case, so "css_load_error" is recognised too. Types other than
    // these three are ignored.
    const QString upper = type.toUpper();
    const bool buffering = upper == QLatin1String("BUFFERING_LOAD_ERROR");
    if (!buffering && upper != QLatin1String("CSS_LOAD_ERROR") && upper != QLatin1String("SCRIPT_LOAD_ERROR"))
        return;
    ClientContext *context = ClientContext::instance();
    User *user = context ? context->getCurrentUser() : nullptr;
    if (!user || (!user->isTeacher() && !user->isStudent()))
        return;
    // Both teachers and students are told about buffering, but only teachers about a failed style
    // sheet or script. A student's tip then stays empty: no toast appears, yet showTip still ends
    // the loading if the view is visible.
    QString tip;
    if (buffering)
        tip = UISettings::instance()->getString(QStringLiteral("pptBufferingStateError"));
    else if (user->isTeacher())
        tip = UISettings::instance()->getString(QStringLiteral("pptErrorHappened"));
    showTip(tip);
}

// Needs an existing view, which onError checks first. For a hidden view the tip waits for show,
// and a later tip replaces an earlier one.
void CefWebPPTAdapter::showTip(const QString &tip)
{
    if (render_view_->isVisible()) {
        autoToast(tip);
        emit signal_loadend();
    } else {
        tip_pending_ = true;
        pending_tip_ = tip;
    }
}

void CefWebPPTAdapter::slot_mouseclick(int x, int y)
{
    qDebug() << "fun=" "CefWebPPTAdapter::slot_mouseclick" "  line=" << x << y;
    for (int i = 0; i < simulated_clicks_.size(); ++i) {
        const SimulatedClick &click = simulated_clicks_.at(i);
        // The echo may be off by up to 2 pixels on each axis: a replay at 200,100 matches 201,99
        // but not 203,100. A match uses up its entry, so one replay swallows one reported click.
        if (qAbs(click.x - x) < 3 && qAbs(click.y - y) < 3) {
            simulated_clicks_.removeAt(i);
            qDebug() << " drop msg " << x << y;
            return;
        }
    }
    // A real click is sent with the view size, which a receiver needs to scale the point to its
    // own view.
    if (render_view_)
        emit signal_mouseClickedEvent(1, QPoint(x, y), render_view_->size());
}

void CefWebPPTAdapter::slot_internalVersion(QString version)
{
    qDebug().noquote() << "CefWebPPTAdapter::slot_internalVersion " << loggedMessage(version);
    internal_version_ = version;
}

void CefWebPPTAdapter::slot_coursewareLoadCompleted()
{
    qDebug() << "CefWebPPTAdapter::slot_coursewareLoadCompleted ";
}

void CefWebPPTAdapter::slot_jspenetratecmd(int pageNo, int step, QString cmd)
{
    emit signal_jsPenetrateCmd(doc_id_, pageNo, step, cmd, QString());
}

void CefWebPPTAdapter::updateVirovovuCanvasArea4Student(int height)
{
    if (height == -1)
        height = getContentHeight();
    // Content no taller than the view needs no scrolling and is not announced.
    if (getViewHeight() < height) {
        long_page_ = true;
        emit signal_updateVirovovuCanvasArea4Student(doc_id_, 0, height);
        // A request kept by scrollByRate is replayed shortly afterwards. long_page_ is already set
        // by then, which scrollByRate requires.
        if (scroll_pending_)
            QTimer::singleShot(100, this, &CefWebPPTAdapter::delayScroll);
    }
}

void CefWebPPTAdapter::updateScrollOffset4Student(int offset)
{
    emit signal_updateVirovovuScrollOffset4Student(doc_id_, offset);
}

void CefWebPPTAdapter::slot_updateVirovovuCanvasArea(int height)
{
    qDebug() << "CefWebPPTAdapter::slot_updateVirovovuCanvasArea" << height;
    content_height_ = height;
}

void CefWebPPTAdapter::slot_updateScrollOffset(int offset)
{
    qDebug() << "CefWebPPTAdapter::slot_updateScrollOffset" << offset;
    scroll_offset_ = offset;
}

void CefWebPPTAdapter::delayScroll()
{
    if (!render_view_)
        return;
    qDebug() << "start delayScroll :";
    // Tested again because a direct scroll during the delay may have cleared the request. If the
    // page is still not loaded, scrollByRate simply stores it again.
    if (scroll_pending_)
        scrollByRate(pending_scroll_rate_, pending_scroll_page_);
}

// Takes the document back to its saved page. No saved page, or text that is no number, reads as 0
// and is treated as page 1: that page is saved and its strokes restored directly, with no jump.
void CefWebPPTAdapter::delayJump()
{
    if (!render_view_)
        return;
    serializationCenter *store = serializationCenter::instance();
    const int page = store->docEntryText(primary_url_).toInt();
    if (page < 2) {
        store->savePageId(primary_url_, QStringLiteral("1"));
        delayRecoverVirovovuData(1);
    } else {
        toPage(page, 0);
    }
    // Set only after the jump, because saveStrokesOfCurrentPage refuses to save until then. This
    // keeps the jump itself from triggering a save.
    resume_done_ = true;
    endPending();
}

void CefWebPPTAdapter::saveStrokesOfCurrentPage()
{
    if (!isTeacher() || !resume_done_)
        return;
    // The slide index counts from 0 and saved pages from 1, so index 4 is stored as page "5".
    emit NotificationCenter::instance()->signal_saveSerializedVirovovuData(doc_id_, primary_url_,
                                                                         QString::number(current_slide_index_ + 1));
}

// Puts the teacher's saved strokes back on a page, counted from 1. All conditions are tested anew
// on every retry, since the page, the view or the class may have changed in the meantime.
void CefWebPPTAdapter::delayRecoverVirovovuData(int page_idx)
{
    qDebug() << "DocProcessTag:delayRecoverVirovovuData,page id:" << page_idx;
    if (!render_view_) {
        qDebug() << "DocProcessTag:delayRecoverVirovovuData render_view_ is null";
        return;
    }
    // If the user has moved to another page, the restore stops here; this also ends the retries
    // for the old page.
    if (page_idx != current_slide_index_ + 1) {
        qDebug() << "DocProcessTag:delayRecoverVirovovuData page_idx not match current_slide_index:" << page_idx
                 << "," << current_slide_index_;
        return;
    }
    if (!isTeacher())
        return;
    const QByteArray data = serializationCenter::instance()->getVirovovuData(QString::number(page_idx), primary_url_);
    // Data this short is treated as holding no strokes.
    if (data.size() < 5)
        return;
    const QSharedPointer<VirovovuRoom> room = webSlideHost().classBoardRoom();
    if (!room) {
        qDebug() << "DocProcessTag:delayRecoverVirovovuData:VirovovuRoom is null";
        return;
    }
    VirovovuContext *area = room->contextByDocId(doc_id_);
    if (!area || !area->area()) {
        // The drawing area comes with the whiteboard's own sequence; retried while the page stays.
        qDebug() << "DocProcessTag:delayRecoverVirovovuData:virovovu not ready:" << page_idx;
        // The page number is captured by value, so the retry checks the page it was started for.
        // The timer is tied to this object and is dropped with it.
        QTimer::singleShot(1000, this, [this, page_idx] { delayRecoverVirovovuData(page_idx); });
        return;
    }
    ClientContext *context = ClientContext::instance();
    ClassEntry *entry = context ? context->getCurrentClass() : nullptr;
    if (!entry || (entry->getStatus() != 1 && entry->getStatus() != 2))
        return;
    qDebug() << "DocProcessTag:delayRecoverVirovovuData:finish recover virovovu,page:" << page_idx;
    DefaultImSession *session = DefaultImSession::instance();
    // The restored strokes are passed on as shown only when the status is 2 and the session has
    // started; with status 1 they are loaded with this flag off.
    const bool show = entry->getStatus() == 2 && session && session->isSessionStarted();
    QDataStream stream(data);
    area->area()->unSerializePage(&stream, page_idx, show);
    // Cleared only after the strokes have been read back, so an early return above keeps them for
    // a later attempt.
    serializationCenter::instance()->clearDocEntryKey(QString::number(page_idx), primary_url_);
}

// Tells the host that this opening is over, at most once per open. Several paths call it, and the
// flag makes the later calls do nothing. It is cleared before the host is called, so a call coming
// back in from there returns at once.
void CefWebPPTAdapter::endPending()
{
    qDebug() << "DocProcessTag:CefWebPPTAdapter endPending";
    if (!open_pending_)
        return;
    open_pending_ = false;
    webSlideHost().docOpeningEnded();
}

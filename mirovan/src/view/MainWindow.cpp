/*
 * Builds the classroom window and drives its states, pages, closing and modal dialogs. A class
 * gets its page from setupClassRoomPage(); showFullScreen() and showNormal() then bring the window
 * up through switchPage(), which swaps it with the start page. isFullScreen_ is set before any
 * geometry changes, because the move, resize and state events that follow read it to choose their
 * reaction. A close request goes through forceClose(), which either exits the program or asks the
 * hub to leave the class. destroyClassRoomPage() removes the page together with the transparent
 * layer over it.
 */
#include "view/MainWindow.h"

#include "ClientContext.h"
#include "SingleApplication.h"
#include "adapter/business/BusinessService.h"
#include "adapter/channelmanager/MsgChannelManager.h"
#include "adapter/channelmanager/channeljs/MsgChannelByJs.h"
#include "adapter/imsession/NotificationCenter.h"
#include "adapter/streamcontext/StreamContextSignal.h"
#include "adapter/webadapter/webkit/WebKitSettings.h"
#include "adapter/webadapter/webkit/WebKitView.h"
#include "view/common/TransparentLayer.h"
#include "modules/screenshare/ScreenMask.h"
#include "report/ReportFunctions.h"
#include "updatenotice/UpdateNotice.h"
#include "utils/uisettings/UISettings.h"
#include "utils/viewutility/ScreenMetrics.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/ClassRoomPage.h"
#include "view/ExecutiveCenterViews.h"
#include "view/MainViewsCenter.h"
#include "view/SchedulePage.h"
#include "view/classboard/ClassBoard.h"
#include "view/common/FrameManager.h"
#include "view/dialog/FindPartnerDialog.h"
#include "view/exploreframe/ExploreFrame.h"
#include "win32/msg/Messages.h"
#include "win32/process/Process.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QDesktopWidget>
#include <QStandardPaths>
#include <QTimer>

namespace {
MainWindow *g_mainWindow = nullptr;

// QtWebKit's settings for every page, set before its first page.
void applyWebSettings(ClientContext *context)
{
    WebKitSettings *web = WebKitSettings::globalSettings();
    web->setAttribute(WebKitSettings::DnsPrefetchEnabled, true);
    web->setAttribute(WebKitSettings::LocalStorageEnabled, true);
    web->setAttribute(WebKitSettings::OfflineWebApplicationCacheEnabled, true);
    web->setAttribute(WebKitSettings::OfflineStorageDatabaseEnabled, true);
    WebKitSettings::enablePersistentStorage(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    web->setAttribute(WebKitSettings::LocalContentCanAccessRemoteUrls, true);
    // Only the exact text "true" turns the developer tools on; a missing or different value leaves
    // them off.
    web->setAttribute(WebKitSettings::DeveloperExtrasEnabled,
                      context->getConfigValue(QStringLiteral("enableWebDebug")) == QLatin1String("true"));
}

constexpr int kReportTimerMs = 30000;
} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    // Set before anything else, so that code run by the rest of the constructor already finds this
    // window through instance().
    g_mainWindow = this;
    updaterPath_ = win32::companionProgramPath(QStringLiteral("tovrin.exe"));
    setWindowModality(Qt::NonModal);
    resize(1080, 650);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(1080, 650);
    setObjectName(QStringLiteral("LMVWindow"));
    setWindowTitle(QStringLiteral("LMVWindow"));
    setStyleSheet(QStringLiteral(
        "#LMVWindow {border-image: url(':/bkg/images/classboard_background');background-color: #3B3F52;}"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint);
    // The companions find the window by this class name and title.
    win32::registerWindow(this, QStringLiteral("LMVWindow"));

    transparent_layer_ = new TransparentLayer(this);
    screenMask_ = new ScreenMask(this);
    screenMask_->hide();

    // The signalling view comes after the start page's first paint, with QtWebKit (createChannelWebView).

    // What the lower layers are handed of this window.
    handExecutiveCenterViews(this);

    connect(SingleApplication::instance(), &SingleApplication::signal_activeClient, this, &MainWindow::activeClient);
    connect(StreamContextSignal::instance(), &StreamContextSignal::signal_initializeFailed, this,
            &MainWindow::StreamContextInitialFailed);
    NotificationCenter *hub = NotificationCenter::instance();
    connect(hub, &NotificationCenter::signal_fetchservertime_success, this, &MainWindow::oncheckLocalTime);
    connect(hub, &NotificationCenter::signal_abnormal_log_report, this, &MainWindow::slot_reportAbnormalLog);
    // Queued, so the slot runs from the event loop after the emitter has returned, not inside its
    // call.
    connect(hub, &NotificationCenter::signal_setUpdateInfo, this, &MainWindow::OnSetUpdateInfo, Qt::QueuedConnection);
    connect(QApplication::desktop(), &QDesktopWidget::workAreaResized, this, &MainWindow::desktopWorkAreaResized);

    centerWidgetOnMainWindowScreen(this);
    // A coarse timer may be off by 5 percent, here 1500 ms either way, which lets the system group
    // wake-ups.
    reportResendTimerId_ = startTimer(kReportTimerMs, Qt::CoarseTimer);
    avQualityTimerId_ = startTimer(kReportTimerMs, Qt::CoarseTimer);
    // Windows tells every top-level window of suspend and resume; here the window asks.
    suspendNotify_ = win32::RegisterSuspendResumeNotification(win32::hwndOf(this), win32::DEVICE_NOTIFY_WINDOW_HANDLE);
    // So are the session's lock and unlock: an unlock leaves the class for a fresh join.
    sessionNotify_ = win32::WTSRegisterSessionNotification(win32::hwndOf(this), win32::NOTIFY_FOR_THIS_SESSION);

    // The server's clock is asked by the start page that makes this window, once it has painted.
    ClientContext *context = ClientContext::instance();
    // The window is the timer's context object, so the reports are dropped if it is destroyed
    // within the second. The client context is fetched again inside, since the pointer read now
    // may be stale by then.
    QTimer::singleShot(1000, this, [] {
        qDebug() << "MainWindow: report nimbara start";
        ReportNimbara::reportNimbaraStart();
        ClientContext *context = ClientContext::instance();
        if (context && context->getRuntimeValue(QStringLiteral("nimbara_install")).isEmpty()) {
            // The mark is set before the report, and a later start that finds it non-empty skips
            // the install report.
            context->setRuntimeValue(QStringLiteral("nimbara_install"), QStringLiteral("true"));
            qDebug() << "MainWindow: report nimbara install";
            ReportNimbara::reportNimbaraInstall();
        }
    });
    if (context && !context->getConfigValue(QStringLiteral("scheme")).isEmpty()) {
        QTimer::singleShot(100, this, [] {
            qDebug() << "MainWindow::lightweight autoCheckUpdate";
            autoCheckUpdate();
        });
    }
}

MainWindow::~MainWindow()
{
    // Cut by hand at the start: QObject would drop the connection only at the end of destruction,
    // and a log reported during the steps below would still reach this window.
    disconnect(NotificationCenter::instance(), &NotificationCenter::signal_abnormal_log_report, this,
               &MainWindow::slot_reportAbnormalLog);
    // The pointer may already have been cleared by forgetInstance() or taken by another window,
    // which must not lose it.
    if (g_mainWindow == this)
        g_mainWindow = nullptr;
    if (reportResendTimerId_)
        killTimer(reportResendTimerId_);
    if (avQualityTimerId_)
        killTimer(avQualityTimerId_);
    releasePowerHold();
    if (suspendNotify_)
        win32::UnregisterSuspendResumeNotification(suspendNotify_);
    if (sessionNotify_)
        win32::WTSUnRegisterSessionNotification(win32::hwndOf(this));
    if (channelWebView_) {
        // Handed back under the carrier's own name for it (releaseView, not detachPage).
        if (MsgChannelByJs *channel = MsgChannelManager::instance()->getJsChannel())
            channel->releaseView();
        // A test-mode view has no parent and goes here; a child view goes with the window.
        if (!channelWebView_->parent())
            delete channelWebView_;
    }
}

MainWindow *MainWindow::instance()
{
    return g_mainWindow;
}

void MainWindow::forgetInstance()
{
    // The window object itself lives on; only instance() turns null, and forceClose() then returns
    // without doing anything.
    g_mainWindow = nullptr;
}

void MainWindow::createChannelWebView()
{
    ClientContext *context = ClientContext::instance();
    // An existing view also ends the call here, so the start page and a join may both ask for it
    // in either order.
    if (channelWebView_ || !context)
        return; // no client context, no signalling (the window alone in a widget test)
    // Must come before either WebKitView below is constructed.
    applyWebSettings(context);
    const QString testMode = context->getConfigValue(QStringLiteral("imtestmode"));
    if (testMode == QLatin1String("1") || testMode == QLatin1String("2")) {
        // In the two test modes the view is a separate top-level window of 300 by 100; otherwise
        // it is a 5 by 5 child in the corner. The missing parent is what the destructor checks to
        // decide whether to delete it.
        channelWebView_ = new WebKitView;
        channelWebView_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        channelWebView_->setFixedSize(300, 100);
        channelWebView_->move(100, 100);
    } else {
        channelWebView_ = new WebKitView(this);
        channelWebView_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        channelWebView_->setFixedSize(5, 5);
        channelWebView_->move(0, 0);
    }
    channelWebView_->hide();
    if (MsgChannelByJs *channel = MsgChannelManager::instance()->getJsChannel())
        channel->createPage(channelWebView_);
}

void MainWindow::setSchedulePage(SchedulePage *page)
{
    schedulePage_ = page;
}

SchedulePage *MainWindow::startPage() const
{
    return schedulePage_;
}

// ---- Window states ----

void MainWindow::show()
{
    // QWidget::show() is not virtual, so signal_loaded goes out only for calls made through
    // MainWindow; the setVisible(true) in switchPage() shows the window without it.
    QMainWindow::show();
    emit signal_loaded();
}

void MainWindow::restore()
{
    qDebug() << "MainWindow::restore";
    showFullScreen();
}

void MainWindow::showFullScreen()
{
    // Set first: the resize and move made by showMaximized() trigger events that read this flag,
    // and changeEvent() would undo a platform maximise while it is false.
    isFullScreen_ = true;
    switchPage(ClassRoom);
    showMaximized();
}

void MainWindow::showMaximized()
{
    // Setting a geometry does not bring a window out of the minimised state, so the platform call
    // does that before the size is worked out.
    if (isMinimized()) {
        qDebug() << "MainWindow::showMaximized:recover from minimize first";
        QWidget::showMaximized();
    }
    // The start page, when there is one, decides which screen is filled, so the class opens on the
    // monitor where the user was.
    const QWidget *reference = schedulePage_ ? static_cast<const QWidget *>(schedulePage_.data()) : this;
    const QRect available = ScreenMetrics::availableGeometry(reference);
    const QRect current = geometry();
    // The old rectangle is remembered only when the size really changes. From 1080 by 650 on a
    // 1920 by 1040 work area it is saved; a repeat call finds equal sizes and keeps it instead of
    // overwriting it with the full one.
    if (current.size() != available.size()) {
        normalRect_ = current;
        setFixedSize(available.size());
    }
    if (current.topLeft() != available.topLeft())
        move(available.topLeft());
}

void MainWindow::showNormal()
{
    isFullScreen_ = false;
    switchPage(ClassRoom);
    // A default QRect equals QRect(0, 0, 0, 0), so this means showMaximized() has never saved a
    // rectangle and there is nothing to go back to.
    if (normalRect_ == QRect(0, 0, 0, 0)) {
        QWidget::showNormal();
        return;
    }
    setFixedSize(normalRect_.size());
    move(normalRect_.topLeft());
}

void MainWindow::centerNormalRect()
{
    if (!isFullScreen_)
        return;
    const QRect current = geometry();
    // Moves only the remembered rectangle, not the window; showNormal() uses it later. With the
    // window at 0,0 and 1920 by 1040, a normal size of 1080 by 650 lands at 420,195.
    normalRect_.moveTo(current.x() + (current.width() - normalRect_.width()) / 2,
                       current.y() + (current.height() - normalRect_.height()) / 2);
}

void MainWindow::minimize()
{
    qDebug() << "mainwindow minimize";
    FrameManager::instance()->restoreFrames(false);
    showMinimized();
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    qDebug() << "MainWindow::changeEvent: window state" << int(windowState());
    // The platform maximised the window without showFullScreen(). The window returns to its normal
    // form, and this change is not announced to the listeners.
    if (windowState() == Qt::WindowMaximized && !isFullScreen_) {
        showNormal();
        return;
    }
    emit signal_windowStateChanged(windowState());
}

void MainWindow::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    // Full screen only: the page re-docks its floating bar on this signal, and a normal window's
    // moves leave the bar where it is until the bar's own toggle docks it.
    if (isFullScreen_)
        emit signal_windowMoved();
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    qDebug() << "MainWindow::resizeEvent: width=" << event->size().width() << "height=" << event->size().height();
    QMainWindow::resizeEvent(event);
    if (classRoomPage_ && classRoomPage_->isVisible()) {
        if (isFullScreen_)
            classRoomPage_->showFullScreen();
        else if (classRoomPage_->classBoard())
            classRoomPage_->classBoard()->showFullScreen();
    }
    // The mask is a window of its own: it takes the main window's place on the screen.
    screenMask_->setGeometry(geometry());
    // The layer is a child, so it takes the window's own coordinates starting at 0,0, unlike the
    // mask above. It is null between pages.
    if (transparent_layer_)
        transparent_layer_->setGeometry(rect());
}

void MainWindow::showEvent(QShowEvent *event)
{
    setAttribute(Qt::WA_Mapped);
    QMainWindow::showEvent(event);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Once the exit is under way the close is let through, and the event loop gets 100 ms more
    // before it is told to quit.
    if (isExiting_) {
        QMainWindow::closeEvent(event);
        QTimer::singleShot(100, qApp, &QCoreApplication::quit);
        return;
    }
    forceClose(event, this);
}

void MainWindow::forceClose(QCloseEvent *event, QWidget *widget)
{
    if (!g_mainWindow)
        return;
    ClientContext *context = ClientContext::instance();
    ClassEntry *entry = context ? context->getCurrentClass() : nullptr;
    // Outside a class there is nothing to leave, so the close ends the program without a question.
    if (!isInClassRoom_ || !entry) {
        exitApp();
        return;
    }
    widget->setProperty("closed", true);
    // Ignored before the question is asked, so the window stays open whatever the answer. Agreeing
    // only sends the leave signal; join state 3 skips the question.
    event->ignore();
    if (context->getJoinState() != 3 &&
        !popInquiryDlg(UISettings::instance()->getString(QStringLiteral("closeboxhint")), QString(), this))
        return;
    emit NotificationCenter::instance()->signal_leaveRoom(context->getCurrentClass(), LeaveFromExit);
}

// ---- Pages ----

void MainWindow::switchPage(ActivePage page)
{
    qDebug() << "MainWindow::switchPage" << int(page);
    ClientContext *context = ClientContext::instance();
    const bool webDebug =
        context && context->getConfigValue(QStringLiteral("enableWebDebug")) == QLatin1String("true");
    if (page == ClassRoom) {
        // Without a page the window is not shown and the start page stays as it is.
        if (!classRoomPage_)
            return;
        setVisible(true);
        // With web debugging on, the start page stays visible beside the class.
        if (schedulePage_ && !webDebug)
            schedulePage_->hide();
        SingleApplication::instance()->bindToActiveWindow(this);
        return;
    }
    if (!schedulePage_)
        return;
    // The start page is shown before this window hides, so one of the two is on the screen
    // throughout.
    schedulePage_->show();
    schedulePage_->activateWindow();
    schedulePage_->raise();
    schedulePage_->reload();
    hide();
    SingleApplication::instance()->bindToActiveWindow(schedulePage_);
}

void MainWindow::setupClassRoomPage()
{
    if (classRoomPage_)
        destroyClassRoomPage();
    classRoomPage_ = new ClassRoomPage(this);
    setCentralWidget(classRoomPage_);
    classRoomPage_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    classRoomPage_->setup();
    connect(classRoomPage_, &ClassRoomPage::signal_leaveClassRoom, this, &MainWindow::classRoomLeft);
    // The window outlives its pages and this connection with it. Without the unique flag each
    // further class would add one more, and a single signal would minimise repeatedly.
    connect(NotificationCenter::instance(), &NotificationCenter::signal_minimize, this, &MainWindow::minimize,
            Qt::UniqueConnection);
    // Comes after setup(): as long as the center is detached it answers null, which keeps its
    // callers away from a page still being built.
    if (MainViewsCenter *views = MainViewsCenter::instance())
        views->attachViews();
}

void MainWindow::destroyClassRoomPage()
{
    if (!classRoomPage_)
        return;
    clear_transparent_layer();
    ClassRoomPage *page = classRoomPage_;
    // Cleared before the delete, so code reached from the page's destructor finds no page instead
    // of a dying one. takeCentralWidget() hands ownership back without deleting, which leaves the
    // delete to this method.
    classRoomPage_ = nullptr;
    takeCentralWidget();
    delete page;
}

void MainWindow::currentUserChanged()
{
    destroyClassRoomPage();
}

void MainWindow::create_transparent_layer()
{
    if (transparent_layer_)
        return;
    transparent_layer_ = new TransparentLayer(this);
    transparent_layer_->setGeometry(rect());
    // A child created after its parent is already visible stays hidden until it is shown itself;
    // otherwise it appears with the window.
    if (isVisible())
        transparent_layer_->show();
}

void MainWindow::clear_transparent_layer()
{
    // Deletion waits for the event loop, since widgets on the layer may still be handling an
    // event. The pointer is nulled at once, so hostWidget() stops offering it and
    // create_transparent_layer() can make a new one right away.
    if (transparent_layer_)
        transparent_layer_->deleteLater();
    transparent_layer_ = nullptr;
}

QWidget *MainWindow::hostWidget() const
{
    return transparent_layer_;
}

void MainWindow::maskScreen(bool show, const QString &message)
{
    screenMask_->setText(message);
    // Taken anew because moveEvent() does not carry the mask along, so the window may have moved
    // since the last resize.
    screenMask_->setGeometry(geometry());
    screenMask_->setVisible(show);
    if (show)
        screenMask_->raise();
}

void MainWindow::shareScreen()
{
    isSharingScreen_ = true;
}

void MainWindow::unshareScreen()
{
    isSharingScreen_ = false;
}

void MainWindow::onWebViewEnableModal(bool enable)
{
    if (classRoomPage_ && classRoomPage_->exploreFrame())
        classRoomPage_->exploreFrame()->setEnabled(enable);
}

void MainWindow::showFindPartnerDialog()
{
    FINDPARTNERDIALOG dialog(this, ConfirmDialog::TipKind, false);
    // The dialog answers by itself or through the close button of its overlay; OK would lie under that overlay.
    dialog.setOkButtonVisible(false);
    dialog.setupPartnerUi();
    dialog.exec();
}

// ---- Modal dialogs ----

void MainWindow::setModalDialog(QDialog *dialog)
{
    modalDialog_ = dialog;
    // Registering another dialog leaves the notifiers waiting; only null, the end of the modal
    // dialog, fires them.
    if (dialog)
        return;
    // The list is copied and emptied before the signals go out, so a slot that opens a dialog and
    // asks for a new notifier does not change the list being walked. Notifiers their owner has
    // deleted meanwhile read as null and are skipped.
    const QList<QPointer<ModalDialogSignal>> waiting = modalDialogSignals_;
    modalDialogSignals_.clear();
    for (const QPointer<ModalDialogSignal> &notifier : waiting) {
        if (notifier)
            emit notifier->signal_modalClosed();
    }
}

bool MainWindow::hasNoModalDialog() const
{
    return modalDialog_.isNull();
}

QDialog *MainWindow::modalDialog() const
{
    return modalDialog_;
}

void MainWindow::closeModalDialog()
{
    if (QDialog *dialog = modalDialog_) {
        // Cleared before close(), so code that the closing runs already sees no modal dialog. The
        // notifiers are not fired here but by setModalDialog() with null.
        modalDialog_ = nullptr;
        dialog->close();
    }
}

ModalDialogSignal *MainWindow::modalDialogSignal()
{
    if (!modalDialog_)
        return nullptr;
    // Made without a parent, and the list holds only a guarded pointer, so the caller has to
    // delete it.
    auto *notifier = new ModalDialogSignal;
    modalDialogSignals_.append(notifier);
    return notifier;
}

QWidget *MainWindow::classContentWidget() const
{
    // A page that has no board yet gives null just as a missing page does.
    ClassBoard *board = classRoomPage_ ? classRoomPage_->classBoard() : nullptr;
    return board ? board->contentWidget() : nullptr;
}

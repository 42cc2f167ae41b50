/*
 * Runs the device test window, a frameless dialog that shows a web page and connects it with the
 * camera, microphone and speaker tests of the media engine. showView() prepares the stream
 * context, loads the page and waits in its own event loop until the dialog finishes, then releases
 * what the test used. Calls from the page arrive through methods registered on the bridge, many of
 * them passed on as queued signals, and answers go back as script calls on window.deviceEM. The
 * member m_testKind holds the running test; device events, polling and cleanup all go by it.
 */
#include "view/devicetest/DeviceTestView.h"

#include "ClientContext.h"
#include "adapter/business/HostUrlCenter.h"
#include "adapter/captureadapter/CaptureAdapter.h"
#include "adapter/channelmanager/ChannelConfig.h"
#include "adapter/streamcontext/StreamContext.h"
#include "controller/classcontroller/ClassController.h"
#include "controller/devicecontroller/DeviceController.h"
#include "logtext/LoggedMessage.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "modules/cef-web-adapter/CefWebAdapter.h"
#include "modules/cef-web-view/CefWebView.h"
#include "setup/RemoteDeviceCheckSession.h"
#include "streamcontextmanager/StreamContextManager.h"
#include "utils/stylesheetreader/StyleSheetReader.h"
#include "utils/json/Json.h"
#include "utils/sysinfo/SystemInfoManager.h"
#include "utils/uisettings/UISettings.h"
#include "utils/utility/Utility.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/MainWindow.h"
#include "view/devicetest/DeviceTestManager.h"

#include <JlCompress.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QPainter>
#include <QPointer>
#include <QStyleOption>
#include <QSysInfo>
#include <QTimer>
#include <QTimerEvent>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <cstdlib>

namespace {

// The one slot for the open window. A QPointer turns null by itself when the window is deleted,
// which happens without a call from here because the window deletes itself on close.
QPointer<DeviceTestView> &current()
{
    static QPointer<DeviceTestView> view;
    return view;
}

// The report endpoint when the setting "reportServerUrl" is empty.
const char *kDefaultReportUrl = "https://report.mirovan.com/";

// Returns false for an empty path, a file that does not open or a failed write. An existing target
// is cut to zero length first, so no tail of a longer old file remains.
bool copyFile(const QString &source, const QString &target)
{
    if (source.isEmpty() || target.isEmpty())
        return false;
    QFile in(source);
    QFile out(target);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A failed write is a failed copy: the unpacking would otherwise read a cut archive.
    const bool written = out.write(in.readAll()) >= 0;
    in.close();
    out.close();
    return written;
}

// Settings the device-test configuration may never replace: the addresses the client talks to.
bool isAddressSetting(const QString &key)
{
    // Compares the end of the name in any case: "reportServerUrl" is an address setting,
    // "streamService" is not.
    return key.endsWith(QLatin1String("Url"), Qt::CaseInsensitive)
           || key.endsWith(QLatin1String("Host"), Qt::CaseInsensitive)
           || key.endsWith(QLatin1String("Domain"), Qt::CaseInsensitive);
}

// The user's name, phone and device id go only to the built-in page, to the installation's own
// test address and to pages of the start page's host, never to a host a web page chose.
bool mayCarryUserData(const QString &address)
{
    const QUrl url(address);
    if (url.isLocalFile() || url.scheme() == QLatin1String("file"))
        return true;
    // An exact text comparison, so the address has to be passed as configured, before any query is
    // appended to it.
    if (address == DeviceTestManager::instance()->getTestUrl())
        return true;
    const QUrl start(HostUrlCenter::instance()->getUrl(QStringLiteral("startPageUrl")));
    // The check for an empty host is needed: an address without a host would otherwise equal a
    // start page setting that is empty and has no host either.
    return !url.host().isEmpty() && url.host().compare(start.host(), Qt::CaseInsensitive) == 0;
}

} // namespace

// ---- preview, title strip, mask, drag bar ------------------------------------------------

DeviceTestVideoShow::DeviceTestVideoShow(QWidget *parent)
    : QLabel(parent)
{
    setStyleSheet(QStringLiteral("background:#000000;"));
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(238, 136);
    // Queued, so the attribute that takes drawing away from Qt is changed after the current paint
    // event has ended and not in the middle of it.
    connect(this, &DeviceTestVideoShow::signal_paintevent, this, &DeviceTestVideoShow::slot_paintevent,
            Qt::QueuedConnection);
}

QPaintEngine *DeviceTestVideoShow::paintEngine() const
{
    // Null only once the media engine owns the drawing; before that Qt paints the black label.
    return testAttribute(Qt::WA_PaintOnScreen) ? nullptr : QLabel::paintEngine();
}

void DeviceTestVideoShow::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    // Each paint by Qt asks for the switch to on-screen drawing. The first paint after a reset
    // therefore still shows the black label, and the media engine takes over afterwards.
    emit signal_paintevent();
}

void DeviceTestVideoShow::slot_paintevent()
{
    qDebug() << "DeviceTestVideoShow::slot_paintevent";
    // From here on paintEngine() returns null. runVideoTest(false) takes the attribute back when
    // the camera test ends.
    setAttribute(Qt::WA_PaintOnScreen, true);
}

void DeviceTestVideoShow::applicationStateChanged(Qt::ApplicationState) {}

DeviceTestVideoShowContainer::DeviceTestVideoShowContainer(QWidget *parent)
    : QWidget(parent)
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
}

void DeviceTestVideoShowContainer::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // White with an alpha of 1 out of 255: invisible to the eye, yet not fully transparent.
    painter.fillRect(rect(), QColor(255, 255, 255, 1));
    QWidget::paintEvent(event);
}

DeviceTestMask::DeviceTestMask(QWidget *parent)
    : QLabel(parent)
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &DeviceTestMask::applicationStateChanged);
}

void DeviceTestMask::applicationStateChanged(Qt::ApplicationState) {}

void DeviceTestMask::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // Black with an alpha of 153 out of 255, which is 60 percent, so the window below stays
    // visible but dimmed.
    painter.fillRect(rect(), QColor(0, 0, 0, 153));
    // The painter has to end before the base class paints, because a widget takes one active
    // painter at a time.
    painter.end();
    QLabel::paintEvent(event);
}

DeviceTestViewDragBar::DeviceTestViewDragBar(QWidget *parent)
    : GlobalDragBar(parent)
{
    setObjectName(QStringLiteral("globaldragBar"));
    setMovable(false);
    setStyleSheet(StyleSheetReader::instance()->readFile(QStringLiteral(":/qss/scripts/devicetestviewdragbar.qss")));
}

void DeviceTestViewDragBar::initUi()
{
    // Must come first: the layout below adds closeButton_, which is set in this call.
    createCloseButton();
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    layout->addWidget(closeButton_);
    layout->addSpacing(10);
}

QToolButton *DeviceTestViewDragBar::createCloseButton()
{
    closeButton_ = createButton(QStringLiteral("DeviceTestViewCloseButton"), QStringLiteral("close"));
    connect(closeButton_, &QToolButton::clicked, this, &GlobalDragBar::signal_closeClicked);
    return closeButton_;
}

// ---- the window ------------------------------------------------------------------------------

DeviceTestView *DeviceTestView::instance()
{
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    // The slot is empty before the first use, after the window was deleted and from the moment a
    // window starts to close. In each case a new window is created.
    if (!current()) {
        current() = new DeviceTestView;
        static bool hooked = false;
        if (!hooked) {
            hooked = true;
            // Registered once for all windows, as the handler looks up whichever window is current
            // at exit. The static pointer in current() was created before this registration, so it
            // is destroyed after the handler has run.
            std::atexit([] { delete current().data(); });
        }
    }
    return current();
}

DeviceTestView *DeviceTestView::existing()
{
    // Unlike instance() this creates nothing; the result is null when no window is open.
    return current();
}

DeviceTestView::DeviceTestView(QWidget *parent)
    : QDialog(parent)
{
    // Reads the settings and limits again for each new window, so showView() and the page see the
    // stored state and not the one from an earlier window.
    DeviceTestManager::instance()->initData();
    setObjectName(QStringLiteral("dvicetestview"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // The window is deleted after an accepted close. Code that waits for the close, as showView()
    // does, has to check that the object still exists.
    setAttribute(Qt::WA_DeleteOnClose);
    initView();
}

DeviceTestView::~DeviceTestView()
{
    clearTestStatus();
    // Compared first, because closeEvent() may have emptied the slot already and instance() may
    // have put a newer window there, which must stay.
    if (current() == this)
        current() = nullptr;
}

void DeviceTestView::initView()
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    view = new CefWebView(this);
    adapter = new CefWebAdapter(view, QStringLiteral("webAdapter"));
    registerPageMethods();
    view->setup(adapter);
    connect(adapter, &CefWebAdapter::signal_closeWindow, this, &DeviceTestView::CloseWindow, Qt::QueuedConnection);
    connect(adapter, &CefWebAdapter::signal_resizeWindow, this, &DeviceTestView::resizeWindow, Qt::QueuedConnection);
    // The browser has agreed to close: the window's own close now goes through.
    connect(view, &CefWebView::closeWindow, this, &QWidget::close, Qt::QueuedConnection);
    layout->addWidget(view);
    // Replaces the zero margins set above: two pixels of the dialog remain visible around the
    // browser view.
    layout->setContentsMargins(2, 2, 2, 2);

    // Queued, so a call from the page returns before the device work starts, and the work runs
    // from the event loop of the window's own thread, whichever thread the bridge calls on.
    const auto queued = Qt::QueuedConnection;
    connect(this, &DeviceTestView::signal_videoDeviceChange, this, &DeviceTestView::slot_videoDeviceChange, queued);
    connect(this, &DeviceTestView::signal_SpeakerPlay, this, &DeviceTestView::slot_SpeakerPlay, queued);
    connect(this, &DeviceTestView::signal_SpeakerDeviceChanged, this, &DeviceTestView::slot_SpeakerDeviceChanged, queued);
    connect(this, &DeviceTestView::signal_SpeakerVolumeChanged, this, &DeviceTestView::slot_SpeakerVolumeChanged, queued);
    connect(this, &DeviceTestView::signal_MicrophoneDeviceChanged, this, &DeviceTestView::slot_MicrophoneDeviceChanged,
            queued);
    connect(this, &DeviceTestView::signal_notifyAppLogApi, this, &DeviceTestView::slot_notifyAppLogApi, queued);
    connect(this, &DeviceTestView::signal_getSystemVersion, this, &DeviceTestView::slot_getSystemVersion, queued);
    connect(this, &DeviceTestView::signal_getCPUVersion, this, &DeviceTestView::slot_getCPUVersion, queued);
    connect(this, &DeviceTestView::signal_getRAM, this, &DeviceTestView::slot_getRAM, queued);
    connect(this, &DeviceTestView::signal_getAPPVersion, this, &DeviceTestView::slot_getAPPVersion, queued);

    // Belongs to the browser view but carries the window flag, so it is a top-level window lying
    // over the browser. That is why it is placed in screen coordinates and has to follow each move
    // and resize.
    container = new DeviceTestVideoShowContainer(view);
    m_dragBar = new DeviceTestViewDragBar(container);
    m_dragBar->initUi();
    container->layout()->addWidget(m_dragBar);
    connect(m_dragBar, &GlobalDragBar::signal_closeClicked, this, &DeviceTestView::CloseWindow);
}

// Binds the names the page calls on "webAdapter" to this window. A synchronous method puts its
// text into the result before it returns; an asynchronous one returns no text, and its outcome
// reaches the page later through the notify methods. The names are a contract with the page and
// have to change on both sides together.
void DeviceTestView::registerPageMethods()
{
    const std::string object = "webAdapter";
    // A call without arguments gives an empty text, so the handlers need no null check of their
    // own. The device slots then refuse the empty id as not listed, unless it equals the current
    // one.
    auto text = [](CefRefPtr<CefListValue> args) {
        return args && args->GetSize() > 0 ? QString::fromStdString(args->GetString(0)) : QString();
    };
    auto sync = [&](const char *name, std::function<QString()> reply) {
        adapter->Register(object, name, [reply](CefRefPtr<CefListValue>, std::string &result) {
            result = reply().toStdString();
            return true;
        }, false);
    };
    auto async = [&](const char *name, std::function<void(CefRefPtr<CefListValue>)> work) {
        adapter->Register(object, name, [work](CefRefPtr<CefListValue> args, std::string &) {
            work(args);
            return true;
        }, true);
    };
    sync("GetStartType", [this] { return m_startType; });
    sync("VideoGetDeviceList", [this] { return videoGetDeviceList(); });
    async("VideoDeviceChanged", [this, text](CefRefPtr<CefListValue> a) { emit signal_videoDeviceChange(text(a)); });
    sync("SpeakerGetDeviceList", [this] { return speakerGetDeviceList(); });
    async("SpeakerPlay", [this](CefRefPtr<CefListValue> a) {
        // A missing argument counts as false and stops the sound.
        emit signal_SpeakerPlay(a && a->GetSize() > 0 && a->GetBool(0));
    });
    async("SpeakerDeviceChanged", [this, text](CefRefPtr<CefListValue> a) { emit signal_SpeakerDeviceChanged(text(a)); });
    async("SpeakerVolumeChanged", [this](CefRefPtr<CefListValue> a) {
        // Read as 0, a volume that is no whole number would silence the system speaker.
        if (!a || a->GetSize() == 0 || a->GetType(0) != VTYPE_INT) {
            qWarning() << "DeviceTestView: SpeakerVolumeChanged without a whole-number volume, ignored";
            return;
        }
        emit signal_SpeakerVolumeChanged(a->GetInt(0));
    });
    sync("MicrophoneGetDeviceList", [this] { return microphoneGetDeviceList(); });
    // Called directly and not through a queued signal, so the test has already changed when the
    // handler returns.
    async("SetCurrentChecking", [this, text](CefRefPtr<CefListValue> a) { setCurrentChecking(text(a)); });
    async("MicrophoneDeviceChanged",
          [this, text](CefRefPtr<CefListValue> a) { emit signal_MicrophoneDeviceChanged(text(a)); });
    async("NotifyAppLog", [this, text](CefRefPtr<CefListValue> a) { emit signal_notifyAppLogApi(text(a)); });
    async("GetSystemVersion", [this](CefRefPtr<CefListValue>) { emit signal_getSystemVersion(); });
    async("GetCPUVersion", [this](CefRefPtr<CefListValue>) { emit signal_getCPUVersion(); });
    async("GetRAM", [this](CefRefPtr<CefListValue>) { emit signal_getRAM(); });
    async("GetAPPVersion", [this](CefRefPtr<CefListValue>) { emit signal_getAPPVersion(); });
    async("SetTestOK", [](CefRefPtr<CefListValue>) {
        qDebug() << "DeviceTestView::SetTestOKApi";
        // The one place in this window that records a completed test. Closing the window without
        // this call leaves the stored day as it was, and the test stays due.
        DeviceTestManager::instance()->markShown();
    });
}

// Looked up at each use and not kept, since it is null without a client context or class
// controller. Callers have to handle null.
DeviceController *DeviceTestView::devices() const
{
    ClassController *classes = ClientContext::instance() ? ClientContext::instance()->getClassController() : nullptr;
    return classes ? classes->getDeviceController() : nullptr;
}

bool DeviceTestView::isZego() const
{
    // Also tests the capture pointer, so code behind this check may use cameraCapture directly.
    // Once the pointer is reset after the test, the answer is false even though the service name
    // remains.
    return cameraCapture && m_streamService == QLatin1String("zego");
}

// Opens the window and returns after it has finished. The order matters: checks that refuse the
// opening, mask, stream context, device signals, page address, then the waiting loop, and after it
// the release in the opposite sense. A return before the loop shows no window.
void DeviceTestView::showView(const QString &url, QWidget *owner, ShowPageType pageType)
{
    // The caller's query may carry the user's data (as the page's own "data" does): only the address is logged.
    qDebug().noquote() << "DeviceTestView::showView" << url.section(QLatin1Char('?'), 0, 0);
    if (isVisible()) {
        qDebug() << "unshow";
        return;
    }
    MainWindow *mainWindow = MainWindow::instance();
    // An open update dialog or another modal dialog has precedence, and the request is dropped,
    // not postponed.
    if (mainWindow && mainWindow->hasCheckUpdateDialog()) {
        qDebug() << "isShowupdatedlg true";
        return;
    }
    if (!mainWindow || !mainWindow->hasNoModalDialog())
        return;
    ClientContext *context = ClientContext::instance();

    // Without an owner widget the mask lies over the main window rather than over nothing.
    DeviceTestMask mask(owner ? owner : mainWindow);
    QWidget *maskBase = owner ? owner : mainWindow;
    if (QWidget *above = maskBase->parentWidget()) {
        // The flags are passed along because setParent() without them would turn the mask from a
        // window into an embedded child.
        mask.setParent(above, mask.windowFlags());
        mask.resize(above->size());
        centerWidgetOnParent(&mask, above);
    } else {
        mask.resize(maskBase->size());
        centerWidgetOnParent(&mask, maskBase);
    }
    mask.show();

    if (pageType == InClass) {
        m_startType = QStringLiteral("inClass");
        if (QWidget *host = mainWindow->hostWidget()) {
            mask.setParent(host, mask.windowFlags());
            // Needed again, since setParent() hides a widget even if it was visible before.
            mask.show();
        }
    } else {
        DeviceTestManager *manager = DeviceTestManager::instance();
        if (manager->isFirstShow()) {
            // Cleared as soon as it is read, so "inScheduleFirst" goes to the first opening even
            // if the user closes that window without finishing the test.
            manager->clearFirstShow();
            m_startType = QStringLiteral("inScheduleFirst");
        } else {
            m_startType = QStringLiteral("inSchedule");
        }
        // Outside a class the old context is dropped, which makes the block below set up a new
        // one. In a class this is skipped, so a running context is kept and used for the test.
        StreamContext::uninitialize();
    }

    DeviceController *controller = devices();
    // m_streamService gets its value in this block alone, and the release after the event loop
    // goes by that value.
    if (StreamContext::isUninitialized()) {
        QString service = context->getConfigValue(QStringLiteral("streamService"));
        // The test configuration is fetched only when the client has no usable service yet. With
        // "trtc" or "zego" already set, the existing settings are used unchanged.
        if (service != QLatin1String("trtc") && service != QLatin1String("zego")) {
            const QString data = context->getDeviceTestData();
            const QHash<QString, QString> config = Json(data).toStringHash();
            if (config.isEmpty()) {
                qDebug().noquote() << " getdata error " << loggedMessage(data);
                return;
            }
            for (auto it = config.begin(); it != config.end(); ++it) {
                // An address setting that is still empty may be filled; one that has a value is
                // kept. Other settings are overwritten.
                if (isAddressSetting(it.key()) && !context->getConfigValue(it.key()).isEmpty()) {
                    qDebug().noquote() << "DeviceTestView::showView: the configuration does not replace" << it.key();
                    continue;
                }
                context->setConfigValue(it.key(), it.value());
            }
        }
        // Read again, because the loop above may just have set it. If it is still neither of the
        // two known services, no context is started.
        m_streamService = context->getConfigValue(QStringLiteral("streamService"));
        if (m_streamService != QLatin1String("trtc") && m_streamService != QLatin1String("zego")) {
            qDebug().noquote() << " getdata sdk type error, error name =" << loggedMessage(m_streamService);
            return;
        }
        qDebug().noquote() << " use sdk, name =" << m_streamService;
        StreamContextManager::instance()->initializeStreamContext(m_streamService);
        if (controller && !controller->isDevicesRefreshed())
            controller->refreshDevices();
        if (m_streamService == QLatin1String("zego")) {
            cameraCapture = StreamContext::createCameraCaptureAdapter();
            User *user = context->getCurrentUser();
            // Entered for the test and left again after the loop with the user's id. Without a
            // user both calls get an empty text.
            StreamContext::enterRoom(user ? user->getId() : QString());
        }
    }

    if (controller) {
        // Connected before the refresh below, so device states signalled during it already reach
        // the window. Being queued, they are handled once the event loop runs.
        connect(controller, &DeviceController::signal_deviceStateChanged, this,
                &DeviceTestView::slot_deviceStateChanged, Qt::QueuedConnection);
        connect(controller, &DeviceController::signal_outClassDeviceStateChanged, this,
                &DeviceTestView::slot_deviceStateChanged, Qt::QueuedConnection);
        connect(controller, &DeviceController::signal_deviceError, this, &DeviceTestView::slot_deviceError,
                Qt::QueuedConnection);
        controller->refreshDevices();
    }
    StreamContext::stopDeviceTest();
    resize(600, 470);

    // Three sources, the later one wins: the built-in page, the address given by the caller, the
    // configured test address. The built-in page is unpacked in each case, even when another
    // address replaces it.
    QString address = QStringLiteral("file:///") + unpackTestPage();
    if (!url.isEmpty())
        address = url;
    const QString testUrl = DeviceTestManager::instance()->getTestUrl();
    // A configured address of up to five characters counts as not set: "http:" has five and is
    // ignored.
    if (testUrl.size() > 5)
        address = testUrl;
    centerWidgetOnParent(this, owner && owner->parentWidget() ? static_cast<QWidget *>(mainWindow) : maskBase);
    // Needs m_startType, set further up, because the class data is added to the address for
    // "inClass" only.
    pageUrl = AddPara(address);
    loadPage(pageUrl);

    // The window can be deleted while the loop runs. This pointer then turns null and guards the
    // later steps that touch members or emit signals.
    QPointer<DeviceTestView> self(this);
    mainWindow->setModalDialog(this);
    show();
    // Blocks the caller while events are still handled, so the page, the timers and the device
    // signals keep working. The finished signal of the dialog ends it.
    QEventLoop loop;
    connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    loop.exec();

    // The main window may have gone during the loop, as when the program exits. In that case
    // nothing more is touched.
    if (!MainWindow::instance())
        return;
    MainWindow::instance()->setModalDialog(nullptr);
    const QString service = m_streamService;
    CaptureAdapter *capture = self ? cameraCapture : nullptr;
    User *user = context->getCurrentUser();
    // The capture is detached from its devices and stopped first, then the room is left, and
    // further down the context itself is ended. Ending the context earlier would leave these calls
    // without their target.
    if (service == QLatin1String("zego")) {
        if (capture) {
            capture->setDeviceId(QString(), QString());
            capture->stop();
        }
        StreamContext::leaveRoom(user ? user->getId() : QString());
    }
    StreamContext::stopDeviceTest();
    // The devices count as tested however the test ended, so that the test is not offered again.
    if (DeviceController *after = devices())
        after->setDevicesChecked(true);
    if (RemoteDeviceCheckSession *session = RemoteDeviceCheckSession::instance())
        session->closeCheck();
    if (service == QLatin1String("zego")) {
        StreamContextManager::instance()->uninitializeStreamContext();
        context->setConfigValue(QStringLiteral("streamSdkBusinessType"), QString());
        // The capture belonged to that context and goes with it; a test still marked running
        // is ended again when the window is destroyed, and must not reach it.
        if (self)
            cameraCapture = nullptr;
    }
    mask.hide();
    qDebug() << " close";
    // Emitted last, so receivers find the mask gone and the context released. A deleted window
    // emits nothing.
    if (self)
        emit signal_close();
}

// Appends the language and, for addresses that may carry it, the user's data as percent-encoded
// JSON. The page gets no other copy of this data from here, so a page refused by
// mayCarryUserData() has to work without it.
QString DeviceTestView::AddPara(const QString &url)
{
    ClientContext *context = ClientContext::instance();
    QString base = HostUrlCenter::instance()->getUrl(QStringLiteral("reportServerUrl"));
    if (base.isEmpty())
        base = QString::fromLatin1(kDefaultReportUrl);
    else if (!base.endsWith(QLatin1Char('/')) && !base.endsWith(QLatin1Char('\\')))
        base += QLatin1Char('/');
    User *user = context->getCurrentUser();
    // Without a logged-in user the keys remain and hold empty texts, so the page finds the same
    // set of keys in both cases.
    QJsonObject data{{"url", base},
                     {"uid", user ? user->getId() : QString()},
                     {"utype", user ? user->getType() : QString()},
                     {"platform", "1"},
                     {"uname", user ? user->getName() : QString()},
                     {"uphone", user ? user->getMobile() : QString()},
                     {"instid", context->getInnerInstitutionId()},
                     {"guid", SystemInfoManager::instance()->getGuid()}};
    // Course and lesson are added only in a class with a current entry. Otherwise both keys are
    // absent, not empty.
    if (m_startType == QLatin1String("inClass")) {
        if (ClassEntry *entry = context->getCurrentClass()) {
            data.insert(QStringLiteral("course_id"), entry->getRoomId());
            data.insert(QStringLiteral("lid"), entry->getClassUniqueId());
        }
    }
    const bool english = context->getLanguage() == QLatin1String("en");
    if (!mayCarryUserData(url)) {
        qDebug().noquote() << "DeviceTestView::AddPara: no user data for the page at" << QUrl(url).host();
        return english ? url + QStringLiteral("?lang=en") : url;
    }
    const QByteArray json = QJsonDocument(data).toJson(QJsonDocument::Compact);
    // The data carries the user's name, phone and device id: only its address goes to the log.
    qDebug().noquote() << "fun=" << "DeviceTestView::AddPara" << "url" << base;
    // Encoding is required: a name with "&" would end the parameter early, while as "%26" it stays
    // part of the data. Non-Latin names travel as encoded UTF-8 bytes.
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(json)));
    if (english)
        return url + QStringLiteral("?lang=en&data=") + encoded;
    return url + QStringLiteral("?data=") + encoded;
}

// Copies the page archive from the program's resources into the assets folder and unpacks it there
// at each call, so the page is renewed together with the program. Returns the path of its start
// page, or an empty text if there is no folder or the copy failed.
QString DeviceTestView::unpackTestPage()
{
    const QString assets = getLocalAssetsDir();
    // Without an assets folder the page folder would be "/devicetest" at the root of the disk.
    if (assets.isEmpty()) {
        qWarning() << "DeviceTestView::unpackTestPage: no writable assets folder";
        return QString();
    }
    const QString folder = assets + QStringLiteral("/devicetest");
    QDir().mkpath(folder);
    const QString archive = folder + QStringLiteral("/devicetest.zip");
    if (!copyFile(QStringLiteral(":/js/scripts/jspage/devicetest.zip"), archive)) {
        qWarning() << "DeviceTestView::unpackTestPage: the page archive was not copied to" << archive;
        return QString();
    }
    // An empty list is how extractDir() reports failure. It is logged, and the path below is
    // returned in both cases.
    if (JlCompress::extractDir(archive, folder).isEmpty())
        qWarning() << "DeviceTestView::unpackTestPage: the page archive did not unpack";
    return folder + QStringLiteral("/view/device.html");
}

void DeviceTestView::loadPage(const QString &url)
{
    // Through the page bridge, which loads it into the browser view and gives a failed load its
    // failure page with a retry.
    if (adapter)
        adapter->load(url);
}

void DeviceTestView::CloseWindow()
{
    // Before the preview is deleted, because ending a camera test uses it and would create a new
    // one if it were missing. Afterwards m_testKind is TestNone, so the destructor's own call does
    // not bring the preview back.
    clearTestStatus();
    if (videoShow) {
        delete videoShow;
        videoShow = nullptr;
    }
    // Through the timer, so the handler that asked for closing returns to the event loop before
    // the window starts to close.
    QTimer::singleShot(1, this, &QWidget::close);
}

void DeviceTestView::resizeWindow(int width, int height)
{
    // Fixed at an empty size the frameless window would vanish for good, as the web windows would.
    if (width < 1 || height < 1) {
        qWarning().noquote() << "DeviceTestView::resizeWindow: refused, not a size:" << width << height;
        return;
    }
    // A fixed size: the page decides it and the user cannot drag the window to another. The resize
    // event that follows adjusts the title strip.
    setFixedSize(width, height);
}

void DeviceTestView::slot_refreshClicked()
{
    if (view)
        view->reload();
}

void DeviceTestView::closeEvent(QCloseEvent *event)
{
    // The window goes once the browser has closed; a view without a browser has nothing to wait for.
    if (view && view->browser() && !view->isClosing())
        event->ignore();
    if (view)
        view->close();
    // The slot is freed at the first close event already, so instance() gives a new window while
    // this one may still wait for its browser.
    if (current() == this)
        current() = nullptr;
    QDialog::closeEvent(event);
}

void DeviceTestView::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Resize events may come before initView() has created the strip.
    if (container) {
        // The strip is a window of its own, hence the screen position of the dialog. It takes the
        // full width, so a dialog 600 wide gets a strip of 600 by 52.
        container->move(geometry().topLeft());
        container->setFixedSize(width(), 52);
        container->setVisible(true);
        container->raise();
    }
}

void DeviceTestView::moveEvent(QMoveEvent *event)
{
    QDialog::moveEvent(event);
    // The preview is a child widget and moves with the dialog; the call puts it back at its place
    // and on top of the browser view.
    moveShowVideo();
    if (container)
        container->move(geometry().topLeft());
}

void DeviceTestView::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    // Lets the style draw the widget's background, which keeps a background from a style sheet
    // visible although this method replaces the base class painting.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void DeviceTestView::moveShowVideo()
{
    if (!videoShow || videoShow->isHidden())
        return;
    // In the coordinates of the dialog, tied to the layout of the page, which leaves room for the
    // preview there. A change of the page layout has to be followed here.
    const QPoint at(197, 141);
    videoShow->move(at);
    videoShow->raise();
    qDebug() << "DeviceTestView::moveShowVideo" << at;
}

// ---- page contract ---------------------------------------------------------------------------

QString DeviceTestView::fillDeviceList(const QStringList &ids, const QStringList &names, const QString &current) const
{
    QJsonArray list;
    // Runs to the end of the shorter list, so a missing name drops the device instead of reading
    // past the end: two ids and one name give one entry.
    for (int i = 0; i < std::min(ids.size(), names.size()); ++i)
        list.append(QJsonObject{{"label", names.at(i)}, {"value", ids.at(i)}});
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{"currentkey", current}, {"devicelist", list}}).toJson(QJsonDocument::Compact));
}

// Ends the running test, makes the given kind the current one and returns its devices as JSON.
// Without a controller the page still gets valid JSON with an empty list. A kind other than camera
// or speaker is treated as microphone.
QString DeviceTestView::listDevices(int kind)
{
    clearTestStatus();
    m_testKind = kind;
    DeviceController *controller = devices();
    QString list;
    if (!controller) {
        list = fillDeviceList({}, {}, QString());
    } else if (kind == TestCamera) {
        // The ids are fetched once and handed to the name lookup, so both lists describe the same
        // set of devices even if one is plugged in meanwhile.
        const QStringList ids = controller->cameraIds();
        list = fillDeviceList(ids, controller->cameraNames(ids), controller->currentCameraId());
    } else if (kind == TestSpeaker) {
        const QStringList ids = controller->speakerIds();
        list = fillDeviceList(ids, controller->speakerNames(ids), controller->currentSpeakerId());
    } else {
        const QStringList ids = controller->microphoneIds();
        list = fillDeviceList(ids, controller->microphoneNames(ids), controller->currentMicrophoneId());
    }
    qDebug().noquote() << "jsonBuilder.toString()" << list;
    return list;
}

QString DeviceTestView::videoGetDeviceList()
{
    qDebug() << "fun=" << "DeviceTestView::videoGetDeviceList";
    // Must precede the start of the camera: listDevices() ends whichever test is running and would
    // stop a camera test begun before it.
    const QString list = listDevices(TestCamera);
    // Asking for the cameras starts the camera test.
    runVideoTest(true);
    return list;
}

QString DeviceTestView::speakerGetDeviceList()
{
    qDebug() << "fun=" << "DeviceTestView::speakerGetDeviceList";
    return listDevices(TestSpeaker);
}

QString DeviceTestView::microphoneGetDeviceList()
{
    qDebug() << "fun=" << "DeviceTestView::microphoneGetDeviceList";
    return listDevices(TestMicrophone);
}

// Switches to the test the page names, ending the former one first. An unknown name maps to
// TestNone, so it ends the running test and starts none.
void DeviceTestView::setCurrentChecking(const QString &kind)
{
    notifyJslog(QStringLiteral("get CurrentChecking to ") + kind);
    int next = TestNone;
    if (kind == QLatin1String("video"))
        next = TestCamera;
    else if (kind == QLatin1String("microphone"))
        next = TestMicrophone;
    else if (kind == QLatin1String("speaker"))
        next = TestSpeaker;
    // Naming the current kind again leaves its test untouched. listDevices() sets m_testKind too,
    // so a kind the page has just listed counts as current here.
    if (next == m_testKind)
        return;
    clearTestStatus();
    m_testKind = next;
    DeviceController *controller = devices();
    switch (next) {
    case TestCamera:
        runVideoTest(true);
        break;
    case TestMicrophone:
        startInputTest(controller ? controller->currentMicrophoneId() : QString(), QString(), nullptr);
        // Stopped and started again so that the first reading comes a full interval after the
        // switch. startPollTimer() alone would keep a timer that is already running.
        stopPollTimer();
        startPollTimer();
        break;
    case TestSpeaker:
        // Repeats the present state: sound that is still marked as playing goes on with the
        // current speaker, silence stays silence.
        playSpeakerTest(speakerPlaying);
        stopPollTimer();
        startPollTimer();
        break;
    default:
        break;
    }
}

// Ends the test named by m_testKind and sets it to TestNone. A second call in a row finds nothing
// to end, which lets the close handler, the destructor and the list methods all call it without
// asking first.
void DeviceTestView::clearTestStatus()
{
    qDebug() << "DeviceTestView::clearTestStatus";
    switch (m_testKind) {
    case TestCamera:
        runVideoTest(false);
        break;
    case TestMicrophone:
        startInputTest(QString(), QString(), nullptr);
        // Back to 0, so the next microphone test reports its first level other than 0 instead of
        // comparing it with a level from the former test.
        lastMicrophoneLevel = 0;
        break;
    case TestSpeaker:
        playSpeakerTest(false);
        lastSpeakerVolume = 0;
        break;
    default:
        break;
    }
    m_testKind = TestNone;
    stopPollTimer();
}

// Hands the devices to the stream context and, for zego, to the separate capture as well. Empty
// ids with no preview end a test; this is how the callers stop one.
void DeviceTestView::startInputTest(const QString &microphoneId, const QString &cameraId, QWidget *preview)
{
    StreamContext::testInputDevices(microphoneId, cameraId, qobject_cast<QFrame *>(preview));
    // The argument order differs between the two calls: microphone first above, camera first here.
    if (isZego())
        cameraCapture->setDeviceId(cameraId, microphoneId);
}

void DeviceTestView::runVideoTest(bool start)
{
    qDebug() << "DeviceTestView::runVideoTest" << start;
    // Created on first need and kept until the window closes. Stopping also passes here, so the
    // lines below can use the pointer unchecked.
    if (!videoShow)
        videoShow = new DeviceTestVideoShow(this);
    DeviceController *controller = devices();
    const QString camera = controller ? controller->currentCameraId() : QString();
    if (start) {
        // The old test is ended completely before the new one begins: capture stopped, devices
        // emptied, then the camera set with the preview. The capture starts again last, when it
        // knows its device.
        if (isZego())
            cameraCapture->stop();
        startInputTest(QString(), QString(), nullptr);
        startInputTest(QString(), camera, videoShow);
        // Without a camera the preview is hidden, as it would otherwise stand as a black box over
        // the page.
        if (!camera.isEmpty()) {
            videoShow->show();
            qDebug() << "videoShowFrame show";
            moveShowVideo();
            if (isZego())
                cameraCapture->start();
        } else {
            videoShow->hide();
            qDebug() << "videoShowFrame hide";
        }
        return;
    }
    startInputTest(QString(), QString(), nullptr);
    // Gives drawing back to Qt, so the label is black again at the next start and does not wait
    // for a picture from the media engine.
    videoShow->setAttribute(Qt::WA_PaintOnScreen, false);
    if (isZego())
        cameraCapture->setDeviceId(QString(), QString());
    videoShow->hide();
    qDebug() << "videoShowFrame end hide";
}

// Starts the test sound on the current speaker or stops it. Calling it with true while the sound
// plays starts it again on the speaker now selected, which is how the sound follows a device
// change.
void DeviceTestView::playSpeakerTest(bool play)
{
    DeviceController *controller = devices();
    const QString speaker = controller ? controller->currentSpeakerId() : QString();
    if (play) {
        StreamContext::setCurrentSpeaker(speaker);
        StreamContext::testSpeaker(speaker, DeviceController::speakerTestAudioFile());
    } else if (speakerPlaying) {
        StreamContext::testSpeaker(QString(), QString());
    }
    speakerPlaying = play;
}

void DeviceTestView::startPollTimer()
{
    // 0 stands for no timer, as Qt gives running timers ids other than 0. The check keeps one
    // timer at most; a second one would go on after stopPollTimer() had lost its id.
    if (pollTimer == 0)
        pollTimer = startTimer(500, Qt::CoarseTimer);
}

void DeviceTestView::stopPollTimer()
{
    if (pollTimer > 0)
        killTimer(pollTimer);
    pollTimer = 0;
}

void DeviceTestView::timerEvent(QTimerEvent *event)
{
    // Timers of the base classes arrive here as well and have to be passed on.
    if (event->timerId() != pollTimer || pollTimer == 0) {
        QDialog::timerEvent(event);
        return;
    }
    if (m_testKind == TestMicrophone)
        pollMicrophoneLevel();
    else if (m_testKind == TestSpeaker)
        pollSpeakerVolume();
    else
        stopPollTimer();
}

void DeviceTestView::pollMicrophoneLevel()
{
    DeviceController *controller = devices();
    // With the microphone off nothing is sent. The stored level drops to 0, so the next audible
    // level is reported after it is switched on.
    if (!controller || !controller->isMicrophoneOn()) {
        lastMicrophoneLevel = 0;
        return;
    }
    const int level = StreamContext::getCaptureSoundLevel();
    // The page hears of changes only: levels 0, 12, 12, 30 in four polls give two notifications,
    // 12 and 30.
    if (level != lastMicrophoneLevel) {
        lastMicrophoneLevel = level;
        notifyMicrophoneVolumeChanged(level);
    }
}

void DeviceTestView::pollSpeakerVolume()
{
    // The context's polling capability, not its volume control, says whether to follow.
    if (!StreamContext::supportsSystemVolumePolling()) {
        stopPollTimer();
        return;
    }
    // Follows changes made outside the page too, such as with the volume keys. The comparison
    // starts at 0 after each speaker test, so a volume above 0 is reported at the next poll.
    const int volume = StreamContext::getSystemVolume();
    if (volume != lastSpeakerVolume) {
        lastSpeakerVolume = volume;
        notifySpeakerVolumeChanged(volume);
    }
}

void DeviceTestView::slot_videoDeviceChange(QString id)
{
    qDebug().noquote() << "fun=" << "DeviceTestView::slot_videoDeviceChange" << loggedMessage(id);
    notifyJslog(QStringLiteral("videoDeviceChange to ") + id);
    DeviceController *controller = devices();
    if (controller && id != controller->currentCameraId()) {
        // The page may come from the configured test address: an id this client does not list is not stored as its choice.
        if (!controller->cameraIds().contains(id))
            qWarning().noquote() << "DeviceTestView::slot_videoDeviceChange: not a listed camera" << loggedMessage(id);
        else
            controller->setCurrentCamera(id);
    }
    // Runs in each case, with the controller's current camera and not with the id received. After
    // a refused id the preview therefore goes on with the camera selected before.
    runVideoTest(true);
}

void DeviceTestView::slot_SpeakerPlay(bool bPlay)
{
    notifyJslog(QStringLiteral("speakerPlay to ") + (bPlay ? QStringLiteral("true") : QStringLiteral("false")));
    playSpeakerTest(bPlay);
}

void DeviceTestView::slot_SpeakerDeviceChanged(QString id)
{
    notifyJslog(QStringLiteral("SpeakerDeviceChanged to ") + id);
    DeviceController *controller = devices();
    if (controller && id != controller->currentSpeakerId()) {
        // The page may come from the configured test address: an id this client does not list is not stored as its choice.
        if (!controller->speakerIds().contains(id)) {
            qWarning().noquote() << "DeviceTestView::slot_SpeakerDeviceChanged: not a listed speaker" << loggedMessage(id);
        } else {
            controller->setCurrentSpeaker(id);
            // A muted speaker would make the test fail without a visible reason, so choosing it
            // also unmutes it. The sound then moves to it if it was playing.
            controller->unmuteCurrentSpeaker();
            playSpeakerTest(speakerPlaying);
        }
    }
    startPollTimer();
}

void DeviceTestView::slot_SpeakerVolumeChanged(int volume)
{
    notifyJslog(QStringLiteral("SpeakerVolumeChanged to ") + QString::number(volume));
    // Only the speaker page may change the system volume. A late request, handled after the test
    // was switched, is dropped.
    if (m_testKind != TestSpeaker)
        return;
    // The page's value reaches the system volume, which takes 0 to 100 only.
    volume = std::clamp(volume, 0, 100);
    // A request for 130 sets 100, one for -5 sets 0. The value is also kept as a runtime setting,
    // as text. lastSpeakerVolume stays as it is, so polling reports the volume actually in force
    // back to the page.
    StreamContext::setSystemVolume(volume);
    ClientContext::instance()->setRuntimeValue(QStringLiteral("systemVolume"), QString::number(volume));
}

void DeviceTestView::slot_MicrophoneDeviceChanged(QString id)
{
    notifyJslog(QStringLiteral("MicrophoneDeviceChanged to ") + id);
    DeviceController *controller = devices();
    if (!controller || id == controller->currentMicrophoneId()) {
        // The same microphone again needs no new selection. The zego capture still gets the id,
        // with an empty camera, because only the microphone is tested.
        if (isZego())
            cameraCapture->setDeviceId(QString(), id);
        startPollTimer();
        return;
    }
    // The page may come from the configured test address: an id this client does not list is not stored as its choice.
    if (!controller->microphoneIds().contains(id)) {
        qWarning().noquote() << "DeviceTestView::slot_MicrophoneDeviceChanged: not a listed microphone" << loggedMessage(id);
        startPollTimer();
        return;
    }
    // Selected and unmuted before the test starts, so the first level comes from the new device
    // with its sound on.
    controller->setCurrentMicrophone(id);
    controller->unmuteCurrentMicrophone();
    startInputTest(id, QString(), nullptr);
    startPollTimer();
}

void DeviceTestView::slot_notifyAppLogApi(QString text)
{
    qDebug().noquote() << "fun=" << "DeviceTestView::slot_notifyAppLogApi" << loggedMessage(text);
}

QString DeviceTestView::systemText(const QString &systemName, const QString &kernelVersion, bool *supported)
{
    // A Linux kernel is no Windows release (6.1 would read "Window 7", 6.4 be refused): own name, kernels 4 on pass.
    bool parsed = false;
    const int major = kernelVersion.section(QLatin1Char('.'), 0, 0).toInt(&parsed, 10);
    // "6.1.0" gives 6 and passes, "3.10.0" gives 3 and does not. An empty or non-numeric version
    // fails to parse and counts as not supported. The pointer may be null if only the text is
    // wanted.
    if (supported)
        *supported = parsed && major >= 4;
    const QString name = systemName.isEmpty() ? QStringLiteral("Linux") : systemName;
    return QStringLiteral("%1 (%2)").arg(name, kernelVersion);
}

// Gives the size as text and, if asked, compares it with the configured minimum. Sizes up to 1024
// MB are refused whatever the minimum is: 1024 gives "1024M" and false.
QString DeviceTestView::ramText(double megabytes, bool *enough)
{
    if (megabytes > 1024) {
        // The added half gigabyte makes up for memory the system keeps to itself: 3600 MB gives
        // 3.52 + 0.5 = 4.02 and passes a minimum of 4.
        const double gb = megabytes / 1024 + 0.5;
        if (enough)
            *enough = DeviceTestManager::instance()->isMemoryEnough(gb);
        return QStringLiteral("%1G").arg(gb, 0, 'f', 0);
    }
    if (enough)
        *enough = false;
    return QStringLiteral("%1M").arg(megabytes, 0, 'g', 6);
}

void DeviceTestView::slot_getSystemVersion()
{
    notifyJslog(QStringLiteral("app get cmd getSystemVersion"));
    bool supported = false;
    const QString text = systemText(QSysInfo::prettyProductName(), SystemInfoManager::instance()->getOsVersion(),
                                    &supported);
    notifySystemVersion(text, supported);
}

void DeviceTestView::slot_getCPUVersion()
{
    notifyJslog(QStringLiteral("app get cmd getCPUVersion"));
    const QString name = SystemInfoManager::instance()->getCpuName();
    // The same name is shown and checked, so the page can display exactly what was refused.
    notifyCPUVersion(name, DeviceTestManager::instance()->isCpuSupported(name));
}

void DeviceTestView::slot_getRAM()
{
    notifyJslog(QStringLiteral("app get cmd getRAM"));
    bool enough = false;
    const double megabytes = SystemInfoManager::instance()->getMemorySize();
    const QString text = ramText(megabytes, &enough);
    // The log keeps the size in megabytes, also where the page is given gigabytes.
    qDebug().noquote() << "DeviceTestView::slot_getRAM" << QStringLiteral("%1M").arg(megabytes, 0, 'g', 6);
    notifyRAM(text, enough);
}

void DeviceTestView::slot_getAPPVersion()
{
    notifyJslog(QStringLiteral("app get cmd getAPPVersion"));
    // The version is passed on for display with a fixed true; no minimum version is checked here.
    notifyAPPVersion(SystemInfoManager::instance()->getClientVersion(), true);
}

void DeviceTestView::slot_deviceStateChanged(StreamDeviceType kind, QString deviceId, StreamDeviceWorkingState state)
{
    qDebug().noquote() << QString::asprintf("DeviceTestView::slot_deviceStateChanged=%d ,%s, %d", int(kind),
                                            qUtf8Printable(loggedMessage(deviceId)), int(state));
    // A general change of all devices concerns whichever test is running, so it is matched to the
    // current kind below.
    const bool whole = kind == StreamDeviceTypeAll && state == StreamDeviceWorkingStateGeneral;
    int concerned = -1;
    if (m_testKind == TestSpeaker && (kind == StreamDeviceTypeSpeaker || whole))
        concerned = TestSpeaker;
    else if (m_testKind == TestMicrophone && (kind == StreamDeviceTypeMicrophone || whole))
        concerned = TestMicrophone;
    else if (m_testKind == TestCamera && (kind == StreamDeviceTypeCamera || whole))
        concerned = TestCamera;
    // An event about another kind of device, or one that arrives while no test runs, is ignored.
    // The page asks for a fresh list when it turns to that kind.
    if (concerned < 0)
        return;
    UISettings *ui = UISettings::instance();
    // Added, removed or general changes alter the list, and the page is told id and state. The two
    // states handled further down mean that the device under test cannot be used, and the page
    // gets a text for the user.
    if (state == StreamDeviceWorkingStateAdded || state == StreamDeviceWorkingStateRemoved
        || state == StreamDeviceWorkingStateGeneral) {
        if (concerned == TestCamera)
            notifyVideoDeviceStateChanged(deviceId, state);
        else if (concerned == TestSpeaker)
            notifySpeakerDeviceStateChanged(deviceId, state);
        else
            notifyMicrophoneDeviceStateChanged(deviceId, state);
        return;
    }
    if (state != StreamDeviceWorkingStateDisabled && state != StreamDeviceWorkingStateNotPresent)
        return;
    // Chooses the text: a disabled camera gives "camera_error", one that is not present gives
    // "camera_unauthorized".
    const bool openFailed = state == StreamDeviceWorkingStateDisabled;
    if (concerned == TestCamera) {
        if (videoShow)
            videoShow->hide();
        notifyVideoDeviceState(false, ui->getString(openFailed ? QStringLiteral("camera_error")
                                                               : QStringLiteral("camera_unauthorized")));
        return;
    }
    const QString message = ui->getString(openFailed ? QStringLiteral("mic_error") : QStringLiteral("mic_unauthorized"));
    if (concerned == TestSpeaker)
        notifySpeakerDeviceState(false, message);
    else
        notifyMicrophoneDeviceState(false, message);
}

void DeviceTestView::slot_deviceError(int code, QString message)
{
    qDebug().noquote() << "DeviceTestView::slot_deviceError" << code << loggedMessage(message);
    // The error carries no kind of device, so it is taken as a camera error while the camera test
    // runs and otherwise only logged. The page gets the translated standard text, not the engine's
    // message.
    if (m_testKind != TestCamera)
        return;
    if (videoShow)
        videoShow->hide();
    notifyVideoDeviceState(false, UISettings::instance()->getString(QStringLiteral("camera_error")));
}

// ---- window to page --------------------------------------------------------------------------

QString DeviceTestView::scriptString(const QString &text)
{
    // Texts enter a script as literals in single quotes. Without the escaping, a quote or line
    // break in a device name would end the literal and break the whole call.
    return QLatin1Char('\'') + escapeScriptText(text) + QLatin1Char('\'');
}

void DeviceTestView::runScript(const QString &script)
{
    // Without a browser view the message is dropped, so the notify methods can be called at any
    // stage of the window's life.
    if (view)
        view->executeJavaScript(script);
}

namespace {
QString flag(bool value)
{
    // The words are JavaScript literals and go into the script without quotes. In quotes, "false"
    // would be a non-empty string and count as true.
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
} // namespace

void DeviceTestView::notifyJslog(const QString &message)
{
    qDebug().noquote() << "fun=" << "notifyJslog" << loggedMessage(message);
    // The names on window.deviceEM, here and in the methods below, belong to the page and must
    // match it letter for letter.
    runScript(QStringLiteral("window.deviceEM.notifyJslog(%1);").arg(scriptString(message)));
}

void DeviceTestView::notifyVideoDeviceStateChanged(const QString &deviceId, int state)
{
    qDebug().noquote() << "fun=" << "notifyVideoDeviceStateChanged" << loggedMessage(deviceId) << state;
    // Both values go into one arg() call. With chained calls, a "%2" inside the device id would be
    // taken for the second placeholder.
    runScript(QStringLiteral("window.deviceEM.VideoDeviceStateChanged(%1, %2);")
                  .arg(scriptString(deviceId), QString::number(state)));
}

void DeviceTestView::notifyVideoDeviceState(bool usable, const QString &message)
{
    qDebug().noquote() << "fun=" << "notifyVideoDeviceState" << usable << message;
    runScript(QStringLiteral("window.deviceEM.VideoDeviceState(%1, %2);").arg(flag(usable), scriptString(message)));
}

void DeviceTestView::notifySpeakerDeviceStateChanged(const QString &deviceId, int state)
{
    qDebug().noquote() << "fun=" << "notifySpeakerDeviceStateChanged" << loggedMessage(deviceId) << state;
    runScript(
        QStringLiteral("window.deviceEM.SpeakerDeviceStateChanged(%1, %2);").arg(scriptString(deviceId), QString::number(state)));
}

void DeviceTestView::notifySpeakerDeviceState(bool usable, const QString &message)
{
    qDebug().noquote() << "fun=" << "notifySpeakerDeviceState" << usable << message;
    runScript(QStringLiteral("window.deviceEM.SpeakerDeviceState(%1, %2);").arg(flag(usable), scriptString(message)));
}

void DeviceTestView::notifySpeakerVolumeChanged(int volume)
{
    qDebug() << "fun=" << "notifySpeakerVolumeChanged" << volume;
    // A plain number needs neither quotes nor escaping.
    runScript(QStringLiteral("window.deviceEM.SpeakerVolumeChangedNotify(%1);").arg(volume));
}

void DeviceTestView::notifyMicrophoneDeviceStateChanged(const QString &deviceId, int state)
{
    qDebug().noquote() << "fun=" << "notifyMicrophoneDeviceStateChanged" << loggedMessage(deviceId) << state;
    runScript(
        QStringLiteral("window.deviceEM.MicrophoneDeviceStateChanged(%1, %2);")
            .arg(scriptString(deviceId), QString::number(state)));
}

void DeviceTestView::notifyMicrophoneDeviceState(bool usable, const QString &message)
{
    qDebug().noquote() << "fun=" << "notifyMicrophoneDeviceState" << usable << message;
    runScript(QStringLiteral("window.deviceEM.MicrophoneDeviceState(%1, %2);").arg(flag(usable), scriptString(message)));
}

void DeviceTestView::notifyMicrophoneVolumeChanged(int level)
{
    // Not logged, unlike the other notifications: with a poll each 500 ms a changing level would
    // add up to two lines a second.
    runScript(QStringLiteral("window.deviceEM.MicrophoneVolumeChangedNotify(%1);").arg(level));
}

void DeviceTestView::notifySystemVersion(const QString &system, bool supported)
{
    qDebug().noquote() << "fun=" << "notifySystemVersion" << system << supported;
    runScript(QStringLiteral("window.deviceEM.NotifySystemVersion(%1, %2);").arg(scriptString(system), flag(supported)));
}

void DeviceTestView::notifyCPUVersion(const QString &name, bool supported)
{
    qDebug().noquote() << "fun=" << "notifyCPUVersion" << name << supported;
    runScript(QStringLiteral("window.deviceEM.NotifyCPUVersion(%1, %2);").arg(scriptString(name), flag(supported)));
}

void DeviceTestView::notifyRAM(const QString &memory, bool enough)
{
    qDebug().noquote() << "fun=" << "notifyRAM" << memory << enough;
    runScript(QStringLiteral("window.deviceEM.NotifyRAM(%1, %2);").arg(scriptString(memory), flag(enough)));
}

void DeviceTestView::notifyAPPVersion(const QString &version, bool ok)
{
    qDebug().noquote() << "fun=" << "notifyAPPVersion" << version << ok;
    runScript(QStringLiteral("window.deviceEM.NotifyAPPVersion(%1, %2);").arg(scriptString(version), flag(ok)));
}

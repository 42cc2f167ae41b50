/*
 * Runs one screen share from the source choice to the restored class page. start() hides the class
 * windows, builds the share's widgets and starts the capture adapter with a region and, for two
 * stream services, a list of windows to leave out. After that, signals from the share tool, the
 * tool bar and the notification centre drive the private slots, which pass changes on to the
 * adapter. mStartScreenshare and capture_ decide whether a signal begins the capture, updates it
 * or does nothing. slot_end only asks the owner, through signal_onStopScreenshare, to call stop().
 */
#include "view/sharescreenview/ScreenshareManager.h"

#include "ClientContext.h"
#include "adapter/captureadapter/CaptureAdapter.h"
#include "adapter/imsession/NotificationCenter.h"
#include "controller/classcontroller/ClassController.h"
#include "logtext/LoggedMessage.h"
#include "model/ClassEntry.h"
#include "view/sharescreenview/ScreenshareDialog.h"
#include "view/sharescreenview/ScreenshareTool.h"
#include "view/sharescreenview/ScreenshareVideoView.h"
#include "modules/screenshare/ScreenshareVirovovu.h"
#include "report/SensorsReportManager.h"
#include "streamcontextmanager/StreamContextManager.h"
#include "utils/uisettings/UISettings.h"
#include "view/MainViewsCenter.h"
#include "view/MainWindow.h"
#include "view/classboard/ClassBoard.h"
#include "view/exploreframe/ExploreFrame.h"
#include "view/exploreframe/FloatExploreFrame.h"
#include "view/previewcontainer/ActorsPreviewFrame.h"
#include "view/previewcontainer/ActorsSmall32ClassPreviewFrameFlexible.h"
#include "view/virovovuviews/VirovovuFrame.h"
#include "view/virovovuviews/WhiteBoardPanel.h"
#include "virovovu/VirovovuRoom.h"

#include <QDebug>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {
ClassBoard *currentClassBoard()
{
    MainViewsCenter *views = MainViewsCenter::instance();
    return views ? views->classBoard() : nullptr;
}

// Null when there is no board yet or when the board's panel is of another type, so callers test
// the result before use.
WhiteBoardPanel *currentWhiteBoardPanel()
{
    ClassBoard *board = currentClassBoard();
    return board ? qobject_cast<WhiteBoardPanel *>(board->getWhiteBoardPanel()) : nullptr;
}

// Device-independent pixels, the unit the widget geometry in buildViews uses. The fixed size
// stands in when Qt reports no primary screen.
QSize primaryScreenSize()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->size() : QSize(1920, 1080);
}
} // namespace

ScreenshareManager::ScreenshareManager(QObject *parent)
    : QObject(parent)
{
}

ScreenshareManager::~ScreenshareManager()
{
    // Deleted without stop(): the students' streams still go back to the class seats.
    if (seatStrip_)
        seatStrip_->restorePreviews();
    // Null after stop(), and then the delete does nothing. Otherwise it also destroys the widgets
    // parented to the layer, and the QPointer members that watch them become null by themselves.
    delete layer_;
}

// Like the other widget getters below, this returns null before buildViews has run and again once
// the widget is destroyed, so a caller should not keep the raw pointer.
ScreenshareVirovovu *ScreenshareManager::layer() const
{
    return layer_;
}

ScreenshareTool *ScreenshareManager::shareTool() const
{
    return shareTool_;
}

VirovovuFrame *ScreenshareManager::toolBar() const
{
    return toolBar_;
}

QFrame *ScreenshareManager::chatFrame() const
{
    return chatFrame_;
}

ScreenshareVideoView *ScreenshareManager::seatStrip() const
{
    return seatStrip_;
}

QLabel *ScreenshareManager::unreadBadge() const
{
    return unreadBadge_;
}

// Cross-casts from the adapter to the screen-only interface. It gives null both when the adapter
// has been destroyed and when it does not implement IScreenCapture, so a non-null result also
// proves that capture_ may be dereferenced.
IScreenCapture *ScreenshareManager::screenCapture() const
{
    return dynamic_cast<IScreenCapture *>(capture_.data());
}

// Reads the members, so it must run after the dialog's choice has been stored. A full-screen share
// without computer sound is tracked as share_full with mix_system_playout "false", a string and
// not a boolean.
void ScreenshareManager::reportShareClick() const
{
    SensorsReportManager::instance()->trackWithProperties(
        QStringLiteral("PC_Share_Click"),
        {{QStringLiteral("share_type"), mFullScreen ? QStringLiteral("share_full") : QStringLiteral("share_area")},
         {QStringLiteral("mix_system_playout"), mPCVoice ? QStringLiteral("true") : QStringLiteral("false")}});
}

// Blocks in a modal loop until the teacher decides. The choice is copied only on Accepted, so a
// cancelled dialog leaves the earlier values in place and returns false. buildViews later applies
// the two stored values to the share tool.
bool ScreenshareManager::selectDialog()
{
    dialog_ = new ScreenshareDialog(nullptr, offerComputerSound_);
    const int result = dialog_->exec();
    if (result == QDialog::Accepted) {
        mFullScreen = dialog_->isFullScreen();
        mPCVoice = dialog_->isComputerSoundChecked();
        reportShareClick();
    }
    delete dialog_;
    dialog_ = nullptr;
    qInfo().noquote() << "ScreenshareManager::selectDialog, ret=" << result << ", mFullScreen=" << mFullScreen
                      << ", mPCVoice=" << mPCVoice;
    return result != 0;
}

// A second call while a share runs is ignored and keeps the first capture. The order matters: the
// mode flags are set first because buildViews reads them, and the views exist before the
// whiteboard panel receives the layer and the tool bar.
void ScreenshareManager::start(QPointer<CaptureAdapter> capture)
{
    qInfo() << "ScreenshareManager::start";
    if (mStartScreenshare) {
        qInfo() << "ScreenshareManager::start already init";
        return;
    }
    capture_ = capture;
    ClientContext *context = ClientContext::instance();
    const int classMode = context->getClassMode();
    // The context's name for the share-seats flag: on when the media service captures the screen.
    showSeats_ = context->isSdkScreenShare();
    // Sets what the strip and the chat button offer. Mode 3 gives strip mode 2 and a chat button
    // but no multi-video; mode 4 gives strip mode 3 with multi-video, mute-all, reward-all and
    // chat; a mode not listed here gets multi-video alone, without chat.
    if (classMode == 3) {
        multiVideo_ = showMuteAll_ = showRewardAll_ = false;
        stripVideoMode_ = 2;
        showChatButton_ = true;
    } else if (classMode == 2 || classMode == 4 || classMode == 1000) {
        multiVideo_ = showMuteAll_ = showRewardAll_ = true;
        stripVideoMode_ = 3;
        showChatButton_ = true;
    } else {
        multiVideo_ = true;
        showMuteAll_ = showRewardAll_ = false;
        stripVideoMode_ = 3;
        showChatButton_ = false;
    }

    // Hides the class windows before the share's own widgets appear; stop() makes the matching
    // call with true.
    showFloatFrames(false);
    buildViews();
    connect(NotificationCenter::instance(), &NotificationCenter::signal_showPopWindow, this,
            &ScreenshareManager::slot_showPopWindow);
    if (WhiteBoardPanel *panel = currentWhiteBoardPanel())
        panel->startScreenshare(layer_, toolBar_);
    // The share tool's signals during buildViews can already have started the capture through
    // slot_computerSound or slot_shareAreaChange. The flag is tested again here so that the
    // capture starts only once.
    if (!mStartScreenshare) {
        qInfo() << "ScreenshareManager::start, mStartScreenshare=" << mStartScreenshare;
        startScreenshare();
    }
    if (toolBar_)
        toolBar_->selectDoc();
    // The share begins with drawing off, in the room as well as in the layer.
    slot_virovovuMode(false);
    const ClassEntry *entry = context->getCurrentClass();
    // The tool's clock goes on from the class time and does not count from the start of the share.
    // Without a current class it counts from 0.
    if (shareTool_)
        shareTool_->startClock(entry ? entry->getElapsedSeconds() : 0);
}

// Needs the flags set by start(). The widgets are created with layer_ as parent, and the share
// tool comes last because its signals can start the capture, which then asks for the window ids of
// the others.
void ScreenshareManager::buildViews()
{
    const QSize screen = primaryScreenSize();
    const int w = screen.width();
    const int h = screen.height();

    layer_ = new ScreenshareVirovovu(nullptr);
    layer_->setFixedSize(w, h);
    layer_->move(0, 0);
    layer_->show();
    connect(layer_, &ScreenshareVirovovu::signal_close, this, &ScreenshareManager::slot_end);

    toolBar_ = new VirovovuFrame(layer_);
    toolBar_->setTopLevelWindow(false, false);
    toolBar_->setImageButtonAllowed(false);
    toolBar_->setFloating(true);
    toolBar_->initLayout();
    toolBar_->enable(true);
    toolBar_->show();
    // Left edge, centred vertically: on a screen 1080 high, a bar 400 high lands at y = 340.
    toolBar_->move(0, (h - toolBar_->height()) / 2);
    connect(toolBar_, &VirovovuFrame::signal_switchVirovovuMode, this, &ScreenshareManager::slot_virovovuMode);

    seatStrip_ = new ScreenshareVideoView(layer_);
    seatStrip_->setShowSeats(showSeats_);
    seatStrip_->setMultiVideoEnabled(multiVideo_);
    seatStrip_->setShowMuteAll(showMuteAll_);
    seatStrip_->setShowRewardAll(showRewardAll_);
    // The strip's x is counted from the right edge: 1920 wide gives 1666.
    seatStrip_->setup(w - 254, 50);
    seatStrip_->setVideoWindowsMode(stripVideoMode_);
    seatStrip_->show();

    if (showChatButton_) {
        chatFrame_ = createChatFrame(layer_);
        // On a 1920 x 1080 screen the 50 x 50 button goes to (1860, 980), which leaves 10 pixels
        // to its right and 50 below it.
        chatFrame_->move(w - 60, h - 100);
        chatFrame_->show();
    }

    shareTool_ = new ScreenshareTool(layer_, offerComputerSound_);
    // These connections come before the calls below that set the share mode and the sound, so the
    // first area and sound signals already reach the slots.
    connect(shareTool_, &ScreenshareTool::signal_onComputerSound, this, &ScreenshareManager::slot_computerSound);
    connect(shareTool_, &ScreenshareTool::signal_onNewScreenshare, this, &ScreenshareManager::slot_newScreenshare);
    connect(shareTool_, &ScreenshareTool::signal_onEnd, this, &ScreenshareManager::slot_end);
    connect(shareTool_, &ScreenshareTool::signal_shareAreaChanged, this, &ScreenshareManager::slot_shareAreaChange);
    if (mFullScreen)
        shareTool_->shareFullScreen();
    else
        shareTool_->shareArea();
    // Emits signal_onComputerSound when the tool offers sound, so slot_computerSound runs inside
    // this call and may start the capture.
    shareTool_->setComputerSound(mPCVoice);
    shareTool_->move((w - shareTool_->width()) / 2, (h - shareTool_->height()) / 2);
    shareTool_->show();
}

// Qt::Window makes the frame a top-level window even though it has a parent: it is placed in
// screen coordinates and has a window id of its own to exclude from the capture. The parent still
// owns it.
QFrame *ScreenshareManager::createChatFrame(QWidget *parent)
{
    auto *frame = new QFrame(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    frame->setAttribute(Qt::WA_TranslucentBackground);
    frame->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    frame->setFixedSize(50, 50);
    auto *button = new QPushButton(frame);
    button->setObjectName(QStringLiteral("teacherChatButton"));
    button->setFixedSize(50, 50);
    button->setFlat(true);
    button->setStyleSheet(QStringLiteral(
        "QPushButton{border-image:url(':/icon/images/teacher_chat_btn_nomarl.png');background-color:transparent;}"
        "QPushButton:hover{border-image:url(':/icon/images/teacher_chat_btn_hover.png');}"
        "QPushButton:pressed{border-image:url(':/icon/images/teacher_chat_btn_nomarl.png');}"
        "QToolTip{background-color:white;color:black;}"));
    button->setToolTip(UISettings::instance()->getString(QStringLiteral("studentChat")));
    auto *layout = new QHBoxLayout(button);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    unreadBadge_ = new QLabel(button);
    unreadBadge_->setObjectName(QStringLiteral("unreadChatMsgLabel"));
    unreadBadge_->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    // The style sheet's radius of 8 is half this height, so one digit gives a round badge and
    // longer text a pill. The minimum width keeps it from becoming narrower than it is high.
    unreadBadge_->setFixedHeight(16);
    unreadBadge_->setMinimumWidth(16);
    unreadBadge_->setStyleSheet(QStringLiteral(
        "#unreadChatMsgLabel { border-radius:8px; background-color: #ff4d44; "
        "color:white;font-size:10px;padding-left:2px;padding-right:2px;}"));
    unreadBadge_->setAlignment(Qt::AlignCenter);
    layout->addWidget(unreadBadge_, 0, Qt::AlignTop | Qt::AlignRight);
    // Stays hidden until slot_unreadMsgChanged receives a count of at least 1.
    unreadBadge_->hide();
    connect(button, &QPushButton::clicked, this, &ScreenshareManager::slot_chatBtnClicked);
    connect(NotificationCenter::instance(), &NotificationCenter::signal_unreadMsgChanged, this,
            &ScreenshareManager::slot_unreadMsgChanged);
    return frame;
}

// Hands the region, the excluded windows and the sound choice to the capture. It is reached from
// start() or from the first tool signal that finds the capture stopped.
void ScreenshareManager::startScreenshare()
{
    qInfo() << "ScreenshareManager::startScreenshare";
    // Set before the capture is tested, so the share counts as started even without a capture, and
    // the slots do not come back here.
    mStartScreenshare = true;
    IScreenCapture *capture = screenCapture();
    if (!capture) {
        qWarning() << "ScreenshareManager::startScreenshare() iScreenCapture is null";
        return;
    }
    // The tool's rectangle without its border. Without a tool the region is empty.
    const QRect rect = shareTool_ ? shareTool_->shareRect() : QRect();
    // The capture's own names: _CaptureContent is its region record, enableSystemAudioMix its speaker mix.
    _CaptureContent content;
    content.screenPosition = rect.topLeft();
    content.screenSize = rect.size();
    // Region and exclusions are passed before capture_->start(), so the capture begins with them
    // in place.
    capture->setCaptureContent(content);

    const QString service = StreamContextManager::instance()->getStreamService();
    // Only these two services get the list of the share's own windows, which keeps the teacher's
    // controls out of the shared picture.
    if (service == QLatin1String("trtc") || service == QLatin1String("zego")) {
        QList<quintptr> excluded;
        if (seatStrip_) {
            // winId() makes Qt create the native window if there is none yet, so the ids are valid
            // even for a widget that has not been shown. The list starts with the strip itself,
            // and collectWindowIds extends it.
            QList<WId> strip{seatStrip_->winId()};
            seatStrip_->collectWindowIds(strip);
            for (WId id : qAsConst(strip))
                excluded << quintptr(id);
        }
        if (shareTool_)
            excluded << quintptr(shareTool_->winId());
        if (toolBar_)
            excluded << quintptr(toolBar_->winId());
        if (chatFrame_)
            excluded << quintptr(chatFrame_->winId());
        capture->addExcludedWindows(excluded);
    }
    capture_->start();
    // Asks the tool and not mPCVoice, so a missing tool means no speaker mix.
    capture->enableSystemAudioMix(shareTool_ && shareTool_->isComputerSoundOn(), 0);
    if (ClientContext::instance()->getClassMode() == 3)
        emit signal_largeClassUpdateMixStreams();
}

// Ends only the capture. mStartScreenshare stays set until the end of stop(), so a late signal
// from the tool cannot start the capture again in between.
void ScreenshareManager::stopScreenshare()
{
    qInfo() << "ScreenshareManager::stopScreenshare";
    IScreenCapture *capture = screenCapture();
    if (!capture) {
        qWarning() << "ScreenshareManager::stopScreenshare() iScreenCapture is null";
        return;
    }
    capture->enableSystemAudioMix(false, 0);
    capture_->stop();
}

// Undoes start() and works with whatever still exists: each widget is tested, because Qt may have
// destroyed it already. The owner disconnects its slots first, since closing the tool can emit
// signal_onEnd and so queue one more signal_onStopScreenshare.
void ScreenshareManager::stop()
{
    qInfo() << "ScreenshareManager::stop";
    // A new-source choice still open has no share left to change.
    if (dialog_)
        dialog_->reject();
    disconnect(NotificationCenter::instance(), &NotificationCenter::signal_showPopWindow, this,
               &ScreenshareManager::slot_showPopWindow);
    stopScreenshare();
    // Must come before the layer is deleted, because the tool bar is asked for its last button and
    // belongs to that layer.
    if (WhiteBoardPanel *panel = currentWhiteBoardPanel())
        panel->stopScreenshare(toolBar_ ? toolBar_->lastButtonName() : QString());
    showFloatFrames(true);
    if (shareTool_) {
        // Close runs the tool's closeEvent, which stops its timers. Clearing the pointer does not
        // delete the tool; it goes with its parent layer below.
        shareTool_->close();
        shareTool_ = nullptr;
    }
    if (seatStrip_) {
        // The borrowed seat holders go back before the strip closes, and above all before the
        // layer that owns the strip is deleted. Clearing the pointer afterwards keeps the
        // destructor from restoring them a second time.
        seatStrip_->restorePreviews();
        seatStrip_->close();
        seatStrip_ = nullptr;
    }
    if (layer_) {
        layer_->close();
        delete layer_;
    }
    // Cleared last: until here the set flag blocks a restart from the tool's signals.
    mStartScreenshare = false;
    capture_ = nullptr;
}

// One switch for both directions: false when a share starts, true when it ends. Each window is
// optional, and a missing one is skipped.
void ScreenshareManager::showFloatFrames(bool bShow)
{
    qInfo() << "ScreenshareManager::showFloatFrames bShow=" << bShow;
    MainViewsCenter *views = MainViewsCenter::instance();
    if (!views)
        return;
    if (MainWindow *mainWindow = views->mainWindow()) {
        mainWindow->setVisible(bShow);
        // Being visible is not enough after a share: the main window also returns to full screen
        // and takes the focus.
        if (bShow) {
            mainWindow->showFullScreen();
            mainWindow->activateWindow();
        }
    }
    if (ExploreFrame *explore = views->exploreFrame())
        explore->setVisible(bShow);
    if (FloatExploreFrame *floatExplore = views->floatExploreFrame()) {
        floatExplore->setVisible(bShow);
        // With a full-screen share, the floating explore frame's on-top state is the opposite of
        // bShow: on when the share starts, off when it ends.
        if (mFullScreen)
            floatExplore->setFloatFrameOnTop(!bShow);
    }
    if (ActorsPreviewFrame *seats = views->previewContainer()) {
        if (ClientContext::instance()->getClassMode() == 4) {
            // Only the floating seats leave the screen with a share; the strip keeps its own seats
            // and only stops laying them out.
            if (auto *flexible = qobject_cast<ActorsSmall32ClassPreviewFrameFlexible *>(seats))
                flexible->setSeatStripShown(bShow);
        }
        seats->setFloatPreviewsVisible(bShow);
    }
}

// Does nothing but log when no strip exists, so the board may call it before start() or after
// stop(). The log's strip=1 or strip=0 tells whether the seats were asked to play.
void ScreenshareManager::playRewardAnimation(const QStringList &userIds, int count)
{
    qInfo().noquote() << QStringLiteral("ScreenshareManager::playRewardAnimation: ids=%1, count=%2, strip=%3")
                             .arg(loggedMessage(userIds.join(QLatin1Char(','))),
                                  QString::number(count),
                                  QString::number(seatStrip_ ? 1 : 0));
    if (seatStrip_)
        seatStrip_->playRewardAnimation(userIds, count);
}

// Called for clicks on the sound button and for setComputerSound. Without a capture the choice is
// not stored, neither here nor in the class controller.
void ScreenshareManager::slot_computerSound(bool bMixSpeaker)
{
    qInfo() << "ScreenshareManager::slot_computerSound mStartScreenshare=" << mStartScreenshare
            << ", bMixSpeaker=" << bMixSpeaker;
    IScreenCapture *capture = screenCapture();
    if (!capture) {
        qWarning() << "ScreenshareManager::slot_computerSound() iScreenCapture is null";
        return;
    }
    mPCVoice = bMixSpeaker;
    // A stopped capture is started only if the share has not begun yet; startScreenshare then sets
    // the mix itself. If the share has begun but the capture is stopped, the choice is just
    // remembered.
    if (capture_->isStopped()) {
        if (!mStartScreenshare)
            startScreenshare();
    } else {
        capture->enableSystemAudioMix(bMixSpeaker, 0);
    }
    // The controller's name for storing the teacher's computer-sound choice.
    if (ClassController *controller = ClientContext::instance()->getClassController())
        controller->setMixSpeaker(bMixSpeaker);
}

// The first area announced can start the capture, which then reads the rectangle from the tool.
// Later ones move and resize the region of the running capture.
void ScreenshareManager::slot_shareAreaChange(int x, int y, int width, int height)
{
    qInfo() << "ScreenshareManager::slot_shareAreaChange mStartScreenshare=" << mStartScreenshare;
    IScreenCapture *capture = screenCapture();
    if (!capture) {
        qWarning() << "ScreenshareManager::slot_shareAreaChange() iScreenCapture is null";
        return;
    }
    if (capture_->isStopped()) {
        if (!mStartScreenshare)
            startScreenshare();
    } else {
        capture->updateCaptureScreen(QPoint(x, y), QSize(width, height));
    }
    // The mixed streams depend on the shared region in this mode, so the owner is told after each
    // change that reached the capture.
    if (ClientContext::instance()->getClassMode() == 3)
        emit signal_largeClassUpdateMixStreams();
}

// Lets the teacher change the source while the capture keeps running. exec() spins a nested event
// loop, so other slots, stop() and even the deletion of this object can happen before it returns.
void ScreenshareManager::slot_newScreenshare()
{
    qInfo() << "ScreenshareManager::slot_newScreenshare";
    const QPointer<ScreenshareManager> self(this);
    // The local copy outlives the member: if this object is gone after exec(), dialog_ cannot be
    // read, but the dialog still has to be deleted.
    auto *dialog = new ScreenshareDialog(nullptr, offerComputerSound_);
    dialog_ = dialog;
    dialog_->setSelection(mFullScreen, mPCVoice);
    // The choice window opens over the shared screen, so it is left out of the picture.
    slot_addExcludedWindow(dialog_->winId());
    const int result = dialog_->exec();
    // The share ended while the choice was open (the class ended, the capture failed): the board
    // stopped this manager, which closed the choice, and may have deleted it already.
    if (!self) {
        qInfo() << "ScreenshareManager::slot_newScreenshare: the share ended meanwhile";
        delete dialog;
        return;
    }
    // stop() closes the dialog with reject(), so a share that ended while this object still lives
    // does not get here and nothing is applied to it.
    if (result == QDialog::Accepted) {
        mFullScreen = dialog_->isFullScreen();
        if (shareTool_) {
            // Both calls announce the new area, which reaches the capture through
            // slot_shareAreaChange.
            if (mFullScreen)
                shareTool_->shareFullScreen();
            else
                shareTool_->shareArea();
        }
        mPCVoice = dialog_->isComputerSoundChecked();
        if (shareTool_)
            shareTool_->setComputerSound(mPCVoice);
        reportShareClick();
    }
    qInfo().noquote() << "ScreenshareManager::slot_newScreenshare, ret=" << result << ", mFullScreen=" << mFullScreen
                      << ", mPCVoice=" << mPCVoice;
    delete dialog_;
    dialog_ = nullptr;
}

// Joins the ways to end a share: the tool's end signal and the layer's close signal.
void ScreenshareManager::slot_end()
{
    qInfo() << "ScreenshareManager::slot_end";
    // The delay lets the widget that emitted the signal finish its handler before the owner's
    // stop() deletes it. With this object as context, Qt drops the call if the manager is
    // destroyed first.
    QTimer::singleShot(10, Qt::PreciseTimer, this, [this] { emit signal_onStopScreenshare(); });
}

// Keeps the room and the layer in step: true allows drawing in the room and puts the layer in the
// same mode. Either may be missing.
void ScreenshareManager::slot_virovovuMode(bool bVirovovu)
{
    qInfo() << "ScreenshareManager::slot_virovovuMode, bVirovovu=" << bVirovovu;
    if (ClassBoard *board = currentClassBoard()) {
        if (QSharedPointer<VirovovuRoom> room = board->virovovuRoom())
            room->enableDraw(bVirovovu);
    }
    if (layer_)
        layer_->setVirovovuMode(bVirovovu);
}

// Keeps pop-up windows out of the shared picture while they are shown. start() connects it and
// stop() disconnects it, so it acts only during a share.
void ScreenshareManager::slot_showPopWindow(QWidget *widget, bool show)
{
    if (!widget)
        return;
    if (show)
        slot_addExcludedWindow(widget->winId());
    else
        slot_removeExcludedWindow(widget->winId());
}

void ScreenshareManager::slot_addExcludedWindow(const WId &wid)
{
    IScreenCapture *capture = screenCapture();
    if (!capture) {
        qWarning() << "ScreenshareManager::slot_addExcludedWindow() iScreenCapture is null";
        return;
    }
    capture->addExcludedWindow(quintptr(wid));
}

void ScreenshareManager::slot_removeExcludedWindow(const WId &wid)
{
    IScreenCapture *capture = screenCapture();
    if (!capture) {
        qWarning() << "ScreenshareManager::slot_removeExcludedWindow() iScreenCapture is null";
        return;
    }
    capture->removeExcludedWindow(quintptr(wid));
}

void ScreenshareManager::slot_chatBtnClicked()
{
    qInfo() << "ScreenshareManager::slot_chatBtnClicked";
    emit NotificationCenter::instance()->signal_ChatBtnClicked();
}

// The signal is connected to this object and not to the badge, so it can still arrive when the
// badge is gone; hence the null test.
void ScreenshareManager::slot_unreadMsgChanged(int count)
{
    if (!unreadBadge_)
        return;
    // A negative count is treated as 0, which empties and hides the badge.
    count = qMax(count, 0);
    if (count < 1) {
        unreadBadge_->clear();
        unreadBadge_->hide();
        return;
    }
    // 99 is shown as "99", and from 100 on the text stays "99+", so the badge stays narrow.
    unreadBadge_->setText(count < 100 ? QString::number(count) : QStringLiteral("%1+").arg(99));
    unreadBadge_->show();
}

/*
 * Builds and runs the window area of a class: a document frame and a core video frame side by side
 * in one row, with the seat strip, whiteboard, tool bar, masks and floating helpers placed around
 * them. The constructor makes the long-lived parts, setup() wires the signals and builds the
 * widgets once, and reset() returns the board to a state without a class while keeping those
 * widgets. A size change goes through the layout policy first and then, a moment later, through
 * contentFrameResized(), which refits whatever depends on the two frames. The flip methods decide
 * which frame shows and record it in contentMode_ (1 video, 2 document, 0 neither). Many parts are
 * optional, so the methods test their pointers before use.
 */
#include "view/classboard/ClassBoard.h"
#include "adapter/recorderadapter/RecordAdapter.h"
#include "docmanager/DocRecorder.h"
#include "record/RecordManager.h"

#include "view/classboard/BoardContext.h"

#include "ClientContext.h"
#include "adapter/captureadapter/CaptureAdapter.h"
#include "adapter/windowsnapshotprovider/WindowSnapShotProvider.h"
#include "adapter/captureadapter/PlayerAdapter.h"
#include "adapter/imsession/streamsession/StreamTalkTracker.h"
#include "adapter/channelmanager/MsgChannelManager.h"
#include "adapter/imsession/ChannelWithBypassAgent.h"
#include "adapter/imsession/DefaultImSession.h"
#include "adapter/imsession/DefaultOnlineDocSession.h"
#include "adapter/imsession/NotificationCenter.h"
#include "adapter/streamcontext/StreamContext.h"
#include "adapter/streamcontext/StreamContextSignal.h"
#include "controller/classcontroller/ClassController.h"
#include "controller/devicecontroller/DeviceController.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "model/UserState.h"
#include "utils/uisettings/UISettings.h"
#include "view/classreward/ClassRewardPlayer.h"
#include "view/classreward/ClassRewardPlayers.h"
#include "view/gather/GatherHost.h"
#include "view/gather/GatherManager.h"
#include "view/replayer/Replayer.h"
#include "view/MainWindow.h"
#include "view/MainWindowPreviewFrame.h"
#include "Profile.h"
#include "utils/ProcessFlag.h"
#include "view/classboard/ClassBoardContentLayoutPolicy.h"
#include "view/classboard/ClassEndTips.h"
#include "view/common/ShadowMask.h"
#include "view/common/ToastTipManager.h"
#include "view/common/frames/ScrollBarFrame.h"
#include "view/exploreframe/ExploreFrame.h"
#include "view/exploreframe/FloatExploreFrame.h"
#include "view/headview/ClassBoardActionFrame.h"
#include "view/headview/ClassBoardHeaderBar.h"
#include "view/previewcontainer/ActorsPreviewFrame.h"
#include "view/previewframe/FloatPreviewAutoAdjustMgr.h"
#include "view/previewframe/VideoHolder.h"
#include "view/virovovuviews/VirovovuFrame.h"
#include "view/virovovuviews/WhiteBoardPanel.h"
#include "view/webtools/ClassWebTools.h"
#include "adapter/webonlinetest/WebOnlineTest.h"
#include "view/classreward/ClassRewardPlayer.h"
#include "view/classreward/ClassRewardPlayers.h"
#include "modules/note_board/NoteBoardPanel.h"
#include "virovovu/VirovovuRoom.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using boardcontext::classMode;
using boardcontext::config;
using boardcontext::context;
using boardcontext::currentUser;

// Makes just the parts that need neither a session nor a layout; setup() builds the widgets later.
// Without a main window or a client context the matching connections and values are simply left
// out.
ClassBoard::ClassBoard(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("ClassBoard"));
    coreVideoHolder_ = new VideoHolder();
    coreVideoHolder_->setParent(this);
    // The seats' status bars tell the core video by this flag: a shared screen there shows no
    // volume, network or offline mark.
    coreVideoHolder_->setPrimaryView(true);
    // The shared pointer lets the note board use the same room. reset() replaces this object, so
    // its address must not be kept beyond a class.
    virovovuRoom_ = QSharedPointer<VirovovuRoom>::create();
    onlineTest_ = new WebOnlineTest(this);
    rewardPlayers_ = new ClassRewardPlayers(this);
    if (MainWindow *window = MainWindow::instance()) {
        connect(window, &MainWindow::signal_windowMoved, this, &ClassBoard::windowMoved);
        connect(window, &MainWindow::signal_windowStateChanged, this, &ClassBoard::windowStateChanged);
    }
    if (context()) {
        lastPlaybackChannel_ = context()->getRuntimeValue(QStringLiteral("lastPlaybackChannelUrl"));
        classController_ = context()->getClassController();
    }
    qDebug() << "classboard is native:" << testAttribute(Qt::WA_NativeWindow);
}

ClassBoard::~ClassBoard()
{
    destroying_ = true;
    // The classroom session must not hand messages to the sessions that go with the board.
    unregisterFeatureImSessions();
    // The shadow mask is a child of the main window, not of the board, so it would stay behind if
    // it were not deleted here.
    if (shadowMask_)
        shadowMask_->deleteLater();
    delete streamTalkTracker_;
    streamTalkTracker_ = nullptr;
    // The stream context forgets a capture that is deleted; a running one would keep the camera
    // or the screen taken after the class.
    for (QPointer<CaptureAdapter> *capture : {&cameraCapture_, &screenCapture_}) {
        // A capture may already have been deleted elsewhere; the QPointer then reads null and the
        // entry is skipped.
        if (*capture) {
            (*capture)->stop();
            // Deleted at once, after stop(), and not through deleteLater(): the device is given
            // back before the destructor goes on. The QPointer clears itself.
            delete capture->data();
        }
    }
    delete coreVideoHolder_;
    coreVideoHolder_ = nullptr;
    // Zero stands for no running timer, so killTimer() gets only an id that startTimer() gave.
    if (mainStreamTimerId_)
        killTimer(mainStreamTimerId_);
    mainStreamTimerId_ = 0;
    mainCanvas_ = nullptr;
    mainBackground_ = nullptr;
    // The main-stream player belongs to the stream context.
    mainPlayer_ = nullptr;
    clearPlayerEntries();
    delete backupSnapshot_.data();
    // The gathering is left right now, while the object itself goes with the event loop.
    if (gatherManager_) {
        gatherManager_->leave();
        gatherManager_->deleteLater();
    }
    if (auxiliaryWidget_) {
        auxiliaryWidget_->deleteLater();
        auxiliaryWidget_ = nullptr;
    }
    if (whiteboardPanel_)
        whiteboardPanel_->deleteLater();
    qDebug() << "life-cycle:ClassBoard::~ClassBoard";
}

void ClassBoard::setHeaderBar(QWidget *headerBar)
{
    headerBar_ = headerBar;
    auto *bar = qobject_cast<ClassBoardHeaderBar *>(headerBar);
    // A header bar of another type has no action frame to offer. The pointer then becomes null and
    // the class runs without the help, device check and voice signals.
    actionFrame_ = bar ? bar->actionFrame() : nullptr;
    if (actionFrame_) {
        // Queued, so help() runs from the event loop after the emitting code has returned; the two
        // connections below are direct calls within one thread.
        connect(actionFrame_.data(), &ClassBoardActionFrame::signal_help, this, &ClassBoard::help, Qt::QueuedConnection);
        connect(actionFrame_.data(), &ClassBoardActionFrame::signal_checkDevices, this, &ClassBoard::checkDevices);
        connect(actionFrame_.data(), &ClassBoardActionFrame::signal_voiceWatchStatus, this, &ClassBoard::voiceWatch);
    }
}

// Runs its body once. The order matters: the content frames come before the layout policy, the
// tool bar and the web tools that refer to them, and the feature sessions are made before they are
// registered. The signal connections made here outlive reset() and serve the next class too.
void ClassBoard::setup()
{
    if (setupDone_)
        return;
    qDebug() << "life-cycle:ClassBoard::setup";
    // The session may be missing; the rest of the board is still built, and the open() at the end
    // tests for it again.
    if (DefaultImSession *session = DefaultImSession::instance()) {
        connect(session, &ImSession::signal_joined, this, &ClassBoard::joinClassRoom);
        connect(session, &ImSession::signal_userJoined, this, &ClassBoard::userJoined);
        connect(session, &ImSession::signal_userJoinedAck, this, &ClassBoard::userJoinedAck);
        connect(session, &ImSession::signal_userLeft, this, &ClassBoard::userLeft);
        connect(session, &ImSession::signal_streamServiceSync, this, &ClassBoard::onStreamServiceSync);
    }
    NotificationCenter *hub = NotificationCenter::instance();
    connect(hub, &NotificationCenter::signal_classStarted, this, &ClassBoard::classStarted);
    connect(hub, &NotificationCenter::signal_classEnd, this, &ClassBoard::classEnd);
    connect(hub, &NotificationCenter::signal_leaveRoom, this, &ClassBoard::classToLeave);
    connect(hub, &NotificationCenter::signal_refreshClassroom, this, &ClassBoard::refreshClassroom);
    connect(hub, &NotificationCenter::signal_stop_join_waiting, this, &ClassBoard::onAvLogInTimeout);
    connect(hub, &NotificationCenter::signal_vodUrlChanged, this, &ClassBoard::playbackChannelChanged);
    connect(hub, &NotificationCenter::signal_saveBlackBoard, this, &ClassBoard::slot_saveBlackBoard);
    connect(hub, &NotificationCenter::signal_openLocalMedia, this, &ClassBoard::onOpenLocalMedia);
    connect(StreamContextSignal::instance(), &StreamContextSignal::signal_initializeSuccessed, this,
            &ClassBoard::streamContextInitialized);
    connectDeviceSignals();
    connectPeopleSignals();
    // The online test logs each red-packet command itself and hands the role boards only those
    // their senders may send; the base board has nothing to add to that.
    onlineTest_->connectSession(DefaultImSession::instance());

    createContentFrame();
    const int mode = classMode();
    // Modes 1 and 3 take the fixed 4x3 policy, 2 and 4 the small group one, and the others fit the
    // aspect. Without a client context classMode() answers 1, so the 4x3 policy is used.
    ClassBoardContentLayoutPolicy *policy = nullptr;
    if (mode == 3 || mode == 1)
        policy = new FixedApsect4x3ClassBoardContentLayoutPolicy(this);
    else if (mode == 2 || mode == 4)
        policy = new FixedApsectSmallGroupClassBoardContentLayoutPolicy(this);
    else
        policy = new FitAspectClassBoardContentLayoutPolicy(this);
    layoutPolicy_ = policy;

    // In mode 3 toasts are attached to the board itself, so dockFixedExploreFrame() can shift them
    // clear of the docked frame. In the other modes they belong to the main window's host widget.
    if (mode == 3)
        ToastTipManager::instance()->attach(this, 20, 0);
    else if (MainWindow *window = MainWindow::instance())
        ToastTipManager::instance()->attach(window->hostWidget(), 20, 0);

    // The stream context may have been ready before the signal was connected above. That signal
    // will not come again for this board, so its slot is called directly.
    if (StreamContext::isInitialized())
        streamContextInitialized();
    // Usually no class is set yet, and the two class lines of the mask then stay empty until a
    // later maskContentFrame() call fills them.
    maskContentFrame(QStringLiteral("welcomeToClassRoom"), true);
    // Needs the whiteboard panel made by createContentFrame(), whose change of document is
    // connected to the tool bar.
    createWhiteboardToolBar();
    if (isVerboseLogEnabled())
        qDebug() << "resize-hint:ClassBoard setup: contentFrameResized";
    // Sizes the frames for the first time. The delayed second half returns early as long as no
    // class is set.
    ajustClassBoradContentSizeAndPos();
    setupDone_ = true;
    if (mainStreamEnabled_)
        initMainStreamPlayer();
    createGatherManager();
    // The web tools own the red-packet and roll-call sessions and register them as they are made.
    webTools_ = new ClassWebTools(this, contentWidget());
    // The document frame serves as the tools' anchor, which is another reason for creating the
    // content area first.
    webTools_->setToolAnchor(sliderFrame());
    hideClassToolPopups();
    // Creation comes before registration; the destructor undoes the registration before anything
    // else is torn down.
    createFeatureImSessions();
    registerFeatureImSessions();
    // Open before the bypass channel attaches, so the classroom messages it carries reach the
    // session; an open session stays as it is.
    if (DefaultImSession::instance())
        DefaultImSession::instance()->open(QString());
    ChannelWithBypassAgent::instance()->attach();
}

void ClassBoard::initContentMode()
{
    const int mode = classMode();
    // Folds the class modes into three layouts: 2 and 4 give 2, 3 gives 3, and the rest give 1.
    // Mode 4, for example, is laid out as mode 2.
    virovovuLayoutMode_ = (mode == 2 || mode == 4) ? 2 : mode == 3 ? 3 : 1;
}

// ---- content area ----

QFrame *ClassBoard::createContentFrame()
{
    // Both frames must exist before the row is filled below. They share the row, and since a flip
    // hides one of them, the visible one takes the middle.
    createCoreVideoFrame();
    createSliderFrame();
    mainLayout_ = new QVBoxLayout(this);
    mainLayout_->setContentsMargins(0, 0, 0, 0);
    mainLayout_->setSpacing(0);
    // Equal stretches above and below, and left and right of the row, keep the content centred
    // when the board is larger than the fixed-size frames.
    mainLayout_->addStretch(1);
    contentRowLayout_ = new QHBoxLayout;
    contentRowLayout_->setContentsMargins(0, 0, 0, 0);
    contentRowLayout_->setSpacing(0);
    contentRowLayout_->addStretch(1);
    contentRowLayout_->addWidget(sliderFrame_);
    contentRowLayout_->addWidget(coreVideoFrame_);
    // createNoteBoardPanel() counts on this closing stretch: it inserts its panel in front of the
    // row's last item.
    contentRowLayout_->addStretch(1);
    mainLayout_->addLayout(contentRowLayout_);
    mainLayout_->addStretch(1);
    qDebug() << "coreVideoFrame is native:" << coreVideoFrame_->testAttribute(Qt::WA_NativeWindow);
    // The kind of panel is fixed when it is made. Without a known user the following kind is
    // chosen, so the role must be known before setup() runs.
    if (!whiteboardPanel_) {
        // The teacher's panel leads the documents; everybody else's follows them.
        const User *user = currentUser();
        // A child of the board in every mode: the main window's transparent layer hosts the other
        // floating widgets too, and sizing it to the slide area would move them all.
        WhiteBoardPanel *panel = user && user->isTeacher() ? new WhiteBoardPanel(this) : new SlaveWhiteboardPanel(this);
        panel->setObjectName(QStringLiteral("whiteBoardPanel"));
        panel->hide();
        whiteboardPanel_ = panel;
        qDebug() << "whiteboardPanel is native:" << panel->testAttribute(Qt::WA_NativeWindow);
    }
    // Matches what shows now: the document frame was made hidden, the video frame was not.
    // flipContentToVideo() therefore has nothing to do until a document has been shown or the
    // board was reset.
    contentMode_ = 1;
    // Parented to the main window so that it can cover more than the board; the destructor has to
    // delete it for that reason.
    if (!shadowMask_ && MainWindow::instance()) {
        shadowMask_ = new ShadowMask(MainWindow::instance());
        shadowMask_->hide();
    }
    return this;
}

CoreVideoFrame *ClassBoard::createCoreVideoFrame()
{
    coreVideoFrame_ = new CoreVideoFrame(this);
    connect(coreVideoFrame_, &CoreVideoFrame::signal_doubleClicked, this, &ClassBoard::doubleClickedPreview);
    coreVideoFrame_->setObjectName(QStringLiteral("coreVideoFrame"));
    // A fixed policy leaves the size to the layout policy; the row's layout only places the frame.
    coreVideoFrame_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    coreVideoFrame_->installEventFilter(this);
    return coreVideoFrame_;
}

QFrame *ClassBoard::createSliderFrame()
{
    sliderFrame_ = new QFrame(this);
    sliderFrame_->setObjectName(QStringLiteral("sliderFrame"));
    sliderFrame_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Hidden from the start, since the board begins in video mode; flipContentToSlide() shows it.
    sliderFrame_->hide();
    sliderFrame_->installEventFilter(this);
    qDebug() << "sliderFrame is native:" << sliderFrame_->testAttribute(Qt::WA_NativeWindow);
    return sliderFrame_;
}

PreviewFrame *ClassBoard::createCoreVideoPreviewFrame()
{
    // The frame builds its preview around the board's own holder, so the holder outlives the
    // preview and can be used again after clearCoreVideoFrame().
    coreVideoFrame_->createPreviewFrame(coreVideoHolder_);
    return coreVideoFrame_->previewFrame();
}

void ClassBoard::clearCoreVideoFrame()
{
    coreVideoFrame_->clear();
}

QWidget *ClassBoard::virovovuFrame() const
{
    return virovovuFrame_;
}

VirovovuFrame *ClassBoard::virovovuToolBar() const
{
    return virovovuFrame_;
}

ClassWebTools *ClassBoard::webTools() const
{
    return webTools_;
}

NoteBoardPanel *ClassBoard::noteBoardPanel() const
{
    return noteBoard_;
}

// Takes over the panel it is given: the first becomes the board's child, and a different one
// passed later is scheduled for deletion. Callers must go on with the returned pointer, not with
// their argument. With null the board makes a panel of its own.
NoteBoardPanel *ClassBoard::createNoteBoardPanel(NoteBoardPanel *panel)
{
    // A panel made before is in the row with its room already: inserted again, each call would
    // add another spacing to the row.
    if (noteBoard_) {
        if (panel && panel != noteBoard_)
            panel->deleteLater();
        return noteBoard_;
    }
    noteBoard_ = panel ? panel : new NoteBoardPanel(this);
    noteBoard_->setParent(this);
    noteBoard_->initUI();
    noteBoard_->setVirovovuRoom(virovovuRoom_);
    connect(noteBoard_.data(), &NoteBoardPanel::signal_contextActivated, this,
            [](VirovovuRoom *room, const QString &docId) {
                // The room may have no tool bar, for example for a student of a large group class.
                // The cast then gives null and the change of document is dropped.
                if (auto *frame = dynamic_cast<VirovovuFrame *>(room->virovovuFrame()))
                    frame->virovovuContextIdChanged(docId);
            });
    noteBoard_->hide();
    if (contentRowLayout_) {
        // Index of the last item. With stretch, document, video, stretch it is 3: the spacing goes
        // to 3 and the panel to 4, which pushes the closing stretch to 5 and keeps the row
        // centred.
        const int last = contentRowLayout_->count() - 1;
        contentRowLayout_->insertSpacing(last, 15);
        contentRowLayout_->insertWidget(last + 1, noteBoard_);
    }
    return noteBoard_;
}

// Makes the tool bar at most once, and only when the class controller enables it. Other methods
// must therefore expect virovovuFrame_ to be null for a whole class.
void ClassBoard::createWhiteboardToolBar()
{
    // Without a tool bar nothing switches the drawing mode off here: at set-up the panel's mode is
    // off and the room not entered yet, so there is nothing to switch.
    if (virovovuFrame_ || !classController_ || !classController_->isVirovovuEnabled())
        return;
    // A large group class gives its students no whiteboard tools.
    const User *user = currentUser();
    // All the conditions must hold to refuse the bar: with an unknown user, or without a context,
    // it is still created.
    if (classMode() == 4 && context() && context()->getSmallClassMode() == QLatin1String("largeGroupClass") && user &&
        user->isStudent())
        return;
    virovovuFrame_ = new VirovovuFrame(this);
    virovovuFrame_->setObjectName(QStringLiteral("virovovuFrame"));
    bindWhiteboardRoom();
    virovovuFrame_->initLayout();
    // Hidden, not raised: the owner's room entry or a member's drawing right shows it; the board
    // filters none of its events.
    virovovuFrame_->hide();
    if (auto *panel = qobject_cast<WhiteBoardPanel *>(whiteboardPanel_.data()))
        connect(panel, &WhiteBoardPanel::onVirovovuCurrentDocIdChanged, virovovuFrame_.data(),
                &VirovovuFrame::virovovuContextIdChanged);
    // A drawing tool takes the mouse onto the page; the document tool gives it back.
    connect(virovovuFrame_.data(), &VirovovuFrame::signal_switchVirovovuMode, this, &ClassBoard::switchVirovovuMode);
}

// Joins the current room to the note board and the tool bar. It has to run again whenever
// virovovuRoom_ is replaced, as reset() does, or both would go on with the room before.
void ClassBoard::bindWhiteboardRoom()
{
    if (noteBoard_)
        noteBoard_->setVirovovuRoom(virovovuRoom_);
    if (!virovovuFrame_)
        return;
    // The tool bar gets the bare pointer while the board keeps the shared one, so the board must
    // hold the room as long as the bar uses it.
    virovovuFrame_->setVirovovuRoom(virovovuRoom_.data());
    // The way back from the room to the bar; the note board's handler finds the bar through it.
    virovovuRoom_->setVirovovuFrame(virovovuFrame_);
}

void ClassBoard::resizeWhiteboard()
{
    auto *panel = qobject_cast<WhiteBoardPanel *>(whiteboardPanel_.data());
    if (!panel)
        return;
    // The panel lies over the document area, else over the core video.
    const QWidget *area = sliderFrame_ && sliderFrame_->isVisible() ? static_cast<QWidget *>(sliderFrame_)
                                                                     : static_cast<QWidget *>(coreVideoFrame_);
    if (!area)
        return;
    // The panel is the board's child in every mode, so the shared transparent layer keeps its size.
    panel->setGeometry(QRect(area->mapTo(this, QPoint(0, 0)), area->size()));
    // The inner rectangle is in the panel's own coordinates. For an area of 800x600 at (100, 40)
    // in the board, the geometry is (100, 40, 800x600) and the rectangle passed here is (0, 0,
    // 800x600).
    panel->resize(area->width(), area->height(), QRect(QPoint(0, 0), area->size()));
}

// Places the tool bar in screen coordinates, so it has to be called when the main window moves as
// well as when the board changes size.
void ClassBoard::resizeVirovovuFrame()
{
    if (!virovovuFrame_)
        return;
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    // The strip counts only when it was placed in the board's own layout. The 12 pixels are its
    // upper and lower margins of 6 each, set in setActorsPreviewFrame().
    const int top = seatStripLayout_ && actorsPreviewFrame_ ? actorsPreviewFrame_->height() + 12 : 0;
    QWidget *bar = virovovuFrame_;
    // Read as the tool bar reads its orientation: a section without the key keeps the default.
    if (Profile::getValueOrDefault(QStringLiteral("ui.virovovu.layout"), QStringLiteral("vertical")) ==
        QLatin1String("vertical"))
        bar->move(origin.x(), origin.y() + top + (height() - top - bar->height()) / 2);
    else if (Profile::getValueOrDefault(QStringLiteral("ui.virovovu.alignment"), QStringLiteral("right")) ==
             QLatin1String("right"))
        bar->move(origin.x() + width() - bar->width() - 80, origin.y() + top + 10);
    else
        bar->move(origin.x() + 5, origin.y() + top + (seatStripLayout_ ? 10 : 20));
}

void ClassBoard::tempHideContentOnGatherOpen()
{
    // Nearly transparent rather than hidden: the tool bar keeps its state under the gather view.
    if (virovovuFrame_ && virovovuFrame_->isVisible()) {
        virovovuFrame_->setWindowOpacity(0.01);
        qInfo() << "temphide:hide virovovu_frame_";
    }
}

void ClassBoard::recoverDisplayContentOnGatherStop()
{
    if (virovovuFrame_) {
        // Restores the opacity whether or not it was lowered, and does not show the bar: one that
        // was hidden before the gathering stays hidden.
        virovovuFrame_->setWindowOpacity(1);
        qInfo() << "temphide:recoverDisplay virovovu_frame_";
    }
}

// Remembers the seat container and, with place set, puts it above the content. Without place the
// seatStripLayout_ stays as it is, which is why the methods that leave room for a strip test the
// layout as well as the container.
void ClassBoard::setActorsPreviewFrame(ActorsPreviewFrame *container, bool place)
{
    actorsPreviewFrame_ = container;
    // The web tools exist only after setup(), so a container set earlier is not connected here.
    // The unique connection keeps a repeated call from running the slot twice.
    if (container && webTools_)
        connect(webTools_.data(), &ClassWebTools::signal_showRandomRollCallStudent, container,
                &ActorsPreviewFrame::slot_showRandomRollCallStudent, Qt::UniqueConnection);
    if (!place || !container || !mainLayout_)
        return;
    container->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    seatStripLayout_ = new QHBoxLayout;
    seatStripLayout_->setObjectName(QStringLiteral("mActorsPreviewFrameLayout"));
    // These margins are part of the strip's height that resizeVirovovuFrame() adds up; change the
    // two together.
    seatStripLayout_->setContentsMargins(0, 6, 0, 6);
    // Position 0 lies above the first stretch, so the strip stays at the top edge while the
    // content is centred in what remains.
    mainLayout_->insertLayout(0, seatStripLayout_);
    seatStripLayout_->addWidget(container, 0, Qt::AlignTop);
    container->installEventFilter(this);
}

void ClassBoard::attacheExploreFrame(ExploreFrame *exploreFrame, FloatExploreFrame *floatExploreFrame)
{
    qInfo() << "mainlayout:ClassBoard::attacheExploreFrame";
    // Either frame may be null. Only the fixed one is docked into the row; the floating one is
    // just remembered for its top spacing.
    if (exploreFrame) {
        dockFixedExploreFrame(exploreFrame);
        qInfo() << "mainlayout:ClassBoard::attacheExploreFrame:dockFixedExploreFrame";
    }
    exploreFrame_ = exploreFrame;
    floatExploreFrame_ = floatExploreFrame;
}

void ClassBoard::dockFixedExploreFrame(QWidget *exploreFrame)
{
    // There is no row before createContentFrame(), and a frame passed that early is not docked.
    if (!contentRowLayout_)
        return;
    auto *line = new QLabel(this);
    line->setObjectName(QStringLiteral("classBoardSeparatorLine"));
    line->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    line->setFixedWidth(1);
    line->setStyleSheet(QStringLiteral("background-color:rgba(255,255,255,0.1)"));
    // Appended behind the closing stretch, so the line and the frame sit at the right edge and the
    // content is centred in the space left of them.
    contentRowLayout_->addWidget(line);
    contentRowLayout_->addWidget(exploreFrame);
    // Half the frame's width to the left is the middle of the remaining area. A board of 1200 with
    // a frame of 300 has its middle at 600 and the rest at 450, hence an offset of -150.
    if (classMode() == 3)
        ToastTipManager::instance()->setHorizontalOffset(-exploreFrame->width() / 2);
}

void ClassBoard::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    if (isVerboseLogEnabled())
        qDebug() << "resize-hint:ClassBoard::resizeEvent";
    ajustClassBoradContentSizeAndPos();
    // Sent before the dependent parts are refitted, because contentFrameResized() runs later from
    // a timer.
    emit signal_sizeChanged();
}

// First half of every refit: the policy sizes the two frames, and the parts that follow them are
// refitted later. It may be called repeatedly; each call queues one more pass, which gives the
// same result for the same size.
void ClassBoard::ajustClassBoradContentSizeAndPos()
{
    qDebug() << "resize-hint:ClassBoard::ajustClassBoradContentSizeAndPos()";
    const User *user = currentUser();
    // The policy is left alone for students in mode 3. An unknown user is treated like the others.
    if (layoutPolicy_ && !(user && user->isStudent() && classMode() == 3))
        layoutPolicy_->setupLayout(true);
    // The delay lets the event loop apply the new layout first, so that the second half reads
    // final positions. With the board as context, the call is dropped if the board is deleted
    // meanwhile.
    QTimer::singleShot(1, this, &ClassBoard::contentFrameResized);
}

// Second half of a refit. The two frames are handled before the parts that take their place from
// them. Without a class it does nothing, so a pass still queued when reset() runs has no effect.
void ClassBoard::contentFrameResized()
{
    if (!currentClass_)
        return;
    qDebug() << "resize-hint:ClassBoard::contentFrameResized";
    resizeSlideFrame();
    resizeCoreVideoFrame();
    resizeMaskFrame();
    resizeReplayFrame();
    resizeClassEndTipsFrame();
    resizeVirovovuFrame();
    reAdjustToastTips();
    reAdjustFloatPreviewFrame();
    adjustCurrentDocSizePos();
    reAdjustPPTScrollBarFrame();
    logContentFramePlaces("contentFrameResized");
}

// Creates the hidden end-of-class tips on the first call and changes no size; later calls return
// at once. Both a refit and showClassEndTips() use it to be sure that the tips exist.
void ClassBoard::resizeClassEndTipsFrame()
{
    if (Profile::getValue(QStringLiteral("control.endClassHint"), QStringLiteral("enabled")) != QLatin1String("enabled") ||
        classEndTips_)
        return;
    classEndTips_ = new ClassEndTips;
    classEndTips_->setParent(this);
    classEndTips_->hide();
}

void ClassBoard::reAdjustToastTips()
{
    // Lays every shown toast out again over the new size.
    if (actorsPreviewFrame_)
        ToastTipManager::instance()->setTopOffset(20);
}

void ClassBoard::reAdjustFloatPreviewFrame()
{
    if (!floatExploreFrame_)
        return;
    // The tool bar starts below the seat strip when the strip lies above the content.
    const int strip = seatStripLayout_ && actorsPreviewFrame_ ? actorsPreviewFrame_->height() + 56 : 0;
    // Zero is passed on as well, which takes the spacer away again when no strip lies above the
    // content.
    floatExploreFrame_->setTopSpacerHeight(strip);
}

void ClassBoard::reAdjustPPTScrollBarFrame()
{
    if (!scrollBarFrame_)
        return;
    // Whichever of the two frames shows gives the place; mapTo() turns it into board coordinates,
    // which works because both are descendants of the board.
    QWidget *area = sliderFrame_->isVisible() ? static_cast<QWidget *>(sliderFrame_) : coreVideoFrame_;
    // Along the inside of the area's right edge: the floating tool bar docked right of the
    // content would cover a column outside it.
    constexpr int kWidth = 12;
    // In an area 800 wide the bar covers the columns 788 to 799.
    const QPoint topRight = area->mapTo(this, QPoint(area->width() - kWidth, 0));
    scrollBarFrame_->setGeometry(QRect(topRight, QSize(kWidth, area->height())));
    scrollBarFrame_->raise();
    // A hidden video frame means that the document shows, and the bar then also adjusts to what it
    // is attached to.
    if (coreVideoFrame_->isHidden())
        scrollBarFrame_->adjustAttached();
}

// Moves the captured screen region, the whiteboard and the floating seats after the document area.
// Nothing is done until the board is ready, and reset() takes that state away.
void ClassBoard::resizeSlideFrame()
{
    if (!ready_)
        return;
    // The region follows the document frame only while the large class captures it and no remote
    // share takes its place.
    if (sliderFrame_->isVisible() && isLargeClassScreenCaptureActive() && !remoteScreenShareShown_) {
        // The cast gives null both for a missing capture and for one of another kind, so the test
        // of screen below also guards the use of screenCapture_.
        auto *screen = dynamic_cast<IScreenCapture *>(screenCapture_.data());
        if (screen && !screenCapture_->isStopped())
            screen->updateCaptureScreen(sliderFrame_->mapToGlobal(QPoint(0, 0)), sliderFrame_->size());
    }
    resizeWhiteboard();
    // The floating seats' cells follow the new stage size; they move only while the arrangement is on.
    FloatPreviewAutoAdjustMgr *floats = FloatPreviewAutoAdjustMgr::instance();
    // The cells are computed anew first; moving the seats before that would put them into the old
    // cells.
    floats->refreshLayouts();
    floats->adjustFloatSeatPos(FloatPreviewFrame::PosTypeCell);
}

void ClassBoard::resizeCoreVideoFrame()
{
    if (!ready_ || coreVideoFrame_->isHidden())
        return;
    coreVideoFrame_->updateWindowGeometry();
    // A remote player draws into a render window that has to be told of the new geometry; other
    // sources need no such step here.
    if (coreVideoHolder_->sourceType() == VideoSourceRemotePlayer) {
        if (auto *player = qobject_cast<PlayerAdapter *>(coreVideoHolder_->videoSource()))
            player->updateRenderWindow();
    }
}

void ClassBoard::resizeMaskFrame()
{
    if (!contentMask_)
        return;
    // Leaves the strip uncovered with a gap of 10. A strip of 100 on a board of 1200x800 gives a
    // mask at (0, 110) of 1200x690; a strip without height leaves no gap.
    int top = 0;
    if (seatStripLayout_ && actorsPreviewFrame_ && actorsPreviewFrame_->height() > 0)
        top = actorsPreviewFrame_->height() + 10;
    contentMask_->setGeometry(0, top, width(), height() - top);
}

// Child widgets move with the window by themselves. This handles the parts placed in screen
// coordinates: the captured region, the tool bar, the replay's mask and the core video's window.
void ClassBoard::windowMoved()
{
    if (isLargeClassScreenCaptureActive() && screenCapture_ && !screenCapture_->isStopped() &&
        !remoteScreenShareShown_) {
        if (auto *screen = dynamic_cast<IScreenCapture *>(screenCapture_.data()))
            screen->updateCaptureScreen(sliderFrame_->mapToGlobal(QPoint(0, 0)), sliderFrame_->size());
    }
    resizeVirovovuFrame();
    // The replay's mask is a window of its own at the replay's screen place.
    if (replayer_) {
        // A resize event with equal old and new size makes the replayer place its mask again
        // without changing it. sendEvent() delivers before it returns, so the event may live on
        // the stack.
        QResizeEvent event(replayer_->size(), replayer_->size());
        QCoreApplication::sendEvent(replayer_, &event);
    }
    // The core seat's own window does not move with the main window by itself.
    if (coreVideoFrame_ && coreVideoFrame_->isVisible())
        coreVideoFrame_->updateWindowGeometry();
}

// ---- masks and flips ----

void ClassBoard::maskContentFrame(const QString &textKey, bool classInfo)
{
    qDebug().noquote() << "ClassBoard::maskContentFrame:" + textKey;
    UISettings *ui = UISettings::instance();
    if (!contentMask_) {
        contentMask_ = new QFrame(this);
        contentMask_->setObjectName(QStringLiteral("classRoomMaskFrame"));
        contentMask_->setAttribute(Qt::WA_TranslucentBackground);
        // The mask lies on the class window's dark background: its texts take the header bar's
        // colours (white, and half-white for the class's details).
        contentMask_->setStyleSheet(QStringLiteral(
            "QLabel#classRoomMaskTitleLabel{color:#ffffff;}"
            "QLabel#classRoomMaskClassTitleLabel,QLabel#classRoomMaskClassTimeLabel{color:rgba(255, 255, 255, 50%);}"));
        auto *column = new QVBoxLayout;
        column->addSpacing(132);
        // With this setting on, the mask consists of texts alone, without the icon label.
        if (Profile::getValue(QStringLiteral("global.ui.onlybackground"), QString()) != QLatin1String("true")) {
            auto *icon = new QLabel(contentMask_);
            icon->setObjectName(QStringLiteral("classRoomMaskIconLabel"));
            icon->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            icon->setFixedSize(331, 276);
            // Without a configured picture the label stays empty but still takes its 331x276
            // pixels, so the title keeps its place.
            const QString image = Profile::getValue(QStringLiteral("global.ui.welcomeIcon"), QString());
            if (!image.isEmpty())
                icon->setStyleSheet(QStringLiteral("image: url(':/%1')").arg(image));
            column->addWidget(icon, 0, Qt::AlignHCenter);
        }
        column->addSpacing(20);
        auto *title = new QLabel(contentMask_);
        title->setObjectName(QStringLiteral("classRoomMaskTitleLabel"));
        title->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        column->addWidget(title, 0, Qt::AlignHCenter);
        column->addSpacing(20);
        auto *info = new QWidget(contentMask_);
        info->setObjectName(QStringLiteral("classRoomMaskClassInfoFrame"));
        info->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        auto *lines = new QVBoxLayout(info);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(0);
        for (const char *name : {"classRoomMaskClassTitleLabel", "classRoomMaskClassTimeLabel"}) {
            auto *label = new QLabel(info);
            label->setObjectName(QLatin1String(name));
            label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            label->setAlignment(Qt::AlignCenter);
            lines->addWidget(label);
        }
        column->addWidget(info, 0, Qt::AlignHCenter);
        column->addStretch(1);
        contentMask_->setLayout(column);
    }
    // The existing mask may be the one from createMaskFrame(). It has a title of the same object
    // name but no class lines, so each lookup is tested before use.
    if (auto *title = contentMask_->findChild<QLabel *>(QStringLiteral("classRoomMaskTitleLabel"))) {
        title->setText(ui->getString(textKey));
        title->adjustSize();
    }
    // Without a class the two lines keep the text they had.
    if (currentClass_) {
        QString name = currentClass_->getTitle();
        // A title of 50 characters stays whole; one of 60 becomes its first 50 and three dots, 53
        // in all.
        if (name.size() > 50)
            name = name.left(50) + QStringLiteral("...");
        if (auto *label = contentMask_->findChild<QLabel *>(QStringLiteral("classRoomMaskClassTitleLabel")))
            label->setText(name);
        if (auto *label = contentMask_->findChild<QLabel *>(QStringLiteral("classRoomMaskClassTimeLabel")))
            label->setText(currentClass_->getDisplayTime());
    }
    if (auto *info = contentMask_->findChild<QWidget *>(QStringLiteral("classRoomMaskClassInfoFrame")))
        info->setVisible(classInfo);
    resizeMaskFrame();
    contentMask_->show();
    // Siblings added to the board after the mask would lie above it, so it is raised each time it
    // is shown.
    contentMask_->raise();
}

// The large class's form of the mask: a board picture with the title and a column for the
// teacher's seat beside it. It shares contentMask_ with maskContentFrame(), so just one of the two
// forms exists at a time. The second argument has no effect.
void ClassBoard::createMaskFrame(const QString &textKey, bool)
{
    // The general welcome text is swapped for the large class's waiting text; other keys are used
    // as given.
    const QString key = textKey == QLatin1String("welcomeToClassRoom") ? QStringLiteral("waitingForLargeClass") : textKey;
    UISettings *ui = UISettings::instance();
    // The child named whiteboardMaskFrame tells this form from the plain one. If it is there, the
    // mask is kept and gets a new title and size.
    if (contentMask_ && contentMask_->findChild<QFrame *>(QStringLiteral("whiteboardMaskFrame"))) {
        if (auto *title = contentMask_->findChild<QLabel *>(QStringLiteral("classRoomMaskTitleLabel")))
            title->setText(ui->getString(key));
        resizeMaskFrame();
        contentMask_->show();
        contentMask_->raise();
        return;
    }
    // Removes the plain form, if there is one, at once; the smart pointer is then free for the new
    // frame, and deleting null is harmless.
    delete contentMask_.data();
    contentMask_ = new QFrame(this);
    contentMask_->setAttribute(Qt::WA_TranslucentBackground);
    auto *row = new QHBoxLayout(contentMask_);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    auto *board = new QFrame(contentMask_);
    board->setObjectName(QStringLiteral("whiteboardMaskFrame"));
    board->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The picture depends on maskKey_, not on the text key passed in, so maskKey_ has to be set
    // before this call.
    const char *image = maskKey_ == QLatin1String("waitingForLianMai") ? "bg_large_class_lianmain_whiteboard"
                                                                        : "bg_large_class_whiteboard";
    board->setStyleSheet(QStringLiteral("#whiteboardMaskFrame{border-image: url(':/bkg/images/%1');}").arg(QLatin1String(image)));
    auto *column = new QVBoxLayout(board);
    // Three parts of free height above the title and one below: of 400 spare pixels, 300 lie above
    // it.
    column->addStretch(3);
    auto *title = new QLabel(board);
    title->setObjectName(QStringLiteral("classRoomMaskTitleLabel"));
    title->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    title->setText(ui->getString(key));
    // Over the dark board picture, as the plain mask's title.
    title->setStyleSheet(QStringLiteral("QLabel#classRoomMaskTitleLabel{color:#ffffff;font-size:16px;}"));
    column->addWidget(title, 0, Qt::AlignHCenter);
    column->addStretch(1);
    row->addWidget(board);
    auto *teacher = new QFrame(contentMask_);
    teacher->setObjectName(QStringLiteral("teacherHeaderMaskFrame"));
    teacher->setStyleSheet(QStringLiteral("background-color:#20222D;"));
    teacher->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(teacher, 0, Qt::AlignTop);
    auto *icon = new QToolButton(teacher);
    icon->setObjectName(QStringLiteral("teacherHeaderMaskFrameIcon"));
    icon->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    icon->setFixedSize(50, 50);
    icon->setStyleSheet(QStringLiteral("QToolButton {image: url(':/bkg/images/%1'); background-color:transparent; "
                                       "border:none;}QToolButton { background-position:center; width: %2px; height:%3px;}")
                            .arg(QStringLiteral("bg_large_class_seat.png"))
                            .arg(50)
                            .arg(50));
    resizeMaskFrame();
    contentMask_->show();
    // Sent after the mask is shown, with the key in use: a call with welcomeToClassRoom reports
    // waitingForLargeClass.
    emit NotificationCenter::instance()->signal_largeClassMask(key);
}

void ClassBoard::unmaskContentFrame()
{
    if (!contentMask_)
        return;
    qDebug() << "ClassBoard::unmaskContentFrame";
    // Hidden rather than deleted, so the next maskContentFrame() call can reuse it with its
    // layout.
    contentMask_->hide();
    contentMask_->lower();
}

// Gives the title only while the mask is up, else an empty string. It asks isHidden() and not
// isVisible(), so a mask shown on a board that is not on screen yet still counts.
QString ClassBoard::maskTitle() const
{
    const QLabel *title = contentMask_ ? contentMask_->findChild<QLabel *>(QStringLiteral("classRoomMaskTitleLabel"))
                                       : nullptr;
    return contentMask_ && !contentMask_->isHidden() && title ? title->text() : QString();
}

void ClassBoard::flipContentToVideo()
{
    // A repeated flip costs nothing. contentMode_ must therefore agree with the frames: code that
    // hides or shows them on its own has to set it too, as reset() does.
    if (contentMode_ == 1)
        return;
    contentMode_ = 1;
    // Drawing is switched off while the video shows; flipContentToSlide() switches it on again.
    if (auto *panel = qobject_cast<WhiteBoardPanel *>(whiteboardPanel_.data()))
        panel->setVirovovuStatus(false);
    // The layout policy only sizes the two frames; which of them shows is the flip's.
    sliderFrame_->hide();
    coreVideoFrame_->show();
    // The large class keeps the name out of its video column.
    coreVideoFrame_->setPrimaryBarVisible(classMode() != 3);
    coreVideoFrame_->setOverlayVisible(true);
    qDebug() << "ClassBoard.flipContentToVideo";
    ajustClassBoradContentSizeAndPos();
    logContentFramePlaces("flipContentToVideo");
}

void ClassBoard::flipContentToSlide()
{
    // The whiteboard comes back on and is fitted again even when the document already shows.
    if (auto *panel = qobject_cast<WhiteBoardPanel *>(whiteboardPanel_.data())) {
        panel->setVirovovuStatus(true);
        resizeWhiteboard();
    }
    // Placed after the whiteboard step on purpose: the frames need no second flip, but the panel
    // may have been switched off or resized in between.
    if (contentMode_ == 2)
        return;
    contentMode_ = 2;
    coreVideoFrame_->setPrimaryBarVisible(false);
    coreVideoFrame_->setOverlayVisible(false);
    // The layout policy only sizes the two frames; which of them shows is the flip's.
    coreVideoFrame_->hide();
    sliderFrame_->show();
    qDebug() << "ClassBoard.flipContentToSlide";
    const User *user = currentUser();
    // For a student in mode 3 neither the policy nor the delayed refit runs here; the other users
    // get both.
    if (!(classMode() == 3 && user && user->isStudent()))
        ajustClassBoradContentSizeAndPos();
    logContentFramePlaces("flipContentToSlide");
}

void ClassBoard::logContentFramePlaces(const char *topic) const
{
    // Mapping both points has a use only for the verbose log, and before createContentFrame()
    // there are no frames to map.
    if (!isVerboseLogEnabled() || !sliderFrame_)
        return;
    const QString prefix = QStringLiteral("resize-hint:%1:").arg(QLatin1String(topic));
    qInfo().noquote() << prefix + QStringLiteral("sliderFrame global:") << sliderFrame_->mapToGlobal(QPoint(0, 0));
    qInfo().noquote() << prefix + QStringLiteral("coreVideoFrame global:") << coreVideoFrame_->mapToGlobal(QPoint(0, 0));
}

void ClassBoard::showClassEndTips()
{
    if (Profile::getValue(QStringLiteral("control.endClassHint"), QStringLiteral("enabled")) != QLatin1String("enabled"))
        return;
    // Makes the tips if no refit has done so yet. The end time is set only when a class is known.
    resizeClassEndTipsFrame();
    if (classEndTips_ && currentClass_)
        classEndTips_->setClassEndTime(currentClass_->getLocalEndTime());
}

// ---- reset ----

void ClassBoard::reset()
{
    // Ends everything that belongs to one class and leaves the widgets, layouts and connections of
    // setup() in place, so the next class can start without another set-up. Running work is
    // stopped before the objects that show it are cleared.
    qDebug() << "ClassBoard::reset";
    setEnabled(true);
    if (rewardPlayers_)
        rewardPlayers_->disableAll();
    // The board keeps filtering its frames: they are made once at set-up, and the next class lays out by them.
    stopStreamTalkTracker(QString());
    // A shared screen plays in the core video, whose holder and frame are reset below.
    disconnectSystemSignals();
    endPerformanceMonitor();
    if (shadowMask_)
        shadowMask_->hideMask();
    ToastTipManager::instance()->reset();
    networkQualityToastId_ = -1;
    MsgChannelManager::instance()->leaveRoom();
    firstMediaRoomEntry_ = true;
    pendingLeaveReason_ = LeaveFromNone;
    leaveAwaitsMediaRoom_ = false;
    remoteScreenShareShown_ = false;
    maskKey_.clear();
    networkOfflineToastId_ = -1;
    streamFatalErrorShown_ = false;
    lastVolume_ = -1;
    virovovuToastId_ = 0;
    pullingStrokes_ = false;
    if (auto *bar = qobject_cast<ClassBoardHeaderBar *>(headerBar_.data()))
        bar->reset();
    if (actionFrame_)
        actionFrame_->reset();
    if (classController_) {
        // The controller first leaves the room and is then cleared, so leaving can still use what
        // it knows of the class.
        classController_->onLeaveRoom();
        classController_->reset();
    }
    // The captures stop before the core video's holder is reset, so that no running source feeds a
    // cleared view.
    stopCaptures();
    coreVideoHolder_->reset();
    clearCoreVideoFrame();
    selfPreviewHolder_ = nullptr;
    clearPlayerEntries();
    classJoined_ = false;
    secondJoined_ = false;
    // Also disarms a refit that is still queued, as contentFrameResized() returns when there is no
    // class.
    setCurrentClass(nullptr);
    sliderFrame_->hide();
    coreVideoFrame_->hide();
    ready_ = false;
    captureStarted_ = false;
    if (auto *panel = qobject_cast<WhiteBoardPanel *>(whiteboardPanel_.data()))
        panel->reset();
    unmaskContentFrame();
    // Neither video nor document, as both frames are hidden now. With 1 or 2 kept here, the next
    // flip to that side would return early and show nothing.
    contentMode_ = 0;
    if (virovovuFrame_) {
        virovovuFrame_->reset();
        virovovuFrame_->hide();
    }
    // The old room is shut down before a new one replaces it, so no strokes or state are carried
    // into the next class. The binding afterwards points the tool bar and the note board to the
    // new room.
    virovovuRoom_->uninitialize();
    virovovuRoom_ = QSharedPointer<VirovovuRoom>::create();
    bindWhiteboardRoom();
    if (webTools_)
        webTools_->reset();
    onlineTest_->reset();
    // The class is left already: nobody is told of these closes.
    closeOnlineTestPopup();
    closeOnlineTestDialog(true);
    if (classEndTips_)
        classEndTips_->stopClasstimer();
    if (replayer_) {
        // In mode 3 the explore frame may have been moved into the replayer or its mask. Qt
        // deletes children with their parent, so it is taken back to the board before the replayer
        // goes.
        if (classMode() == 3 && exploreFrame_ &&
            (exploreFrame_->parentWidget() == replayer_ ||
             exploreFrame_->parentWidget() == static_cast<QWidget *>(replayer_->maskFrame()))) {
            exploreFrame_->hide();
            exploreFrame_->setParent(this);
        }
        delete replayer_.data();
    }
    // Documents kept for the next join and floating seats belong to the class being left.
    if (DefaultOnlineDocSession *docs = DefaultOnlineDocSession::instance())
        docs->clearPendingDocCmds();
    FloatPreviewAutoAdjustMgr::instance()->clearFloatSeats();
    replayClassId_.clear();
    replayUrls_.clear();
    replayPostponed_ = false;
    replayStartTime_ = 0;
    replayToastId_ = 0;
    classEndedInRoom_ = false;
    // These three connections are not made in setup(), so they are removed with the class; the
    // ones from setup() stay.
    disconnect(NotificationCenter::instance(), &NotificationCenter::signal_classStatusUpdated, this,
               &ClassBoard::classStatusUpdated);
    disconnect(RecordAdapter::signalObject(), &RecordAdapterSignal::signal_recordException, this,
               &ClassBoard::onDesktopRecordFailed);
    disconnect(DocRecorder::instance(), &DocRecorder::signal_recordError, this, &ClassBoard::onDocAreaRecordFailed);
    closeClassToolDialogs();
    // Only hidden: the panel keeps its place in the row, and createNoteBoardPanel() returns it
    // again.
    if (noteBoard_)
        noteBoard_->hide();
}

void ClassBoard::showFullScreen()
{
    qDebug() << "ClassBoard::showFullscreen";
    // Fitted at once to the new window size rather than at the board's next resize.
    ajustClassBoradContentSizeAndPos();
    // The recorder follows the new layout.
    if (RecordManager *recorder = RecordManager::instance())
        recorder->updateRecord();
}

void ClassBoard::showNormal()
{
    qDebug() << "ClassBoard::showNormal";
    // Fitted at once to the new window size rather than at the board's next resize.
    ajustClassBoradContentSizeAndPos();
    // The recorder follows the new layout.
    if (RecordManager *recorder = RecordManager::instance())
        recorder->updateRecord();
}

// ---- helpers ----

bool ClassBoard::hasNoClass() const
{
    // Both the client context and the board must know a class; if one of them has none, the answer
    // is true.
    return !context() || !context()->getCurrentClass() || !currentClass_;
}

// Shows or withdraws a tip that stays until it is closed. The key identifies it, so the same key
// has to be used for both calls.
void ClassBoard::setToastShown(const QString &key, bool shown)
{
    ToastTipManager *toasts = ToastTipManager::instance();
    if (!shown) {
        toasts->closeToastByKey(key);
        return;
    }
    // The action outlives its toast, so a withdrawn tip shows again; one still shown refuses a second.
    toasts->makeToast(ManualToast, key, 0, toasts->manualToastAction(key, QString()));
}

// Reads a size written as width*height: "320*240" gives 320x240, and spaces around the numbers are
// allowed. "320", "320*0" or "a*b" give an invalid QSize, which callers can tell with isValid().
QSize ClassBoard::sizeSetting(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('*'));
    if (parts.size() != 2)
        return QSize();
    bool okW = false, okH = false;
    const int w = parts.at(0).trimmed().toInt(&okW);
    const int h = parts.at(1).trimmed().toInt(&okH);
    return okW && okH && w > 0 && h > 0 ? QSize(w, h) : QSize();
}

// Without a choice of the device controller yet, the engine's first device stands in so that the
// publisher opens one.
QString ClassBoard::chosenCameraId() const
{
    // The controller's choice wins. The device list is read only when there is no controller or it
    // has nothing chosen.
    DeviceController *devices = classController_ ? classController_->getDeviceController() : nullptr;
    QString id = devices ? devices->currentCameraId() : QString();
    if (id.isEmpty()) {
        // The keys are the device ids. With no camera at all the result stays empty, so callers
        // must be ready for an empty id.
        const QHash<QString, QString> cameras = StreamContext::getCameraDevices();
        if (!cameras.isEmpty())
            id = cameras.keys().first();
    }
    return id;
}

// Works as chosenCameraId() does, with the engine's microphones, and may be empty in the same way.
QString ClassBoard::chosenMicrophoneId() const
{
    DeviceController *devices = classController_ ? classController_->getDeviceController() : nullptr;
    QString id = devices ? devices->currentMicrophoneId() : QString();
    if (id.isEmpty()) {
        const QHash<QString, QString> microphones = StreamContext::getMicDevices();
        if (!microphones.isEmpty())
            id = microphones.keys().first();
    }
    return id;
}

// Takes the courseware right from the first member found to hold it and stops there. True means
// that one was revoked, false that nobody held it or that there is no user manager.
bool ClassBoard::revokeCoursewareAuthorization()
{
    UserManager *users = UserManager::instance();
    if (!users)
        return false;
    // Every known member, on the roster of the join or seen since.
    for (const QString &id : users->getUserIds()) {
        UserState *state = users->getOrCreateUserState(id);
        if (state && state->isCoursewareAuthorized()) {
            // The state changes before the notice goes out, so whoever reacts to the notice
            // already reads the new value.
            state->setCoursewareAuthorized(false);
            state->notifyCoursewareAuthorized();
            return true;
        }
    }
    return false;
}

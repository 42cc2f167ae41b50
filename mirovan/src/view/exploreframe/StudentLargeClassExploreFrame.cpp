/*
 * Builds the student's column and keeps its hands-up button, countdown, member count and seat
 * background in step with the class. setup() creates the widgets and subscribes to
 * NotificationCenter, and from then on signals and two timers drive the changes. Button presses go
 * to a HandsUpHandler, whose answer comes back through onHandsUpUpdated and is kept in handUp_,
 * which decides whether the button looks raised. Whether the button is offered depends on the
 * class status and the controller's stream-talk switch. setup() has to run before
 * setActorsPreviewFrame, which needs the seat frame to exist.
 */
#include "view/exploreframe/StudentLargeClassExploreFrame.h"

#include "ClientContext.h"
#include "adapter/imsession/NotificationCenter.h"
#include "controller/classcontroller/ClassController.h"
#include "controller/speakingtimehandler/HandsUpHandler.h"
#include "model/ClassEntry.h"
#include "report/ReportConstants.h"
#include "report/ReportFunctions.h"
#include "utils/uisettings/UISettings.h"
#include "view/common/CommonBubbleTips.h"
#include "view/exploreframe/ImFrame.h"
#include "view/noticeboard/NoticeBoardFrame.h"
#include "view/previewcontainer/ActorsPreviewFrame.h"
#include "view/chatviews/ChatWebView.h"
#include "view/chatviews/ChatwebChannel.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace {
const char kNormalStyle[] = "QPushButton {image: url(':/icon/images/large_class_handup'); border:none; background:transparent;} "
                            "QPushButton:hover{image: url(':/icon/images/large_class_handup_hover');}";
// Uses the hover picture in both states, so a raised hand looks the same with or without the
// pointer over it.
const char kRaisedStyle[] = "QPushButton {image: url(':/icon/images/large_class_handup_hover'); border:none; "
                            "background:transparent;} QPushButton:hover{image: url(':/icon/images/large_class_handup_hover');}";
// Selects by object name, so the background applies to the seat frame and is not inherited by the
// widgets inside it.
const char kTransparentSeats[] = "#containerFrame{background:transparent;}";

const ClassEntry *currentClass()
{
    ClientContext *context = ClientContext::instance();
    return context ? context->getCurrentClass() : nullptr;
}

ClassController *classController()
{
    ClientContext *context = ClientContext::instance();
    return context ? context->getClassController() : nullptr;
}

QString text(const char *key)
{
    return UISettings::instance()->getString(QLatin1String(key));
}
} // namespace

StudentLargeClassExploreFrame::StudentLargeClassExploreFrame(QWidget *parent)
    : ExploreFrame(parent)
{
}

StudentLargeClassExploreFrame::~StudentLargeClassExploreFrame()
{
    // An id of 0 means that the timer is not running; this holds for both timers throughout the
    // class.
    if (memberTimerId_)
        killTimer(memberTimerId_);
    if (countdownTimerId_)
        killTimer(countdownTimerId_);
}

QWidget *StudentLargeClassExploreFrame::createTitleBar()
{
    auto *bar = new QFrame(this);
    bar->setStyleSheet(QStringLiteral("background-color: rgba(59,63,82,255);"));
    bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    bar->setFixedHeight(50);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    memberCountLabel_ = new QLabel(bar);
    memberCountLabel_->setObjectName(QStringLiteral("largeclass-memeber-count"));
    memberCountLabel_->setFixedHeight(20);
    // The title bar is the column's dark grey.
    memberCountLabel_->setStyleSheet(QStringLiteral("QLabel#largeclass-memeber-count{color:rgb(224,225,236);}"));
    setShowMemberCount(0);
    row->addSpacing(14);
    row->addWidget(memberCountLabel_, 0, Qt::AlignLeft);
    row->addStretch(1);
    // Created without a parent; adding it to the bar's row below makes the bar its owner.
    countdownLabel_ = new QLabel;
    countdownLabel_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    countdownLabel_->setFixedHeight(22);
    countdownLabel_->setStyleSheet(QStringLiteral("background:transparent;"));
    countdownLabel_->hide();
    row->addWidget(countdownLabel_, 0, Qt::AlignVCenter);
    row->addSpacing(2);
    handsUpButton_ = new QPushButton(bar);
    handsUpButton_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    handsUpButton_->setFixedSize(30, 30);
    handsUpButton_->setStyleSheet(QLatin1String(kNormalStyle) + QStringLiteral(" QToolTip{background-color:white;color:black;}"));
    // Stays hidden until classStatusUpdated or onEnableStreamTalk finds that a hand may be raised.
    handsUpButton_->hide();
    handsUpButton_->setToolTip(text("requestVideoChat"));
    row->addWidget(handsUpButton_, 0, Qt::AlignRight);
    row->addSpacing(14);
    // Press and release are connected separately because the handler is told about each half of a
    // click.
    connect(handsUpButton_, &QPushButton::pressed, this, &StudentLargeClassExploreFrame::handsUpBtnPress);
    connect(handsUpButton_, &QPushButton::released, this, &StudentLargeClassExploreFrame::handsUpBtnRelease);
    return bar;
}

void StudentLargeClassExploreFrame::setup()
{
    // A second run would build another set of widgets and connect every signal twice, so each
    // notification would be handled twice.
    if (isSetup_)
        return;
    QWidget *bar = createTitleBar();
    auto *line = new QLabel;
    line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background:rgba(59,63,82,255);"));
    ImFrame *chat = createImFrame();
    // The teacher publishes the notice; the student's board only shows it (setEditable is the
    // board's switch for publishing).
    noticeBoard_ = new NoticeBoardFrame;
    noticeBoard_->updateStyle();
    noticeBoard_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    noticeBoard_->setEditable(false);
    // Both the web view and its channel may be absent; the board then simply gets no notices from
    // here.
    if (ChatWebView *view = chatWebView()) {
        if (ChatwebChannel *channel = view->channel().data())
            connect(channel, &ChatwebChannel::recivedNotice, noticeBoard_, &NoticeBoardFrame::onRecvNotice);
    }
    messageFrame_ = new QFrame;
    messageFrame_->setObjectName(QStringLiteral("messageFrame"));
    messageFrame_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    messageFrame_->setStyleSheet(QStringLiteral("#messageFrame {background-color: rgba(59,63,82,255);}"));
    auto *messages = new QVBoxLayout(messageFrame_);
    messages->setContentsMargins(0, 0, 0, 0);
    messages->setSpacing(0);
    messages->addWidget(noticeBoard_);
    messages->addWidget(chat);
    containerFrame_ = new QFrame(this);
    containerFrame_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *seats = new QHBoxLayout(containerFrame_);
    seats->setContentsMargins(0, 0, 0, 0);
    seats->setSpacing(0);
    containerFrame_->setObjectName(QStringLiteral("containerFrame"));
    containerFrame_->installEventFilter(this);
    containerFrame_->setStyleSheet(QLatin1String(kTransparentSeats));
    const ClassEntry *entry = currentClass();
    // With status 3 the seat area is kept only for record mode 4. Without a current class it stays
    // visible.
    if (entry && entry->getStatus() == 3 && entry->getRecordMode() != 4)
        containerFrame_->hide();
    auto *column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(containerFrame_);
    column->addWidget(bar);
    column->addWidget(line);
    column->addWidget(messageFrame_);
    NotificationCenter *center = NotificationCenter::instance();
    connect(center, &NotificationCenter::signal_classStatusUpdated, this, &StudentLargeClassExploreFrame::classStatusUpdated);
    connect(center, &NotificationCenter::signal_classEnd, this, &StudentLargeClassExploreFrame::classEnd);
    connect(center, &NotificationCenter::signal_memberCountChanged, this, &StudentLargeClassExploreFrame::onMemeberChanged);
    connect(center, &NotificationCenter::signal_enableStreamTalk, this, &StudentLargeClassExploreFrame::onEnableStreamTalk);
    connect(center, &NotificationCenter::signal_streamTalkStateChanged, this,
            &StudentLargeClassExploreFrame::onStreamTalkStateChanged);
    isSetup_ = true;
}

void StudentLargeClassExploreFrame::resizeEvent(QResizeEvent *event)
{
    ExploreFrame::resizeEvent(event);
    // Keeps the seat area at 4:3: a column 300 pixels wide gives a height of 225. The frame does
    // not exist until setup() has run, and resize events can come earlier.
    if (containerFrame_)
        containerFrame_->setFixedHeight(int(width() * 0.75));
}

// Takes over the seat container and turns it into a frameless window above the seat frame. Before
// setup(), or with a null container, only the base class is informed and nothing is remembered
// here.
void StudentLargeClassExploreFrame::setActorsPreviewFrame(QWidget *container)
{
    ExploreFrame::setActorsPreviewFrame(container);
    if (!container || !containerFrame_)
        return;
    seatContainer_ = container;
    container->hide();
    // Adding it to the layout makes the seat frame its parent. Once it has the Qt::Window flag
    // below, the layout no longer positions it, which is why onPreviewNumChanged moves and resizes
    // it by hand.
    containerFrame_->layout()->addWidget(container);
    container->setAttribute(Qt::WA_TranslucentBackground, false);
    container->setWindowFlags(container->windowFlags() | Qt::Window | Qt::FramelessWindowHint);
    // The container arrives as a plain QWidget, so the signal is looked up by name first;
    // connecting to a missing one would fail with a runtime warning.
    if (container->metaObject()->indexOfSignal("signal_previewNumChanged(int)") >= 0)
        connect(container, SIGNAL(signal_previewNumChanged(int)), this, SLOT(onPreviewNumChanged(int)));
}

void StudentLargeClassExploreFrame::onPreviewNumChanged(int num)
{
    qDebug() << "StudentLargeClassExploreFrame::onPreviewNumChanged:" << num;
    // The placeholder picture appears only when no seat is shown and this student is on stage; any
    // other combination makes the frame transparent.
    containerFrame_->setStyleSheet(
        num == 0 && onStage() ? QStringLiteral("#containerFrame{background-color:#20222D; {image: url(':/bkg/images/bg_large_class_seat.png');"
                                             "background-position:center; width: 50px; height:50px; border:none;}")
                            : QLatin1String(kTransparentSeats));
    if (seatContainer_ && seatContainer_->isWindow()) {
        // A window is positioned in screen coordinates, so the frame's top left corner has to be
        // mapped to global before the move.
        seatContainer_->move(containerFrame_->mapToGlobal(QPoint(0, 0)));
        seatContainer_->resize(containerFrame_->size());
    }
}

void StudentLargeClassExploreFrame::setShowMemberCount(int count)
{
    if (!memberCountLabel_)
        return;
    memberCountLabel_->setText(text("membercountfmt").arg(count));
    qDebug() << "LargeClassExploreFrame::countLabel setText";
}

// Limits label updates to about one in five seconds. The first count is shown at once and opens
// the window; later ones are only stored, and timerEvent shows the last. With 10 at 0 s, 12 at 1 s
// and 15 at 3 s, the label reads 10 and then, at 5 s, 15.
void StudentLargeClassExploreFrame::onMemeberChanged(int num)
{
    if (!memberTimerId_) {
        memberTimerId_ = startTimer(5000);
        setShowMemberCount(num);
    }
    pendingMemberCount_ = num;
}

void StudentLargeClassExploreFrame::setRaisedStyle(bool raised)
{
    handsUpButton_->setStyleSheet(QLatin1String(raised ? kRaisedStyle : kNormalStyle));
}

// Passes the press to the handler and starts the countdown if the hand is up afterwards. The
// handler is created on the first press and is owned by this frame, so other methods must expect
// it to be null.
void StudentLargeClassExploreFrame::handsUpBtnPress()
{
    if (!handsUpHandler_) {
        handsUpHandler_ = new HandsUpHandler(60000, this);
        // Connected before press() so that a signal sent during that call is not missed.
        connect(handsUpHandler_, &HandsUpHandler::signal_handsUp, this, &StudentLargeClassExploreFrame::onHandsUpUpdated);
    }
    handsUpHandler_->press();
    // handUp_ is not set here but in onHandsUpUpdated, so this tests what the handler has reported
    // so far. If the hand is not up, the look and the countdown stay unchanged.
    if (!handUp_)
        return;
    setRaisedStyle(true);
    // A press during a running countdown restarts it at 60; the old timer must go first, or two
    // would tick at once.
    if (countdownTimerId_)
        killTimer(countdownTimerId_);
    countdownTimerId_ = startTimer(1000);
    countdownSeconds_ = 60;
    countdownLabel_->setText(QStringLiteral("(%1s)").arg(countdownSeconds_));
    countdownLabel_->show();
    handsUpButton_->setToolTip(text("cancelRequestVideoChat"));
}

// Runs both for the real button release and from onHandsUpUpdated when the hand goes down. While
// the hand is still up it leaves the raised look and the countdown alone.
void StudentLargeClassExploreFrame::handsUpBtnRelease()
{
    if (handsUpHandler_)
        handsUpHandler_->release();
    if (handUp_)
        return;
    setRaisedStyle(false);
    stopCountdown();
}

// Also restores the tool tip that offers a request. The null checks let reset() call it before the
// title bar exists.
void StudentLargeClassExploreFrame::stopCountdown()
{
    if (countdownTimerId_)
        killTimer(countdownTimerId_);
    countdownTimerId_ = 0;
    countdownSeconds_ = 0;
    if (countdownLabel_)
        countdownLabel_->hide();
    if (handsUpButton_)
        handsUpButton_->setToolTip(text("requestVideoChat"));
}

void StudentLargeClassExploreFrame::onHandsUpUpdated(bool handsUp)
{
    qDebug() << "StudentLargeClassExploreFrame::onHandsUpUpdated:" << handsUp;
    // Stored before the visibility test, so the state stays right even when the button is hidden
    // and nothing is restyled or reported.
    handUp_ = handsUp;
    if (!handsUpButton_ || !handsUpButton_->isVisible())
        return;
    if (handsUp) {
        reportKeyTipParams(QStringLiteral("common"), QStringLiteral("55"), QStringLiteral("handup"), {}, 0,
                           QStringLiteral("student_handup"));
        return;
    }
    // handUp_ is already false here, so this call goes on to restore the normal look and stop the
    // countdown.
    handsUpBtnRelease();
    reportKeyTipParams(ReportModule::common, KeyTipCode::common63, QStringLiteral("cancel_hand_up"), {}, 0,
                       QString());
}

// Takes the hand down but leaves the button on offer, unlike hideHandsUp. Does nothing if no hand
// is up.
void StudentLargeClassExploreFrame::cancelHandsUp()
{
    if (!handsUpHandler_ || !handUp_)
        return;
    handsUpHandler_->reset();
    handUp_ = false;
    setRaisedStyle(false);
    stopCountdown();
}

// Withdraws the offer altogether: the handler is reset even when no hand is up, and the button
// disappears.
void StudentLargeClassExploreFrame::hideHandsUp()
{
    if (handsUpHandler_)
        handsUpHandler_->reset();
    handUp_ = false;
    stopCountdown();
    if (handsUpButton_) {
        handsUpButton_->hide();
        setRaisedStyle(false);
    }
}

// This student's own stream is on the class's stage. The controller keeps no flag of its own for
// the stream's authorisation: the stream-talk flag is it, set by the board when the teacher
// authorises the stream and cleared when link-up stops.
bool StudentLargeClassExploreFrame::onStage() const
{
    ClassController *controller = classController();
    return controller && controller->isStreamTalking();
}

// Reads the link-up switch from the controller, not from a signal's argument, so the controller
// has to be up to date before the signal arrives. A null class or controller gives false.
bool StudentLargeClassExploreFrame::mayRaiseHand(const ClassEntry *entry)
{
    ClassController *controller = classController();
    return entry && entry->getStatus() == 2 && controller && controller->isStreamTalkEnabled();
}

void StudentLargeClassExploreFrame::classStatusUpdated(const ClassEntry *entry)
{
    if (!handsUpButton_)
        return;
    // Losing the right to raise a hand also drops one that is already up, since hideHandsUp resets
    // the handler.
    if (mayRaiseHand(entry))
        handsUpButton_->show();
    else
        hideHandsUp();
}

void StudentLargeClassExploreFrame::classStarted(const ClassEntry *entry)
{
    ExploreFrame::classStarted(entry);
    classStatusUpdated(entry);
}

void StudentLargeClassExploreFrame::classEnd(const ClassEntry *entry)
{
    // The button follows the status inside the entry, not the mere fact of this call: any status
    // other than 2 hides it.
    ExploreFrame::classEnd(entry);
    classStatusUpdated(entry);
}

void StudentLargeClassExploreFrame::onEnableStreamTalk(bool enabled)
{
    if (!handsUpButton_)
        return;
    if (!enabled) {
        hideHandsUp();
        containerFrame_->setStyleSheet(QLatin1String(kTransparentSeats));
        return;
    }
    // Taken before the change so that the bubble appears only when the button has just come into
    // view, not on every repeated signal.
    const bool wasVisible = handsUpButton_->isVisible();
    handsUpButton_->setVisible(mayRaiseHand(currentClass()));
    // Undoes the disabling that onStreamTalkStateChanged applies while the student is talking.
    handsUpButton_->setEnabled(true);
    if (!wasVisible && handsUpButton_->isVisible())
        CommonBubbleTips::showBubble(text("handupToTalkPopTip"),
                                     handsUpButton_->mapToGlobal(QPoint(handsUpButton_->width() + 10, handsUpButton_->height())),
                                     6, 5000);
}

void StudentLargeClassExploreFrame::onStreamTalkStateChanged(bool talking)
{
    if (!handsUpButton_)
        return;
    if (talking) {
        // While talking, the button remains visible but cannot be pressed.
        handsUpButton_->setEnabled(false);
        auto *seats = qobject_cast<ActorsPreviewFrame *>(seatContainer_);
        // Going on stage can call for the placeholder without any change in the seat number, so
        // the background is worked out again. A container that is missing or of another type
        // counts as 0 seats.
        onPreviewNumChanged(seats ? seats->previewCount() : 0);
        return;
    }
    // Goes straight to the handler instead of through handsUpBtnPress, so no new countdown starts.
    if (handUp_ && handsUpHandler_)
        handsUpHandler_->press();
    handsUpButton_->setEnabled(true);
    containerFrame_->setStyleSheet(QLatin1String(kTransparentSeats));
}

void StudentLargeClassExploreFrame::timerEvent(QTimerEvent *event)
{
    if (memberTimerId_ && event->timerId() == memberTimerId_) {
        if (pendingMemberCount_ >= 0) {
            setShowMemberCount(pendingMemberCount_);
            // One tick closes the window; the next count to arrive is shown immediately again.
            killTimer(memberTimerId_);
            memberTimerId_ = 0;
        }
        return;
    }
    if (event->timerId() == countdownTimerId_) {
        // The press shows 60, the first tick 59 and the sixtieth 0; the tick after that hides the
        // label. The timer itself runs until stopCountdown or a new press kills it.
        if (--countdownSeconds_ < 0)
            countdownLabel_->hide();
        else
            countdownLabel_->setText(QStringLiteral("(%1s)").arg(countdownSeconds_));
        return;
    }
    ExploreFrame::timerEvent(event);
}

void StudentLargeClassExploreFrame::reset()
{
    ExploreFrame::reset();
    if (memberTimerId_)
        killTimer(memberTimerId_);
    // The id must return to 0, because onMemeberChanged takes any other value for an open window
    // and would store new counts without showing them.
    memberTimerId_ = 0;
    pendingMemberCount_ = 0;
    stopCountdown();
    if (handsUpButton_)
        handsUpButton_->hide();
    if (containerFrame_)
        containerFrame_->setStyleSheet(QLatin1String(kTransparentSeats));
}

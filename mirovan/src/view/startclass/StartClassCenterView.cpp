/*
 * Shows a floating, pill-shaped start button in a window of its own, centred over an anchor
 * widget. setup() has to run first, since it builds the child widgets, works out the width and
 * starts listening for class results. A click while the class is waiting disables the button and
 * emits a signal; the result that comes back leaves it disabled, offers it again or hides it.
 * showAnimation() shrinks the window towards a point and then deletes the view. reset() hides it,
 * and from then on results are ignored and a running animation no longer ends in deletion.
 */
#include "view/startclass/StartClassCenterView.h"

#include "ClientContext.h"
#include "adapter/imsession/NotificationCenter.h"
#include "model/ClassEntry.h"
#include "utils/uisettings/UISettings.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QPushButton>

namespace {

// Status 1 counts as waiting; having no current class counts as not waiting.
bool classIsWaiting()
{
    const ClassEntry *entry = ClientContext::instance()->getCurrentClass();
    return entry && entry->getStatus() == 1;
}

QHBoxLayout *makeRow(QWidget *owner)
{
    auto *layout = new QHBoxLayout(owner);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

} // namespace

StartClassCenterView::StartClassCenterView(QWidget *anchor, QWidget *parent)
    : FrameBase(parent)
    , anchor_(anchor)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setTopLevelWindow(true, false);
}

StartClassCenterView::~StartClassCenterView()
{
    qInfo() << "life-cycle:StartClassCenterView::~StartClassCenterView";
}

void StartClassCenterView::setup()
{
    qInfo() << "StartClassCenterView::setup";
    setObjectName(QStringLiteral("StartClassCenterView"));
    resize(170, 84);
    // An explicit minimum keeps the layout from imposing its own on the window, which would stop
    // showAnimation() from shrinking it to 60 x 52.
    setMinimumSize(60, 32);
    QHBoxLayout *viewLayout = makeRow(this);

    innerFrame_ = new QFrame(this);
    innerFrame_->setObjectName(QStringLiteral("StartClassCenterViewInnerFrame"));
    innerFrame_->resize(170, 84);
    innerFrame_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    innerFrame_->setStyleSheet(QStringLiteral(
        "#StartClassCenterViewInnerFrame{border-image:url(:/bkg/images/startclass_center_view_bkg.png);background-"
        "repeat: none;background-position: center;}"));
    QHBoxLayout *innerLayout = makeRow(innerFrame_);
    // The 30 pixels at the bottom leave 84 - 30 = 54 for the button, and its corner radius of 27
    // is half of that.
    innerLayout->setContentsMargins(0, 0, 0, 30);
    viewLayout->addWidget(innerFrame_);

    startButton_ = new QPushButton(innerFrame_);
    startButton_->setObjectName(QStringLiteral("StartClassCenterViewBtn"));
    startButton_->resize(170, 54);
    startButton_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    startButton_->setFocusPolicy(Qt::NoFocus);
    startButton_->setStyleSheet(QStringLiteral(
        "QPushButton{background-color: rgba(82,128,251,1);border-radius:27px;color:#FFFEFE}QPushButton:hover{"
        "background-color: rgba(109,149,255,1);}QPushButton:pressed{background-color: "
        "rgba(70,109,214,1);}QPushButton:disabled{background-color: rgba(82,128,251,0.5);}"));
    innerLayout->addWidget(startButton_);

    QHBoxLayout *buttonLayout = makeRow(startButton_);
    buttonLayout->setContentsMargins(48, 0, 0, 0);
    auto *bell = new QLabel(startButton_);
    bell->setObjectName(QStringLiteral("startClassBell"));
    bell->setFixedSize(QPixmap(QStringLiteral(":icon/images/startclass_bell.png")).size());
    bell->setStyleSheet(QStringLiteral("QLabel{border-image: url(:icon/images/startclass_bell.png);}"));
    auto *label = new QLabel(UISettings::instance()->getString(QStringLiteral("bigstartclassbutton")), startButton_);
    label->setObjectName(QStringLiteral("startClassText"));
    label->setStyleSheet(QStringLiteral("QLabel{background-color:transparent;font-size: 20px;color:#fffefe;}"));
    buttonLayout->addWidget(bell);
    buttonLayout->addSpacing(20);
    buttonLayout->addWidget(label);
    // A text that does not fit the 170 pixels gets its whole width, with the pill's rounded end
    // (half its height) behind it.
    label->ensurePolished();
    // The label is polished first so that its size hint uses the 20px font of its style sheet.
    // With a bell 24 wide, a text of 70 needs 162 and the width stays 170; a text of 90 needs 182
    // and gives 182 + 27 = 209.
    const int needed = 48 + bell->width() + 20 + label->sizeHint().width();
    width_ = needed <= 170 ? 170 : needed + 27;
    resize(width_, 84);

    connect(startButton_, &QPushButton::clicked, this, &StartClassCenterView::slot_StartClassClick);
    hide();
    followResults(true);
}

// The unique connection makes a repeated call with true harmless: a result is still delivered
// once.
void StartClassCenterView::followResults(bool on)
{
    if (on)
        connect(NotificationCenter::instance(), &NotificationCenter::signal_toggleClassResult, this,
                &StartClassCenterView::onStartClassResult, Qt::UniqueConnection);
    else
        disconnect(NotificationCenter::instance(), &NotificationCenter::signal_toggleClassResult, this,
                   &StartClassCenterView::onStartClassResult);
}

bool StartClassCenterView::isAnimating() const
{
    return animation_ && animation_->state() == QAbstractAnimation::Running;
}

void StartClassCenterView::showStartClassBtn()
{
    qInfo() << "StartClassCenterView::showStartClassBtn";
    // The animation may have shrunk the window, so the full size comes back first;
    // adjustDisplayPos() centres by the current width and height.
    resize(width_, 84);
    adjustDisplayPos();
    show();
    raise();
}

void StartClassCenterView::hideStartClassBtn()
{
    qInfo() << "StartClassCenterView::hideStartClassBtn";
    hide();
}

// Makes the window almost transparent instead of hiding it, so isVisible() stays true and
// recoverBtnFromTempHide() can tell that there is something to bring back.
void StartClassCenterView::tempHideBtn()
{
    qInfo() << "StartClassCenterView::tempHideBtn:isvisible:" << isVisible();
    if (isVisible())
        setWindowOpacity(0.01);
}

void StartClassCenterView::recoverBtnFromTempHide()
{
    qInfo() << "StartClassCenterView::recoverBtnFromTempHide:isvisible:" << isVisible();
    if (isVisible())
        setWindowOpacity(1);
}

void StartClassCenterView::adjustDisplayPos()
{
    if (!anchor_)
        return;
    // An anchor of 1170 x 584 and a view of 170 x 84 give x = 500 and y = 250, then mapped to the
    // screen because this is a top-level window.
    const int x = (anchor_->width() - width()) / 2;
    const int y = (anchor_->height() - height()) / 2;
    const QPoint screen = anchor_->mapToGlobal(QPoint(x, y));
    qInfo() << "StartClassCenterView::showStartClassCenterView slider x:" << x << " y:" << y
            << " center view pos:" << screen;
    setGeometry(QRect(screen, size()));
}

void StartClassCenterView::slot_StartClassClick()
{
    qInfo() << "StartClassCenterView::slot_StartClassClick";
    if (!startButton_)
        return;
    if (classIsWaiting()) {
        // Disabled before the signal goes out, so a second click cannot send another request while
        // the result is pending.
        startButton_->setEnabled(false);
        emit NotificationCenter::instance()->signal_CenterClassBtnClicked();
        return;
    }
    qInfo() << "StartClassCenterView::slot_StartClassClick:class status is not right";
    reset();
}

// Handles the outcome of a start request. The entry is only checked for null; whether the class
// still waits is read from the current class in the client context.
void StartClassCenterView::onStartClassResult(const ClassEntry *classEntry, int result)
{
    if (reset_) {
        qInfo() << "StartClassCenterView::onStartClassResult but already reset:" << result;
        return;
    }
    if (!classEntry || !startButton_)
        return;
    qInfo() << "StartClassCenterView::onStartClassResult:" << result;
    // Result 1 ends the listening and keeps the button disabled, but leaves the window as it is.
    if (result == 1) {
        followResults(false);
        startButton_->setEnabled(false);
        return;
    }
    // Results 3 to 6 enable and show the button, yet the status check below has the last word:
    // with result 4 and a class that is no longer waiting, the window is hidden again. Other
    // results depend on the status alone.
    if (result >= 3 && result <= 6) {
        startButton_->setEnabled(true);
        showStartClassBtn();
    }
    if (classIsWaiting()) {
        qInfo() << "StartClassCenterView::onStartClassResult:class is waiting,enable the button again";
        startButton_->setEnabled(true);
        showStartClassBtn();
    } else {
        hide();
        qInfo() << "StartClassCenterView::onStartClassResult:class is ongoing,set invisible";
    }
}

// Moves and shrinks the window in half a second from where it is to 60 x 52 at target, which is in
// the same coordinates as pos().
void StartClassCenterView::showAnimation(const QPoint &target)
{
    qInfo() << "StartClassCenterView::showAnimation setVisible true";
    show();
    const QRect start(pos(), size());
    const QRect end(target, QSize(60, 52));
    raise();
    auto *animation = new QPropertyAnimation(this, "geometry", this);
    animation->setDuration(500);
    animation->setStartValue(start);
    animation->setEndValue(end);
    connect(animation, &QPropertyAnimation::finished, this, &StartClassCenterView::slot_AnimationFinished);
    animation_ = animation;
    // The animation deletes itself when it stops, so each call creates a new one.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void StartClassCenterView::slot_AnimationFinished()
{
    qInfo() << "StartClassCenterView::slot_AnimationFinished,will destroy this view";
    // A reset during the animation has already hidden the view, and the object is kept alive.
    if (reset_) {
        qInfo() << "StartClassCenterView::slot_AnimationFinished:already reset";
        return;
    }
    hide();
    // Deletion waits for the event loop, because this slot runs inside a signal of the animation,
    // a child of this view.
    deleteLater();
}

void StartClassCenterView::reset()
{
    qInfo() << "StartClassCenterView::reset and setVisible false";
    hide();
    reset_ = true;
    // While an animation runs the connection stays, but reset_ already makes onStartClassResult()
    // return early.
    if (!isAnimating())
        followResults(false);
}

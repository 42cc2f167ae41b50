/*
 * Shows a seat user's name and reward count, and passes the seat's state on to a full bar while
 * one is attached. Signals from the holder, the notification centre and the two reward sources
 * drive it; its slots update the labels first and then forward to the attached bar where that
 * applies. Attaching hands over the authorisation flag and the holder, and detaching reads the
 * flag back, so the flag survives between loans. The attached bar is held by a guarded pointer and
 * is not owned here.
 */
#include "view/previewframe/SimplePreviewControlBar.h"

#include "ClientContext.h"
#include "adapter/business/BusinessService.h"
#include "adapter/imsession/DefaultImSession.h"
#include "adapter/imsession/NotificationCenter.h"
#include "model/ClassEntry.h"
#include "model/UserManager.h"
#include "model/UserState.h"
#include "modules/reward/ClassReward.h"
#include "utils/uisettings/UISettings.h"
#include "view/previewframe/RyPreviewControlBar.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

SimplePreviewControlBar::SimplePreviewControlBar(QWidget *parent, PreviewVideoHolder *holder)
    : PreviewControlBar(parent, holder)
{
    // Device status is connected at construction, the other holder signals in buildBar(). It can
    // therefore arrive before the labels exist, which is why the slots test nameLabel_ for null.
    if (holder)
        connect(holder, &VideoHolder::signal_streamDeviceStatusUpdated, this,
                &SimplePreviewControlBar::streamDeviceStatusUpdated);
}

QString SimplePreviewControlBar::labelStyle(int pixelSize)
{
    return QStringLiteral("background-color:rgba(255,255,255,0);color:#ffffff;border: none;font: %1px\"Microsoft YaHei UI\";")
        .arg(pixelSize);
}

void SimplePreviewControlBar::setupUi()
{
    buildBar(QStringLiteral("simplePreviewControlBar"), 14, false);
}

// Shared by the subclasses' setupUi(); the object name matters beyond styling, because the seat
// control frames search for the reduced bar by it.
void SimplePreviewControlBar::buildBar(const QString &objectName, int countPixelSize, bool elideFirstName)
{
    setObjectName(objectName);
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(50);
    const QString name = holder_ && holder_->user() ? holder_->user()->getName() : QString();
    // The labels are made in the frames they stay in: moving a widget with its own style sheet to
    // another parent evaluates its sheet (and loads its pictures) again.
    contentFrame_ = new QFrame(this);
    contentFrame_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    contentFrame_->setAttribute(Qt::WA_TranslucentBackground);
    auto *rowFrame = new QFrame(contentFrame_);
    nameLabel_ = new ActorNameLabel(rowFrame);
    nameLabel_->setObjectName(QStringLiteral("actorNameLabel"));
    nameLabel_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    nameLabel_->setFixedHeight(20);
    nameLabel_->setStyleSheet(UISettings::instance()->getBackground(QStringLiteral("clearBackground")));
    nameLabel_->setStyleSheet(labelStyle(14));
    nameLabel_->setText(elideFirstName ? QFontMetrics(nameLabel_->font()).elidedText(name, Qt::ElideRight, nameLabel_->width())
                                       : name);
    rewardIconLabel_ = new QLabel(rowFrame);
    rewardIconLabel_->setObjectName(QStringLiteral("rewardedIconLabel"));
    // The picture is named with its suffix (the resource has both names), else each polish
    // sniffs the file's content for its type.
    rewardIconLabel_->setStyleSheet(
        QStringLiteral("QLabel {image: url(':/icon/images/%1'); width: %2px; height: %3px;background-color:transparent;}")
            .arg(QStringLiteral("preview/status_rewardnum.png"))
            .arg(14)
            .arg(14));
    rewardIconLabel_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    rewardIconLabel_->setFixedSize(14, 14);
    rewardIconLabel_->hide();
    rewardCountLabel_ = new QLabel(rowFrame);
    rewardCountLabel_->setObjectName(QStringLiteral("rewardedCountLabel"));
    rewardCountLabel_->setStyleSheet(labelStyle(countPixelSize));
    rewardCountLabel_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    rewardCountLabel_->setFixedHeight(20);
    rewardCountLabel_->setText(QStringLiteral("0"));
    rewardCountLabel_->hide();

    rowFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    rowFrame->setFixedHeight(20);
    auto *row = new QHBoxLayout(rowFrame);
    row->setContentsMargins(6, 0, 6, 0);
    row->setSpacing(0);
    row->addWidget(nameLabel_, 1);
    row->addSpacing(4);
    row->addWidget(rewardIconLabel_);
    row->addSpacing(1);
    row->addWidget(rewardCountLabel_);
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The name row is 20 pixels high in a 50 pixel bar; the stretch above and the 2 pixels below
    // hold it near the bottom edge.
    column->addStretch(0);
    column->addWidget(rowFrame);
    column->addSpacing(2);
    auto *contentLayout = new QHBoxLayout(contentFrame_);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addLayout(column);
    auto *own = new QVBoxLayout(this);
    own->setContentsMargins(0, 0, 0, 0);
    own->setSpacing(0);
    own->addStretch(1);
    own->addWidget(contentFrame_);

    if (holder_) {
        connect(holder_, &VideoHolder::signal_rendered, this, &SimplePreviewControlBar::previewRendered);
        connect(holder_, &VideoHolder::signal_reseted, this, &SimplePreviewControlBar::previewReseted);
        connect(holder_, &PreviewVideoHolder::signal_streamAuthorizeStateChanged, this,
                &SimplePreviewControlBar::onStreamAuthorizeStateChanged);
    }
    NotificationCenter *center = NotificationCenter::instance();
    connect(center, &NotificationCenter::signal_classStarted, this, &SimplePreviewControlBar::onClassStatusUpdated);
    connect(center, &NotificationCenter::signal_classEnd, this, &SimplePreviewControlBar::onClassStatusUpdated);
    connect(center, &NotificationCenter::signal_classStatusUpdated, this, &SimplePreviewControlBar::onClassStatusUpdated);
    ClientContext *context = ClientContext::instance();
    // Reward counts can come from two sources, and both end in onRewardedChanged(). Passing this
    // as the context object drops the lambda connections when the bar is destroyed.
    if (BusinessService *service = context ? context->getBusinessService() : nullptr)
        connect(service, &BusinessService::signal_classRewardCountChanged, this,
                [this](const QString &userid, int all, int user, const QString &) { onRewardedChanged(userid, all, user); });
    if (DefaultImSession *session = DefaultImSession::instance())
        connect(session, &ImSession::signal_rewardCountChanged, this,
                [this](const QString &userid, int all, int user) { onRewardedChanged(userid, all, user); });
}

void SimplePreviewControlBar::setRewardCount(int count)
{
    // buildBar() creates the icon label before the count label, so testing the latter covers both.
    if (!rewardCountLabel_)
        return;
    // Zero and negative counts hide icon and number together; 99 is shown as it is, while 100 and
    // above read "99+".
    if (count <= 0) {
        rewardIconLabel_->hide();
        rewardCountLabel_->hide();
        return;
    }
    rewardIconLabel_->show();
    rewardCountLabel_->show();
    rewardCountLabel_->setText(count < 100 ? QString::number(count) : QStringLiteral("99+"));
}

void SimplePreviewControlBar::attachControlBar(PreviewControlBar *bar)
{
    if (!bar)
        return;
    attachedBar_ = bar;
    // Flag and holder go over before render(), so the bar is drawn with this seat's state and not
    // with that of the seat it served before.
    bar->setAuthorizedFlag(authorized_);
    bar->lendHolder(holder_);
    bar->render();
}

void SimplePreviewControlBar::detachControlBar()
{
    if (!attachedBar_)
        return;
    // Read before resetBar(), so that a change made on the lent bar is kept and given back at the
    // next attach.
    authorized_ = attachedBar_->isAuthorizedFlag();
    attachedBar_->resetBar();
    attachedBar_ = nullptr;
}

// Serves the attached bar alone; the name and reward labels here do not change. Without a video
// source on the holder the update is dropped.
void SimplePreviewControlBar::updateUserState(const UserState *state)
{
    if (attachedBar_ && holder_ && holder_->videoSource())
        attachedBar_->updateUserState(state);
}

void SimplePreviewControlBar::onClassStatusUpdated(const ClassEntry *entry)
{
    // The full bar is shared between seats, so its holder is compared first; a bar that now serves
    // another seat must not be driven from this one.
    if (attachedBar_ && attachedBar_->previewHolder() == holder_)
        attachedBar_->classStatusUpdated(entry);
}

void SimplePreviewControlBar::previewReseted()
{
    if (nameLabel_)
        nameLabel_->clear();
    setRewardCount(0);
    // The bar is reset but stays attached, so the next previewRendered() can fill it again without
    // a new attach.
    if (attachedBar_)
        attachedBar_->resetBar();
}

void SimplePreviewControlBar::previewRendered()
{
    if (!holder_)
        return;
    if (User *user = holder_->user()) {
        setActorName(user->getName());
        // Creates the state if the user has none yet, so the attached bar receives one in either
        // case.
        updateUserState(UserManager::instance()->getOrCreateUserState(user->getId()));
    } else if (nameLabel_) {
        nameLabel_->clear();
    }
    if (attachedBar_)
        attachedBar_->render();
}

void SimplePreviewControlBar::streamDeviceStatusUpdated(StreamType streamType, StreamDeviceStatus status)
{
    if (attachedBar_) {
        // The stream type is a set of bits, so one signal may refresh both buttons.
        if (streamType & StreamTypeVideo)
            attachedBar_->refreshCameraButton();
        if (streamType & StreamTypeAudio)
            attachedBar_->refreshMicButton();
    }
    // An audio-only change ends here and leaves the name alone. For video, the name is shown only
    // while the device status is normal and cleared otherwise.
    if (!(streamType & StreamTypeVideo))
        return;
    if (status == StreamDeviceStatusNormal && holder_ && holder_->user())
        setActorName(holder_->user()->getName());
    else if (nameLabel_)
        nameLabel_->clear();
}

void SimplePreviewControlBar::onStreamAuthorizeStateChanged(PreviewVideoHolder *holder)
{
    // Reacts only to this seat's own holder, and a null holder is ignored even if this bar has
    // none.
    if (!holder || holder != holder_)
        return;
    // The stage button exists only on the RyPreviewControlBar family; the cast gives null for
    // other bars and when none is attached.
    if (auto *edition = qobject_cast<RyPreviewControlBar *>(attachedBar_.data()))
        edition->updateStageButton();
}

void SimplePreviewControlBar::onRewardedChanged(QString userid, int all_cnt, int user_cnt)
{
    ClientContext *context = ClientContext::instance();
    if (ClassReward *reward = context ? context->getClassReward() : nullptr)
        reward->setTotalCount(all_cnt);
    // The class total above is stored for each signal, whoever it concerns. From here on only the
    // bar of the named student goes on, so a teacher's seat shows no count from this path.
    User *user = holder_ ? holder_->user() : nullptr;
    if (!user || !user->isStudent() || user->getId() != userid)
        return;
    setRewardCount(user_cnt);
    // getOrCreateUserState() would make a state for an unknown id, so the user must be known
    // first. The state keeps the full number: a count of 120 is stored as 120 while the label
    // reads "99+".
    if (UserManager::instance()->getUserById(userid)) {
        UserState *state = UserManager::instance()->getOrCreateUserState(userid);
        state->setStarCountKnown(true);
        state->setStarCount(user_cnt);
    }
}

/*
 * Adapts the reduced bar to small class seats: it colours the seat by the student's group, changes
 * font sizes with the seat, and shortens names to the label width. The full name is kept in the
 * label's status tip, from which it can be shortened again after a font change.
 */
#include "view/previewframe/SmallClassPreviewControlBar.h"

#include "model/SmallClassGroupManager.h"
#include "model/UserManager.h"
#include "model/UserState.h"
#include "view/previewframe/PreviewFrame.h"

#include <QFontMetrics>
#include <QLabel>

void SmallClassPreviewControlBar::setupUi()
{
    buildBar(QStringLiteral("smallClassPreviewControlBar"), 12, true);
    connect(SmallClassGroupManager::instance(), &SmallClassGroupManager::signal_updateGroup, this,
            &SmallClassPreviewControlBar::slot_updateGroupIcon);
    // The signal reports only later group changes, so the present group is applied once here.
    slot_updateGroupIcon();
}

void SmallClassPreviewControlBar::slot_updateGroupIcon()
{
    PreviewVideoHolder *holder = previewHolder();
    if (!holder || !holder->user() || !holder->user()->isStudent())
        return;
    const SmallClassGroup *group = SmallClassGroupManager::instance()->groupOfUser(holder->user()->getId());
    // A student without a group leaves the seat's colour as it was.
    if (group && holder->previewFrame())
        holder->previewFrame()->setGroupColor(group->color);
}

void SmallClassPreviewControlBar::setEnlarged(bool large)
{
    if (!nameLabel_ || !rewardCountLabel_)
        return;
    const int nameSize = large ? 14 : 12;
    const int countSize = large ? 12 : 10;
    if (nameLabel_->font().pixelSize() != nameSize) {
        nameLabel_->setStyleSheet(labelStyle(nameSize));
        // Applies the new style sheet at once; otherwise the name would be measured with the old
        // font.
        nameLabel_->ensurePolished();
        if (!nameLabel_->statusTip().isEmpty())
            setActorName(nameLabel_->statusTip());
    }
    if (rewardCountLabel_->font().pixelSize() != countSize)
        rewardCountLabel_->setStyleSheet(labelStyle(countSize));
}

void SmallClassPreviewControlBar::setActorName(const QString &name)
{
    if (!nameLabel_)
        return;
    bool withheld = false;
    if (holder_ && holder_->user() && holder_->videoDeviceStatus() != StreamDeviceStatusNormal) {
        UserState *state = UserManager::instance()->getOrCreateUserState(holder_->actorId());
        // An online user with a camera status other than normal gets no name, while an offline
        // user keeps it.
        withheld = state->isOnline();
    }
    if (!withheld && !name.isEmpty()) {
        nameLabel_->setText(QFontMetrics(nameLabel_->font()).elidedText(name, Qt::ElideRight, nameLabel_->width()));
        nameLabel_->setStatusTip(name);
        nameLabel_->show();
    } else {
        nameLabel_->clear();
    }
}

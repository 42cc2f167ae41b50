#include "modules/reward/RewardPopViewRight.h"

namespace {

// The size of the reward frame until it has content of its own.
const QSize kFrameSize(320, 200);

} // namespace

RewardPopViewRight::RewardPopViewRight(QWidget *parent)
    // A window of its own, so that it is placed in global coordinates next to its button.
    : QFrame(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("RewardPopViewRight"));
}

void RewardPopViewRight::initUI()
{
    setFixedSize(kFrameSize);
}

#include "modules/reward/ClassReward.h"

#include "ClientContext.h"
#include "adapter/business/BusinessService.h"
#include "adapter/channelmanager/MsgChannelManager.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "utils/uisettings/UISettings.h"
#include "utils/viewutility/ViewUtility.h"

#include <QDebug>

ClassReward::ClassReward(int classMode) : m_classMode(classMode)
{
    qDebug() << "ClassReward::ClassReward: classMode=" << classMode;
}

int ClassReward::sendReward(const QStringList &ids, int count, bool rewardAll)
{
    ClientContext *context = ClientContext::instance();
    const ClassEntry *entry = context ? context->getCurrentClass() : nullptr;
    User *user = context ? context->getCurrentUser() : nullptr;
    BusinessService *service = context ? context->getBusinessService() : nullptr;
    if (!entry || !user || !service)
        return 1;
    if (!MsgChannelManager::instance()->isLogin()) {
        qDebug() << "reward-but-channel-disconnect";
        showToast(EToastTipType(0), UISettings::instance()->getString(QStringLiteral("waitforreward")), 3000);
        return 5;
    }
    service->sendClassReward(entry->getClassUniqueId(), user->getToken(), ids, count, rewardAll);
    return 0;
}

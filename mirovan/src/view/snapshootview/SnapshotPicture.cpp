#include "view/snapshootview/SnapshotPicture.h"

#include "ClientContext.h"
#include "adapter/business/BusinessService.h"
#include "model/ClassEntry.h"
#include "model/RunTimeState.h"
#include "model/User.h"
#include "utils/standardpath/StandardPath.h"
#include "utils/viewutility/ViewUtility.h"

#include <QDateTime>
#include <QDebug>

QString getNewPicPath(QString &name)
{
    const QString millis = QString::number(QDateTime::currentMSecsSinceEpoch());
    User *user = ClientContext::instance()->getCurrentUser();
    name = (user ? user->getId() + QLatin1Char('_') : QString()) + millis + QStringLiteral(".jpg");
    QString folder;
    if (!StandardPath::getCachedPicturePath(folder))
        return name;
    return folder + name;
}

void sendpicByChat(const QString &name, int width, int height, const QString &localPath, QWidget *parent)
{
    ClientContext *context = ClientContext::instance();
    User *user = context->getCurrentUser();
    ClassEntry *entry = context->getCurrentClass();
    if (!user || !entry) {
        qWarning().noquote() << "Snap:sendpicByChat:user is null";
        return;
    }
    RunTimeState *state = context->getRunTimeState();
    if (!state || !state->isInRoom()) {
        popTipDialogWithKey(QStringLiteral("snapcannotsend"), true, parent);
        return;
    }
    QString path = localPath;
    if (path.isEmpty()) {
        QString folder;
        if (StandardPath::getCachedPicturePath(folder))
            path = folder + name;
    }
    UploadPicInfo info;
    info.width = width;
    info.height = height;
    info.filename = name;
    info.localPath = path;
    info.sendertag = QStringLiteral("im");
    context->getBusinessService()->uploadPicture(QStringLiteral("im"), info,
                                                 QString::number(entry->getInstitutionId()), user->getId(),
                                                 entry->getId(), user->getToken());
}

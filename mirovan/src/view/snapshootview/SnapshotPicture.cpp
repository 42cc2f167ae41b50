#include "view/snapshootview/SnapshotPicture.h"

#include "ClientContext.h"
#include "adapter/business/BusinessService.h"
#include "adapter/business/uploader/BasicFileUploader.h"
#include "model/ClassEntry.h"
#include "model/RunTimeState.h"
#include "model/User.h"
#include "utils/standardpath/StandardPath.h"
#include "utils/uisettings/UISettings.h"
#include "utils/viewutility/ViewUtility.h"

#include <QDateTime>
#include <QDebug>
#include <QPointer>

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

QString getDownloadPicPath(QString &fileName)
{
    QString folder;
    if (!StandardPath::isDesktopAvailable(folder)) {
        qWarning() << "getDownloadPicPath:get local path failed";
        return QString();
    }
    fileName = UISettings::instance()->getString(QStringLiteral("snapshotprefix")) + QLatin1Char('_') +
               QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")) + QStringLiteral(".jpg");
    return folder + fileName;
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

void sendPicToServer(const QString &name, int, int, const QString &localPath, QWidget *parent)
{
    ClientContext *context = ClientContext::instance();
    User *user = context ? context->getCurrentUser() : nullptr;
    if (!user) {
        qWarning() << "Snap:sendPicToServer:user is null";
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
        if (!StandardPath::getCachedPicturePath(folder)) {
            qWarning().noquote() << "Snap:sendPicToServer:getCachedPicturePath error:" + folder;
            return;
        }
        path = folder + name;
    }
    const ClassEntry *entry = context->getCurrentClass();
    if (!entry)
        return;
    // One upload of this kind at a time: the previous one goes.
    static QPointer<BasicFileUploader> uploader;
    if (uploader)
        uploader->deleteLater();
    uploader = new BasicFileUploader(context);
    QObject::connect(uploader.data(), &BasicFileUploader::finished, uploader.data(), [up = uploader.data()] {
        qDebug().noquote() << "Snap:sendPicToServer:finished:" + up->readReplyText();
    });
    const QMap<QString, QString> form = {{QStringLiteral("provider"), QStringLiteral("lesson")},
                                         {QStringLiteral("teacher_id"), user->getId()},
                                         {QStringLiteral("lesson_id"), entry->getClassUniqueId()}};
    uploader->upload(context->getConfigValue(QStringLiteral("thirtpartyApiServer")) +
                         QStringLiteral("/teacher/class/mp3/upload"),
                     form, QStringLiteral("image/jpeg"), path, QString());
}

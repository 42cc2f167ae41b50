/*
 * Names the files that snapshots are written to and uploads finished pictures. The two path makers
 * return a full path and hand the bare file name back through their argument. The two upload
 * functions share their checks: a signed-in user, a class, being in the room, and a path from
 * picturePath. Each gives up without a result to its caller when a check fails, and only the room
 * check shows the user a tip.
 */
#include "view/snapshootview/SnapshotPicture.h"

#include "ClientContext.h"
#include "adapter/business/BusinessService.h"
#include "adapter/business/uploader/BasicFileUploader.h"
#include "model/ClassEntry.h"
#include "model/RunTimeState.h"
#include "model/User.h"
#include "utils/standardpath/StandardPath.h"
#include "utils/uisettings/UISettings.h"
#include "utils/utility/Utility.h"
#include "utils/viewutility/ViewUtility.h"

#include <QDateTime>
#include <QDebug>
#include <QPointer>

namespace {

// In the classroom; otherwise the tip "snapcannotsend" over parent.
bool inRoomOrTip(ClientContext *context, QWidget *parent)
{
    // A missing state counts as not being in the room.
    RunTimeState *state = context->getRunTimeState();
    if (state && state->isInRoom())
        return true;
    popTipDialogWithKey(QStringLiteral("snapcannotsend"), true, parent);
    return false;
}

// localPath, or the cached picture folder's file of that name; empty (logged) without a folder.
QString picturePath(const QString &name, const QString &localPath, const char *caller)
{
    // A path given by the caller wins and is not checked for existence here.
    if (!localPath.isEmpty())
        return localPath;
    QString folder;
    if (!StandardPath::getCachedPicturePath(folder)) {
        qWarning().noquote() << QLatin1String(caller) + QStringLiteral(":getCachedPicturePath error:") + folder;
        return QString();
    }
    // Joined as they are; no separator is added.
    return folder + name;
}

} // namespace

QString makeTempPicturePath(QString &name)
{
    const QString millis = QString::number(QDateTime::currentMSecsSinceEpoch());
    // With an id that fileNamePart leaves as "s1", the name has the form "s1_1700000000000.jpg".
    // Without a user the prefix and its underscore both drop out.
    User *user = ClientContext::instance()->getCurrentUser();
    // The id comes from the sign-in: it names a file in the cache folder and no other place.
    name = (user ? fileNamePart(user->getId()) + QLatin1Char('_') : QString()) + millis + QStringLiteral(".jpg");
    QString folder;
    // The bare name comes back when there is no folder, so an empty result is not the sign of
    // failure here, unlike in getDownloadPicPath.
    if (!StandardPath::getCachedPicturePath(folder))
        return name;
    return folder + name;
}

QString getDownloadPicPath(QString &fileName)
{
    QString folder;
    // On this path fileName keeps whatever the caller had in it.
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
    // Both are needed before any tip is shown, as the upload below takes the user's id and token
    // and the class's id.
    if (!user || !entry) {
        qWarning().noquote() << "Snap:sendpicByChat:user is null";
        return;
    }
    if (!inRoomOrTip(context, parent))
        return;
    const QString path = picturePath(name, localPath, "Snap:sendpicByChat");
    if (path.isEmpty())
        return;
    UploadPicInfo info;
    info.width = width;
    info.height = height;
    info.filename = name;
    info.localPath = path;
    info.sendertag = QStringLiteral("im");
    context->getBusinessService()->uploadPicture(QStringLiteral("im"), info,
                                                 QString::number(context->getInstitutionId()), user->getId(),
                                                 entry->getId(), user->getToken());
}

// Takes the same arguments as sendpicByChat, but the picture's size plays no part in this upload.
void sendPicToServer(const QString &name, int, int, const QString &localPath, QWidget *parent)
{
    ClientContext *context = ClientContext::instance();
    User *user = context ? context->getCurrentUser() : nullptr;
    if (!user) {
        qWarning() << "Snap:sendPicToServer:user is null";
        return;
    }
    if (!inRoomOrTip(context, parent))
        return;
    const QString path = picturePath(name, localPath, "Snap:sendPicToServer");
    if (path.isEmpty())
        return;
    const ClassEntry *entry = context->getCurrentClass();
    if (!entry)
        return;
    // One upload of this kind at a time: the previous one goes.
    static QPointer<BasicFileUploader> uploader;
    // QPointer turns null by itself once its uploader is destroyed, so this never touches a dead
    // one. deleteLater leaves the old object alive until the event loop runs, in case it is still
    // in the middle of a signal.
    if (uploader)
        uploader->deleteLater();
    uploader = new BasicFileUploader(context);
    // The uploader is its own context object, so the connection ends with it. The lambda captures
    // the raw pointer because the static one may already refer to a later upload.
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

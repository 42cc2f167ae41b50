#include "virovovu/VirovovuRoomDelegate.h"

#include "ClientContext.h"
#include "adapter/business/BusinessService.h"
#include "model/ClassEntry.h"
#include "model/User.h"

#include <QDebug>
#include <QFileInfo>
#include <QUuid>

namespace {

const QString kSenderTag = QStringLiteral("dablo");

BusinessService *businessService()
{
    ClientContext *context = ClientContext::instance();
    return context ? context->getBusinessService() : nullptr;
}

} // namespace

InternalSignalSlotObject::InternalSignalSlotObject(VirovovuRoomDelegate *delegate)
    : delegate_(delegate)
{
    if (BusinessService *service = businessService())
        connect(service, &BusinessService::signal_UploadpicFinished, this,
                &InternalSignalSlotObject::slot_UploadpicFinished);
}

InternalSignalSlotObject::~InternalSignalSlotObject()
{
    qDebug() << "VirovovuRoomDelegate:~InternalSignalSlotObject";
}

void InternalSignalSlotObject::slot_UploadpicFinished(QString sendertag, QString filename, QString url, int, int)
{
    if (!delegate_)
        return;
    qDebug().noquote() << "VirovovuRoomDelegate:slot_UploadpicFinished:" + filename;
    delegate_->uploadFinished(sendertag, filename, url);
}

VirovovuRoomDelegate::VirovovuRoomDelegate(VirovovuRoom *host)
    : host_(host)
    , receiver_(this)
{
}

VirovovuRoomDelegate::~VirovovuRoomDelegate()
{
    qDebug() << "VirovovuRoomDelegate:~VirovovuRoomDelegate";
    prepareDelete();
    host_ = nullptr;
}

bool VirovovuRoomDelegate::QueryInterface(int iid, void **out)
{
    // A null out has nowhere to take the delegate; a refused id leaves null there, as COM does.
    if (!out)
        return false;
    if (iid != Virovovu::IID_RoomDelegate) {
        *out = nullptr;
        return false;
    }
    *out = static_cast<Virovovu::IRoomDelegate *>(this);
    AddRef();
    return true;
}

void VirovovuRoomDelegate::uploadImage(const QString &localFile, Virovovu::IRoomUploadImageCallback *callback)
{
    const QString name =
        QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('.') + QFileInfo(localFile).suffix();
    if (callback)
        callback->AddRef();
    pending_.insert(name, callback);
    BusinessService *service = businessService();
    // Nothing would ever answer an upload without the service: it fails at once instead.
    if (!service) {
        uploadFinished(kSenderTag, name, QString());
        return;
    }
    const ClientContext *context = ClientContext::instance();
    const ClassEntry *entry = context->getCurrentClass();
    const User *user = context->getCurrentUser();
    UploadPicInfo info;
    info.filename = name;
    info.localPath = localFile;
    info.sendertag = kSenderTag;
    service->uploadPicture(kSenderTag, info, entry ? QString::number(entry->getInstitutionId()) : QString(),
                           user ? user->getId() : QString(), entry ? entry->getId() : QString(),
                           user ? user->getToken() : QString());
}

void VirovovuRoomDelegate::uploadFinished(const QString &senderTag, const QString &fileName, const QString &url)
{
    // Other parts of the client upload through the same signal: only our own names count.
    if (!pending_.contains(fileName) || senderTag != kSenderTag)
        return;
    Virovovu::IRoomUploadImageCallback *callback = pending_.take(fileName);
    qDebug().noquote() << "VirovovuRoomDelegate::uploadFinished:" + fileName + (url.isEmpty() ? " failed" : " done");
    if (!callback)
        return;
    callback->done(!url.isEmpty(), QString(), url);
    callback->Release();
}

void VirovovuRoomDelegate::prepareDelete()
{
    receiver_.detach();
    if (BusinessService *service = businessService())
        QObject::disconnect(service, nullptr, &receiver_, nullptr);
    const auto pending = pending_;
    pending_.clear();
    // Each pending callback holds a reference of ours: answering it as failed and releasing it
    // lets the library free it, where dropping it would leak it and leave the insert waiting.
    for (Virovovu::IRoomUploadImageCallback *callback : pending) {
        if (!callback)
            continue;
        callback->done(false, QString(), QString());
        callback->Release();
    }
}

#include "model/RemoteDataStore.h"

#include "ClientContext.h"
#include "adapter/business/BusinessService.h"
#include "model/ClassEntry.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonParseError>
#include <memory>

namespace {

bool isJson(const QString &text)
{
    QJsonParseError error;
    QJsonDocument::fromJson(text.toUtf8(), &error);
    return error.error == QJsonParseError::NoError;
}

// The current class while a user is signed in and the context has a business service.
const ClassEntry *currentClassOfSignedInUser()
{
    const ClientContext *context = ClientContext::instance();
    if (!context || !context->getCurrentUser() || !context->getBusinessService())
        return nullptr;
    return context->getCurrentClass();
}

} // namespace

RemoteDataStore *RemoteDataStore::instance()
{
    static const std::unique_ptr<RemoteDataStore> store(new RemoteDataStore());
    return store.get();
}

RemoteDataStore::RemoteDataStore()
{
    connectService();
}

bool RemoteDataStore::isConnected() const
{
    const ClientContext *context = ClientContext::instance();
    return m_connectedService && context && context->getBusinessService() == m_connectedService;
}

void RemoteDataStore::connectService()
{
    if (isConnected())
        return;
    const ClientContext *context = ClientContext::instance();
    BusinessService *service = context ? context->getBusinessService() : nullptr;
    if (!service)
        return;
    if (m_connectedService)
        disconnect(m_connectedService, nullptr, this, nullptr);
    connect(service, &BusinessService::signal_getRemoteRawDataOK, this, &RemoteDataStore::slot_getRemoteRawDataOK);
    connect(service, &BusinessService::signal_getRemoteRawDataFailed, this,
            &RemoteDataStore::slot_getRemoteRawDataFailed);
    connect(service, &BusinessService::signal_setRemoteRawDataOK, this, &RemoteDataStore::slot_setRemoteRawDataOK);
    connect(service, &BusinessService::signal_setRemoteRawDataFailed, this,
            &RemoteDataStore::slot_setRemoteRawDataFailed);
    m_connectedService = service;
}

void RemoteDataStore::getRemoteRawData(int dataType)
{
    const ClassEntry *entry = currentClassOfSignedInUser();
    if (!entry)
        return;
    connectService();
    ClientContext::instance()->getBusinessService()->getRemoteRawData(dataType, entry->getInstitutionId(), entry->getId());
}

void RemoteDataStore::setRemoteRawData(int dataType, const QString &userId, const QString &value)
{
    const ClassEntry *entry = currentClassOfSignedInUser();
    if (!entry)
        return;
    connectService();
    ClientContext::instance()->getBusinessService()->setRemoteRawData(dataType, entry->getInstitutionId(), entry->getId(), userId, value);
}

void RemoteDataStore::slot_getRemoteRawDataOK(const QString &reply)
{
    // A parsed reply is not used further.
    if (!isJson(reply))
        qWarning().noquote() << "slot_getRemoteRawDataOK parse failed: " + reply;
}

void RemoteDataStore::slot_getRemoteRawDataFailed(QNetworkReply::NetworkError)
{
    qWarning() << "slot_getRemoteRawDataFailed";
}

void RemoteDataStore::slot_setRemoteRawDataOK(int dataType, const QString &, const QString &reply)
{
    if (!isJson(reply)) {
        qWarning().noquote() << "slot_setRemoteRawDataOK parse failed: " + reply;
        return;
    }
    getRemoteRawData(dataType);
}

void RemoteDataStore::slot_setRemoteRawDataFailed(QNetworkReply::NetworkError)
{
    qWarning() << "slot_setRemoteRawDataFailed";
}

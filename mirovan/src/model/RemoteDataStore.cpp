/*
 * Sends raw-value requests for the current class through modelHost() and takes the answers in its
 * slots. A request first finds the class, then renews the connection if the service has changed,
 * and then sends. An accepted write leads to a read of the same data type, and the read's slot
 * sends nothing, so the chain ends there.
 */
#include "model/RemoteDataStore.h"

#include "ClientContext.h"
#include "model/ClassEntry.h"
#include "model/ModelHost.h"

#include "logtext/LoggedMessage.h"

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
    // The context is tested first because the next test calls through it.
    if (!context || !context->getCurrentUser() || !modelHost().businessService())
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
    // The first test matters when there is no service: both pointers would then be null and
    // compare as equal.
    return m_connectedService && modelHost().businessService() == m_connectedService;
}

void RemoteDataStore::connectService()
{
    if (isConnected())
        return;
    ModelHost &host = modelHost();
    QObject *service = host.businessService();
    if (!service)
        return;
    // An earlier service that still exists is cut off, so its late answers no longer reach the
    // slots.
    if (m_connectedService)
        disconnect(m_connectedService, nullptr, this, nullptr);
    host.connectRemoteRawData(this);
    // Recorded only once connected; the return above leaves it as it was, so the next request
    // tries again.
    m_connectedService = service;
}

void RemoteDataStore::getRemoteRawData(int dataType)
{
    const ClassEntry *entry = currentClassOfSignedInUser();
    if (!entry)
        return;
    // Connected before sending, so that the answer finds its slot.
    connectService();
    modelHost().getRemoteRawData(dataType, entry->getInstitutionId(), entry->getId());
}

void RemoteDataStore::setRemoteRawData(int dataType, const QString &userId, const QString &value)
{
    const ClassEntry *entry = currentClassOfSignedInUser();
    if (!entry)
        return;
    connectService();
    modelHost().setRemoteRawData(dataType, entry->getInstitutionId(), entry->getId(), userId, value);
}

void RemoteDataStore::slot_getRemoteRawDataOK(const QString &reply)
{
    // A parsed reply is not used further.
    if (!isJson(reply))
        qWarning().noquote() << "slot_getRemoteRawDataOK parse failed: " + loggedMessage(reply);
}

void RemoteDataStore::slot_getRemoteRawDataFailed(QNetworkReply::NetworkError)
{
    qWarning() << "slot_getRemoteRawDataFailed";
}

void RemoteDataStore::slot_setRemoteRawDataOK(int dataType, const QString &, const QString &reply)
{
    if (!isJson(reply)) {
        qWarning().noquote() << "slot_setRemoteRawDataOK parse failed: " + loggedMessage(reply);
        return;
    }
    // Reads the value back from the server after a write whose reply parsed as JSON.
    getRemoteRawData(dataType);
}

void RemoteDataStore::slot_setRemoteRawDataFailed(QNetworkReply::NetworkError)
{
    qWarning() << "slot_setRemoteRawDataFailed";
}

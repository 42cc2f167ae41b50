/*
 * Answers the page's request from the current user and class, read afresh at each call, and the
 * provider set on the adapter beforehand.
 */
#include "view/qrcodeupload/QRCodeWebadapter.h"

#include "ClientContext.h"
#include "logtext/LoggedMessage.h"
#include "model/ClassEntry.h"
#include "model/User.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

QRCodeWebadapter::QRCodeWebadapter(WebKitView *view, const QString &name)
    : WebAdapter(view, name)
{
}

// Returns an empty string unless both a user and a class are present, so the page never gets a
// half-filled object.
QString QRCodeWebadapter::requestCodeInfo()
{
    ClientContext *context = ClientContext::instance();
    User *user = context ? context->getCurrentUser() : nullptr;
    ClassEntry *entry = context ? context->getCurrentClass() : nullptr;
    if (!user || !entry)
        return QString();
    QJsonObject info {{QStringLiteral("instid"), entry->getInstitutionId()},
                      {QStringLiteral("userid"), user->getId()},
                      {QStringLiteral("usertype"), user->getType()},
                      {QStringLiteral("username"), user->getName()},
                      {QStringLiteral("lessontype"), entry->getClassType()},
                      {QStringLiteral("lessonid"), entry->getClassUniqueId()},
                      {QStringLiteral("provider"), m_provider}};
    qDebug().noquote() << "QRCodeWebadapter::requestCodeInfo:"
                       << loggedMessage(QString::fromUtf8(QJsonDocument(info).toJson(QJsonDocument::Compact)));
    // Added after the log line on purpose: the token reaches the page but not the log.
    info.insert(QStringLiteral("token"), user->getToken());
    // Base64 is plain ASCII, so Latin-1 loses nothing; names inside it remain UTF-8.
    return QString::fromLatin1(QJsonDocument(info).toJson(QJsonDocument::Compact).toBase64());
}

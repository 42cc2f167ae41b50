/*
 * Ties one document's page to the online document commands of the class: the constructor sets the
 * bridge up in the view and subscribes to the session if there is one, and the slot passes on just
 * the messages that carry this document's id.
 */
#include "docmanager/CefWebPPTAdapter.h"

#include "adapter/imsession/DefaultImSession.h"
#include "modules/cef-web-adapter/CefKVRDocJSSDK.h"
#include "modules/cef-web-view/CefWebView.h"

#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>

CefWebPPTAdapter::CefWebPPTAdapter(const QString &docId, CefWebView *view, QObject *parent)
    : QObject(parent), m_docId(docId), m_view(view), m_bridge(new CefKVRDocJSSDK(view, this))
{
    view->setup(m_bridge);
    if (DefaultImSession *session = DefaultImSession::instance())
        connect(session, &ImSession::signal_onRecivedOnlineDocCmd, this, &CefWebPPTAdapter::onOnlineDocCommand);
}

void CefWebPPTAdapter::onOnlineDocCommand(const QString &command)
{
    const QJsonObject object = QJsonDocument::fromJson(command.toUtf8()).object();
    if (object.value(QStringLiteral("cmd")).toString() != QLatin1String("docSendMessage")
        || object.value(QStringLiteral("docID")).toString() != m_docId)
        return;
    const QJsonObject content = object.value(QStringLiteral("content")).toObject();
    const QJsonValue body = content.value(QStringLiteral("body"));
    // QJsonDocument takes only an array or object at the top, so the body is wrapped in an array
    // and the outer brackets are cut off: the number 5 becomes [5], then 5.
    const QByteArray bodyText = QJsonDocument(QJsonArray {body}).toJson(QJsonDocument::Compact);
    m_bridge->onDocSendMessage(content.value(QStringLiteral("msg")).toString(),
                               QString::fromUtf8(bodyText.mid(1, bodyText.size() - 2)));
}

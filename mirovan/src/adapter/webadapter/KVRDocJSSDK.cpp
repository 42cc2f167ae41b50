#include "adapter/webadapter/KVRDocJSSDK.h"

#include "adapter/docadapter/SlideAdapter.h"
#include "adapter/imsession/DefaultImSession.h"
#include "adapter/imsession/JsonObjectWriter.h"
#include "adapter/webadapter/DocPageContext.h"
#include "logtext/LoggedMessage.h"
#include "utils/json/Json.h"

#include <QDebug>

KVRDocJSSDK::KVRDocJSSDK(DocPageContext *context, WebKitView *view, SlideAdapter *adapter)
    : m_context(dynamic_cast<QObject *>(context)), m_pageContext(context), m_adapter(adapter)
{
    setWebView(view);
}

QObject *KVRDocJSSDK::context() const
{
    return m_context;
}

QString KVRDocJSSDK::jsonValueText(const QString &text)
{
    QJsonValue value(text);
    Json::parseValue(text.toUtf8(), &value);
    return Json::compactText(value);
}

QString KVRDocJSSDK::docSendMessageCommand(const QString &docId, const QString &msg, const QString &body)
{
    JsonObjectWriter content;
    content.add(QStringLiteral("msg"), msg).addRaw(QStringLiteral("body"), jsonValueText(body));
    return JsonObjectWriter()
        .add(QStringLiteral("cmd"), QStringLiteral("docSendMessage"))
        .add(QStringLiteral("docID"), docId)
        .addRaw(QStringLiteral("content"), content.toString())
        .toString();
}

QString KVRDocJSSDK::getDocId()
{
    return m_adapter ? m_adapter->docId() : QString();
}

void KVRDocJSSDK::dealPrivateSendMessage(const QString &msg, const QString &body)
{
    qDebug().noquote() << "KVRDocJSSDK::dealPrivateSendMessage:" << loggedMessage(msg);
    if (m_context)
        m_pageContext->onDocPrivateMessage(msg, body);
}

void KVRDocJSSDK::sendMessage(QString msg, QString body)
{
    sendMessageWithTarget(msg, body, QString());
}

void KVRDocJSSDK::sendMessageWithTarget(QString msg, QString body, QString targetId)
{
    dealPrivateSendMessage(msg, body);
    if (DefaultImSession *session = DefaultImSession::instance())
        session->sendOnlineDocCmd(docSendMessageCommand(getDocId(), msg, body), targetId, false);
}

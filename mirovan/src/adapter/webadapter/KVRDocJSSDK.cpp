#include "adapter/webadapter/KVRDocJSSDK.h"

#include "adapter/docadapter/SlideAdapter.h"
#include "adapter/imsession/DefaultImSession.h"
#include "adapter/imsession/JsonObjectWriter.h"
#include "adapter/webadapter/DocPageContext.h"
#include "logtext/LoggedMessage.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>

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
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArrayLiteral("[") + text.toUtf8() + "]", &error);
    QJsonValue value = QJsonValue(text);
    if (error.error == QJsonParseError::NoError && doc.array().size() == 1)
        value = doc.array().first();
    const QByteArray array = QJsonDocument(QJsonArray {value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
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

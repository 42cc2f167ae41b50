#pragma once
// The native object of a QtWebKit interactive courseware page ("KVRDocJSSDK"): every message
// the page sends goes to the class's plug-in context and, as a "docSendMessage" online-document
// command, to the class. The class kinds derive their own objects from it (the plug-in
// context's createDocJSSDK); the courseware adapter that asked keeps it. Main thread only.
#include "adapter/webadapter/JSInjectObject.h"

#include <QPointer>

class DocPageContext;
class SlideAdapter;

class KVRDocJSSDK : public JSInjectObject
{
    Q_OBJECT
public:
    // context: the class's plug-in context, a QObject (its messages go nowhere once it is gone).
    KVRDocJSSDK(DocPageContext *context, WebKitView *view, SlideAdapter *adapter);

    QString jsObjectName() const override { return QStringLiteral("KVRDocJSSDK"); }
    // The plug-in context as an object, for the class kinds to find their own; null once gone.
    QObject *context() const;

    // The online-document command that carries a page's message to the class; a body that is
    // JSON goes in as its value, any other text as a string.
    static QString docSendMessageCommand(const QString &docId, const QString &msg, const QString &body);
    // A page's value as JSON text: parsed and written again when it is JSON, so it can add no
    // members around itself; any other text becomes a JSON string.
    static QString jsonValueText(const QString &text);

public slots:
    void sendMessage(QString msg, QString body);
    void sendMessageWithTarget(QString msg, QString body, QString targetId);
    QString getDocId();

protected:
    void dealPrivateSendMessage(const QString &msg, const QString &body);

private:
    // Guards m_pageContext: the same context as an object.
    QPointer<QObject> m_context;
    DocPageContext *m_pageContext = nullptr;
    QPointer<SlideAdapter> m_adapter;
};

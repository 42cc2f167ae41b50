#pragma once
// The H5 courseware of one document in a browser view: its page bridge, and the courseware
// messages of the class that are meant for this document.
#include <QObject>
#include <QString>

class CefKVRDocJSSDK;
class CefWebView;

class CefWebPPTAdapter : public QObject
{
    Q_OBJECT
public:
    // Sets the view up with the document's courseware bridge.
    CefWebPPTAdapter(const QString &docId, CefWebView *view, QObject *parent = nullptr);

    QString getDocId() const { return m_docId; }
    CefKVRDocJSSDK *bridge() const { return m_bridge; }
    CefWebView *view() const { return m_view; }

public slots:
    // An "onlineDoc" command of the class; a "docSendMessage" for this document goes to the page.
    void onOnlineDocCommand(const QString &command);

private:
    QString m_docId;
    CefWebView *m_view;
    CefKVRDocJSSDK *m_bridge; // shared with the view
};

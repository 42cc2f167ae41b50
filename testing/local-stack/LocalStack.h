#pragma once
// The servers a class talks to, on 127.0.0.1 with ports picked at run time: the business server
// with demo users and classes starting now, the signalling server, the whiteboard server and the
// media relay, and the class chat page. The business server also serves the start page that signs a client in as the
// user of its address and lists that user's classes. The document host serves the teacher's
// cloud box page, which lists its picture sets and H5 package, and those documents.
#include "BusinessServer.h"
#include "ChatPageServer.h"
#include "pages/DocumentHost.h"
#include "MediaRelay.h"
#include "SignallingServer.h"
#include "WhiteboardServer.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>

namespace qortest {

class LocalStack
{
public:
    LocalStack();
    ~LocalStack();
    LocalStack(const LocalStack &) = delete;
    LocalStack &operator=(const LocalStack &) = delete;

    // The demo users and classes (a data file of the business server's form; classes carry
    // "duration_minutes" and start when the stack starts).
    static QString demoDataFile();

    // Starts every server; false with error() set, nothing left running.
    bool start(const QString &dataFile = demoDataFile());
    QString error() const { return m_error; }

    // The client's settings: `base` with the addresses of the stack.
    QJsonObject clientSettings(const QJsonObject &base = QJsonObject()) const;
    // "host:port" of the media relay, as the media engine reads it from QOR_MEDIA_RELAY.
    QString mediaRelayAddress() const;
    QString businessUrl(const QString &path = QString()) const { return m_business->url(path); }
    QString startPageUrl() const { return businessUrl(QStringLiteral("/start/")); }
    QString signallingUrl() const { return m_signalling.address(); }
    quint16 whiteboardPort() const { return m_whiteboard.port(); }

    BusinessServer &business() { return *m_business; }
    SignallingServer &signalling() { return m_signalling; }
    WhiteboardServer &whiteboard() { return m_whiteboard; }
    DocumentHost &documents() { return m_documents; }
    // The cloud box page of the teacher's course files.
    QString cloudboxUrl() const { return m_documents.pages().url(QStringLiteral("/cloudbox/index.html")); }
    // Lists one more document in the cloud box, after the document host's: an address or a path
    // on this machine the client opens as it stands.
    void addCloudboxDocument(const QString &name, const QString &address);
    // The business data as served (classes with their times).
    QJsonObject data() const { return m_data; }
    // A user of the data by id; empty when none.
    QJsonObject user(const QString &id) const;
    // The id of the first user of that type ("teacher", "student", "assistant"); empty when none.
    QString firstUserOfType(const QString &type) const;
    // The values of an environment file the program wrote ("KEY='value'" lines).
    static QHash<QString, QString> readEnvironmentFile(const QString &path);
    // The launch address that starts a client signed in as the user, as a web launcher writes it
    // (the user's JSON as it stands with his current token, only its blanks encoded).
    QString launchUrl(const QString &userId) const;

private:
    void serveCloudbox();
    BusinessServer::Response startPage(const BusinessServer::Request &request) const;
    BusinessServer::Response userClasses(const BusinessServer::Request &request) const;
    // The signalling server's login check: the user's role by room, or 401 for a wrong token.
    BusinessServer::Response signallingMember(const BusinessServer::Request &request) const;

    QTemporaryDir m_folder;
    SignallingServer m_signalling;
    WhiteboardServer m_whiteboard;
    MediaRelay m_relay;
    ChatPageServer m_chatPage;
    DocumentHost m_documents;
    QJsonArray m_moreDocuments;
    std::unique_ptr<BusinessServer> m_business;
    QJsonObject m_data;
    QString m_error;
};

} // namespace qortest

#pragma once
// The servers of a legacy class, beside the local stack on 127.0.0.1 with ports picked at run
// time: the legacy web API with demo users ("teacher", "student", "assistant", any password)
// and their courses (a classic room and a publish-mode room open now, and a room of the main
// client: the main demo's small class), the classroom gate and registration server, the file server and the launcher's push
// server. It writes the launcher's "Corvina.ini" and the legacy client's
// "Tessaly.ini" with those addresses into the programs' folder.
#include "CorvinaPushServer.h"
#include "LegacyClassroomServer.h"
#include "LegacyFileServer.h"
#include "LegacyWebServer.h"

#include <QJsonObject>
#include <QProcessEnvironment>
#include <QString>

namespace qortest {

class LegacyStack
{
public:
    LegacyStack();
    ~LegacyStack();
    LegacyStack(const LegacyStack &) = delete;
    LegacyStack &operator=(const LegacyStack &) = delete;

    // Starts every server; false with error() set.
    bool start();
    QString error() const { return m_error; }
    // Writes "Corvina.ini" and "Tessaly.ini" into that folder; false when one cannot be written.
    bool writeSettings(const QString &programFolder) const;
    // What the programs need in their environment: the web client's transport (the service's
    // host names on this machine, its authority trusted).
    QProcessEnvironment environment() const;
    // The same for this process.
    win32::WinHttpTransport transport() const { return m_web.transport(); }
    // A push notice to the launcher last logged in: its course list changed.
    void pushListChanged();

    // The classroom peer, whose record tells what each client sent.
    LegacyClassroomServer &classroom() { return m_classroom; }
    int gatePort() const { return m_classroom.gatePort(); }
    int pushPort() const { return m_push.port(); }
    quint16 fileServerPort() const { return m_files.port(); }
    quint16 webPort() const;

    // The demo user of that account name ("teacher", "student", "assistant"); empty when none.
    // They are the main demo's users of the same roles.
    static QJsonObject demoUser(const QString &account);
    // The token the launcher hands the main client for the main client's room (the course's
    // salted id): the one sign-in the main business server must take from the teacher there.
    static QString mainClientToken();

private:
    void routeWebApi();

    LegacyWebServer m_web;
    LegacyClassroomServer m_classroom;
    LegacyFileServer m_files;
    CorvinaPushServer m_push;
    QString m_error;
};

} // namespace qortest

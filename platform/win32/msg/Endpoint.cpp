/*
 * Takes requests from other processes on a local socket and answers those that are sends, with all
 * socket work on one dedicated thread. Bytes are gathered per connection, cut into frames and
 * handed to queueDelivery; the outcome may come back on another thread, so postReply queues the
 * write to the endpoint thread. Connections are known between threads by number rather than by
 * pointer, so a reply to one that has closed finds nothing and is dropped. The mutex in
 * EndpointState guards the server pointer, which stopEndpoint clears before it ends the thread.
 */
#include "win32/msg/Endpoint.h"

#include "win32/RuntimeDir.h"
#include "win32/msg/Dispatch.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <utility>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win32::msgdetail {

namespace {

// Lives on the endpoint thread.
class EndpointServer : public QObject
{
public:
    // The server's members go before its connections do: a connection closed by the teardown
    // must not reach them any more.
    ~EndpointServer() override
    {
        for (QLocalSocket *socket : m_server.findChildren<QLocalSocket *>())
            socket->disconnect(this);
    }

    // From any thread: queues the reply to a send for the connection it came on.
    static void postReply(quint64 linkId, const Reply &reply);

    bool listen(const QString &path)
    {
        QLocalServer::removeServer(path); // a socket left by an ended process with our pid
        // Limits connections to the same user; it has to be set before listen to take effect.
        m_server.setSocketOptions(QLocalServer::UserAccessOption);
        connect(&m_server, &QLocalServer::newConnection, this, &EndpointServer::accept);
        if (!m_server.listen(path)) {
            qWarning() << "EndpointServer::listen: cannot listen on" << path << m_server.errorString();
            return false;
        }
        return true;
    }

    void reply(quint64 linkId, const Reply &reply)
    {
        if (QLocalSocket *socket = m_links.value(linkId))
            socket->write(encodeFrame(reply));
    }

private:
    static qint64 peerPid(QLocalSocket *socket)
    {
        ucred cred{};
        socklen_t len = sizeof(cred);
        if (::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 ||
            cred.pid <= 0) {
            qWarning() << "EndpointServer::peerPid: no peer credentials on the connection";
            return -1;
        }
        return cred.pid;
    }

    void accept()
    {
        while (QLocalSocket *socket = m_server.nextPendingConnection()) {
            const quint64 id = m_nextLinkId++;
            m_links.insert(id, socket);
            m_peers.insert(id, peerPid(socket));
            connect(socket, &QLocalSocket::readyRead, this, [this, id, socket] { read(id, socket); });
            connect(socket, &QLocalSocket::disconnected, this, [this, id, socket] {
                // False after a malformed request, whose link read() has already removed, so
                // nothing more is parsed from that connection.
                if (m_links.contains(id))
                    read(id, socket); // what came just before the close
                m_links.remove(id);
                m_buffers.remove(id);
                m_peers.remove(id);
                socket->deleteLater();
            });
        }
    }

    void read(quint64 id, QLocalSocket *socket)
    {
        QByteArray &buffer = m_buffers[id];
        buffer.append(socket->readAll());
        // One read can bring several frames or part of one; an incomplete rest stays in the buffer
        // for the next call.
        for (;;) {
            Request request;
            const Take t = takeFrame(buffer, &request);
            if (t == Take::Incomplete)
                return;
            if (t == Take::Malformed) {
                qWarning() << "EndpointServer::read: malformed request, connection closed";
                buffer.clear();
                // Removed before abort(), which can emit disconnected at once and so run the
                // handler from accept() inside this call. That handler erases the entry `buffer`
                // refers to, so nothing may touch it afterwards.
                m_links.remove(id);
                socket->abort();
                return;
            }
            handle(id, request);
        }
    }

    void handle(quint64 linkId, const Request &r)
    {
        Delivery d;
        d.hwnd = r.hwnd;
        d.message = r.message;
        d.wParam = WPARAM(r.wParam);
        d.lParam = LPARAM(r.lParam);
        d.copyData = r.copyData;
        d.dwData = ULONG_PTR(r.dwData);
        d.bytes = r.bytes;
        // The kernel's word for who is on the other end; -1 when it cannot say, which no
        // receiver mistakes for a program it knows.
        d.senderPid = m_peers.value(linkId, -1);
        if (r.kind == Request::Post) {
            queueDelivery(d, nullptr);
            return;
        }
        const quint32 requestId = r.id;
        const DWORD status = queueDelivery(d, [linkId, requestId](DWORD s, LRESULT result) {
            postReply(linkId, Reply{requestId, s, qint64(result)});
        });
        // A refused delivery does not call its completion, so the one reply is written here,
        // directly, as this is already the endpoint thread.
        if (status != ERROR_SUCCESS)
            reply(linkId, Reply{requestId, status, 0});
    }

    // Given a parent so that moveToThread takes it along with this object.
    QLocalServer m_server{this};
    QHash<quint64, QLocalSocket *> m_links; // open connections (children of m_server), deleted on disconnect
    QHash<quint64, QByteArray> m_buffers;
    QHash<quint64, qint64> m_peers; // the connecting process of each link
    quint64 m_nextLinkId = 1;
};

struct EndpointState
{
    QMutex mutex;
    bool started = false;
    QThread *thread = nullptr;
    EndpointServer *server = nullptr;
    QString path;
};

EndpointState &state()
{
    static EndpointState s;
    return s;
}

void EndpointServer::postReply(quint64 linkId, const Reply &reply)
{
    EndpointState &s = state();
    // Held while posting, so stopEndpoint cannot take the server away between the test and the
    // call.
    QMutexLocker lock(&s.mutex);
    if (s.server)
        QMetaObject::invokeMethod(s.server, [server = s.server, linkId, reply] { server->reply(linkId, reply); },
                                  Qt::QueuedConnection);
}

// Runs when the application object goes: the thread must not outlive it.
void stopEndpoint()
{
    EndpointState &s = state();
    QThread *thread = nullptr;
    EndpointServer *server = nullptr;
    {
        // The pointers are taken out under the lock, but the thread is stopped without it: a
        // completion that calls postReply meanwhile finds no server and returns instead of
        // waiting.
        QMutexLocker lock(&s.mutex);
        std::swap(thread, s.thread);
        std::swap(server, s.server);
    }
    if (!thread)
        return;
    // Qt carries out deferred deletes as a thread finishes, so the server and its sockets are
    // destroyed on the thread they live on.
    QObject::connect(thread, &QThread::finished, server, &QObject::deleteLater);
    thread->quit();
    thread->wait();
    delete thread;
}

} // namespace

QString Endpoint::socketPath()
{
    EndpointState &s = state();
    QMutexLocker lock(&s.mutex);
    if (s.started)
        return s.path;
    // Set before anything can fail, so a failed start is not tried again and later calls return
    // the empty path.
    s.started = true;
    const QString dir = runtimeDir();
    if (dir.isEmpty())
        return QString();
    const QString msgDir = dir + QStringLiteral("/msg");
    ::mkdir(QFile::encodeName(msgDir).constData(), 0700);
    const QString path = msgDir + QStringLiteral("/%1.sock").arg(::getpid());

    s.thread = new QThread;
    s.thread->setObjectName(QStringLiteral("win32-messages"));
    s.server = new EndpointServer;
    s.server->moveToThread(s.thread);
    s.thread->start();
    bool listening = false;
    // Blocks until the server has tried to listen, because the lambda writes to a local of this
    // call. The mutex is held meanwhile, so listen() must not take it.
    QMetaObject::invokeMethod(s.server, [&] { listening = s.server->listen(path); }, Qt::BlockingQueuedConnection);
    if (listening)
        s.path = path;
    qAddPostRoutine(stopEndpoint);
    return s.path;
}

} // namespace win32::msgdetail

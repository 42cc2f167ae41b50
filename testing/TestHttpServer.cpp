/*
 * Answers HTTP and HTTPS requests from a background thread and records what was asked. Listener
 * accepts sockets on that thread and gives each to a Connection, which gathers one request, looks
 * up its handler by path and sends the Response whole, in timed pieces, cut short or not at all.
 * The test's thread and the server's thread meet in State, whose mutex guards the routes, the
 * requests and the protocol lists. TestHttpServer starts the thread, runs the listener's work
 * there through blocking calls, and ends connections, thread and listener in that order when it is
 * destroyed.
 */
#include "TestHttpServer.h"

#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>
#include <QTimer>

namespace qortest {

namespace {

// Bodies without pacing are queued in pieces of this size until kWriteAhead bytes wait in the
// socket, so a generated body of gigabytes needs little memory.
constexpr int kPieceBytes = 64 * 1024;
constexpr qint64 kWriteAhead = 256 * 1024;

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

// One accepted connection: reads one request, sends its response, closes.
class Connection : public QObject
{
public:
    Connection(QTcpSocket *socket, std::shared_ptr<TestHttpServer::State> state, QObject *parent)
        : QObject(parent), socket_(socket), state_(std::move(state))
    {
        // The socket becomes a child, so deleting the Connection deletes it too.
        socket_->setParent(this);
        connect(socket_, &QTcpSocket::readyRead, this, [this] { onReadyRead(); });
        connect(socket_, &QTcpSocket::bytesWritten, this, [this] { sendMore(); });
        // Deletion is deferred because the signal comes from the socket that this object owns and
        // would destroy.
        connect(socket_, &QTcpSocket::disconnected, this, [this] { deleteLater(); });
    }

private:
    void onReadyRead()
    {
        // One request per connection: whatever arrives after it is left unread.
        if (responding_)
            return;
        buffer_ += socket_->readAll();
        // The blank line that ends the head may come in a later packet, so the bytes stay in
        // buffer_ and the search is repeated on the next readyRead.
        const int end = buffer_.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        TestHttpServer::Request request;
        // Splitting at the line feed leaves a carriage return on the lines, which the trimmed()
        // calls below remove.
        const QList<QByteArray> lines = buffer_.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        // A proxy's absolute-form target: the path is what follows the authority.
        if (request.target.startsWith("http://") || request.target.startsWith("https://")) {
            const int slash = request.target.indexOf('/', request.target.indexOf("://") + 3);
            request.target = slash < 0 ? QByteArray("/") : request.target.mid(slash);
        }
        request.path = request.target.left(request.target.indexOf('?') < 0 ? request.target.size()
                                                                             : request.target.indexOf('?'));
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines.at(i).indexOf(':');
            if (colon > 0)
                request.headers.append({lines.at(i).left(colon).trimmed(), lines.at(i).mid(colon + 1).trimmed()});
        }
        // The body is kept once all of it has arrived.
        const qint64 length = request.header("Content-Length").toLongLong();
        // With the head's end at 40 and a length of 10, 54 bytes must be there; until then the
        // head is parsed afresh on each arrival. A missing Content-Length reads as 0, so such a
        // request is complete at once with an empty body.
        if (buffer_.size() - (end + 4) < length)
            return;
        request.body = buffer_.mid(end + 4, int(length));
        // Set before the handler runs: from here onReadyRead() ignores input and sendMore() is
        // allowed to work.
        responding_ = true;
        TestHttpServer::Handler handler;
        {
            // The lock covers the look-up alone. The handler is a copy and runs after the unlock,
            // so it may itself call route() or requests(), which take the same mutex, and it stays
            // valid if the test replaces the route meanwhile.
            std::lock_guard<std::mutex> lock(state_->mutex);
            state_->requests.append(request);
            handler = state_->routes.value(request.path);
            if (!handler)
                handler = state_->routes.value("*");
        }
        respond(handler ? handler(request) : TestHttpServer::Response::notFound());
    }

    void respond(const TestHttpServer::Response &response)
    {
        // Kept as a member because sending goes on from timers and socket signals after this call
        // has returned.
        response_ = response;
        if (response.hang)
            return;
        total_ = response.generatedBytes >= 0 ? response.generatedBytes : response.body.size();
        if (response.raw) {
            if (response.chunkBytes > 0)
                scheduleChunk();
            else
                sendMore();
            return;
        }
        QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status)
                          + "\r\n";
        for (const TestHttpServer::Header &header : response.headers)
            head += header.first + ": " + header.second + "\r\n";
        // total_ still holds the full size here and is lowered to the cut only after the head is
        // written. A body of 1000 bytes with cutAfterBytes 300 announces 1000 and sends 300.
        if (!response.closeDelimited)
            head += "Content-Length: " + QByteArray::number(total_) + "\r\n";
        head += "Connection: close\r\n\r\n";
        socket_->write(head);
        if (response.cutAfterBytes >= 0)
            total_ = qMin(total_, response.cutAfterBytes);
        if (response.chunkBytes > 0)
            scheduleChunk();
        else
            sendMore();
    }

    QByteArray bodyPart(qint64 offset, qint64 length) const
    {
        // Same precedence as in respond(): a generated size of 0 or more wins over the stored
        // body.
        if (response_.generatedBytes >= 0)
            return TestHttpServer::patternBytes(offset, length);
        return response_.body.mid(int(offset), int(length));
    }

    // Streams the body without a slow-down, a window ahead of what the peer has taken.
    void sendMore()
    {
        // bytesWritten also fires for the head, for paced pieces and while the last bytes drain.
        // These checks keep it from pushing out a paced body early or finishing twice.
        if (!responding_ || response_.chunkBytes > 0 || finished_)
            return;
        // bytesToWrite() includes the head: with 100 bytes of head and nothing yet sent, four
        // pieces bring the queue to 262244 bytes, over the limit of 262144, and the loop waits for
        // bytesWritten to call it again.
        while (sent_ < total_ && socket_->bytesToWrite() < kWriteAhead) {
            const qint64 length = qMin<qint64>(kPieceBytes, total_ - sent_);
            socket_->write(bodyPart(sent_, length));
            sent_ += length;
        }
        // An empty body gets here on the first call and finishes straight away.
        if (sent_ >= total_)
            finish();
    }

    void scheduleChunk()
    {
        if (sent_ >= total_) {
            finish();
            return;
        }
        // The delay also precedes the first piece. Ten bytes in pieces of 4 go out as 4, 4 and 2,
        // one delay before each. With this object as the context, a pending timer does nothing
        // once the Connection is deleted.
        QTimer::singleShot(response_.chunkDelayMs, this, [this] {
            if (socket_->state() != QAbstractSocket::ConnectedState)
                return;
            const qint64 length = qMin<qint64>(response_.chunkBytes, total_ - sent_);
            socket_->write(bodyPart(sent_, length));
            sent_ += length;
            scheduleChunk();
        });
    }

    void finish()
    {
        finished_ = true;
        // A stalled reply leaves the socket open with bytes still owed. finished_ is already set,
        // so sendMore() stays quiet.
        if (response_.stallAtCut && response_.cutAfterBytes >= 0)
            return;
        socket_->disconnectFromHost(); // after what is queued has gone out
    }

    QTcpSocket *socket_;
    std::shared_ptr<TestHttpServer::State> state_;
    QByteArray buffer_;
    bool responding_ = false;
    bool finished_ = false;
    TestHttpServer::Response response_;
    qint64 total_ = 0;
    qint64 sent_ = 0;
};

} // namespace

// Lives on the server's thread, where it creates the sockets and their Connections as its own
// children; shutdown() finds them through that parentage.
class TestHttpServer::Listener : public QTcpServer
{
public:
    explicit Listener(std::shared_ptr<State> state) : state_(std::move(state)) {}

    // Ends every connection; runs on the server's thread.
    void shutdown()
    {
        close();
        // Connection has no meta-object of its own, so findChildren cannot tell it apart.
        const QObjectList all = children();
        // The list is a copy, so deletions do not disturb the loop. Children of other kinds cast
        // to null, and deleting null does nothing.
        for (QObject *child : all)
            delete dynamic_cast<Connection *>(child);
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        if (!state_->tls) {
            auto *socket = new QTcpSocket;
            socket->setSocketDescriptor(descriptor);
            new Connection(socket, state_, this);
            return;
        }
        auto *socket = new QSslSocket;
        socket->setSocketDescriptor(descriptor);
        QList<QByteArray> offered;
        {
            std::lock_guard<std::mutex> lock(state_->mutex);
            offered = state_->offeredProtocols;
        }
        if (!offered.isEmpty()) {
            QSslConfiguration configuration = socket->sslConfiguration();
            configuration.setAllowedNextProtocols(offered);
            socket->setSslConfiguration(configuration);
        }
        // The agreed protocol is known only once the handshake is done. The lambda holds its own
        // reference to the state and needs nothing from the Listener.
        connect(socket, &QSslSocket::encrypted, socket, [socket, state = state_] {
            std::lock_guard<std::mutex> lock(state->mutex);
            state->negotiatedProtocols.append(socket->sslConfiguration().nextNegotiatedProtocol());
        });
        socket->setLocalCertificate(state_->certificate);
        socket->setPrivateKey(state_->key);
        socket->setPeerVerifyMode(QSslSocket::VerifyNone);
        // Created before the handshake starts, so its signal handlers are in place when the first
        // decrypted bytes arrive.
        new Connection(socket, state_, this);
        socket->startServerEncryption();
    }

private:
    std::shared_ptr<State> state_;
};

QByteArray TestHttpServer::Request::header(const QByteArray &name) const
{
    // With repeated headers the first one wins.
    for (const Header &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return QByteArray();
}

TestHttpServer::Response TestHttpServer::Response::ok(const QByteArray &body, const QByteArray &contentType)
{
    Response r;
    r.body = body;
    r.headers.append({"Content-Type", contentType});
    return r;
}

TestHttpServer::Response TestHttpServer::Response::redirect(const QByteArray &location, int status)
{
    Response r;
    r.status = status;
    r.headers.append({"Location", location});
    r.body = "redirected to " + location;
    return r;
}

TestHttpServer::Response TestHttpServer::Response::rawBytes(const QByteArray &reply, int pieceBytes, int pieceDelayMs)
{
    Response r;
    r.raw = true;
    r.body = reply;
    r.chunkBytes = pieceBytes;
    r.chunkDelayMs = pieceDelayMs;
    return r;
}

TestHttpServer::Response TestHttpServer::Response::notFound()
{
    Response r;
    r.status = 404;
    r.body = "not found";
    return r;
}

TestHttpServer::Response TestHttpServer::Response::slow(const QByteArray &body, int chunkBytes, int chunkDelayMs)
{
    Response r = ok(body);
    // At least 1, because respond() takes 0 as "no pacing" and would send the body at full speed.
    r.chunkBytes = qMax(1, chunkBytes);
    r.chunkDelayMs = chunkDelayMs;
    return r;
}

TestHttpServer::Response TestHttpServer::Response::large(qint64 bytes)
{
    // The stored body stays empty; bodyPart() makes the bytes from their offsets as they are sent.
    Response r = ok(QByteArray());
    r.generatedBytes = bytes;
    return r;
}

TestHttpServer::Response TestHttpServer::Response::cut(const QByteArray &body, qint64 afterBytes)
{
    // A cut at or past the body's end changes nothing, since respond() takes the smaller of the
    // two sizes.
    Response r = ok(body);
    r.cutAfterBytes = afterBytes;
    return r;
}

TestHttpServer::Response TestHttpServer::Response::stalled(const QByteArray &body, qint64 afterBytes)
{
    Response r = cut(body, afterBytes);
    r.stallAtCut = true;
    return r;
}

TestHttpServer::Response TestHttpServer::Response::hanging()
{
    Response r;
    r.hang = true;
    return r;
}

TestHttpServer::TestHttpServer() : state_(std::make_shared<State>())
{
}

TestHttpServer::~TestHttpServer()
{
    if (!thread_)
        return;
    // Sockets and timers belong to the server's thread and must be deleted there, while its event
    // loop still runs. The call blocks until that is done, so destroying the server from one of
    // its own handlers would deadlock.
    QMetaObject::invokeMethod(listener_, [this] { listener_->shutdown(); }, Qt::BlockingQueuedConnection);
    thread_->quit();
    thread_->wait();
    // Deleted only after wait(), when no event can reach the listener any more.
    delete listener_;
}

bool TestHttpServer::start()
{
    return listen();
}

bool TestHttpServer::start(const QSslCertificate &certificate, const QSslKey &key)
{
    if (!QSslSocket::supportsSsl() || certificate.isNull() || key.isNull())
        return false;
    // Written before listen() starts the thread, which reads these three fields without the mutex.
    state_->tls = true;
    state_->certificate = certificate;
    state_->key = key;
    return listen();
}

bool TestHttpServer::listen()
{
    // A server starts once: after a first attempt, even a failed one, this returns false.
    if (thread_)
        return false;
    thread_ = std::make_unique<QThread>();
    listener_ = new Listener(state_);
    listener_->moveToThread(thread_.get());
    thread_->start();
    bool listening = false;
    // Listening has to begin on the thread that will handle the socket's events. The blocking call
    // returns the result, so the port picked by the system can be read right after it.
    QMetaObject::invokeMethod(
        listener_, [this] { return listener_->listen(QHostAddress::LocalHost, 0); }, Qt::BlockingQueuedConnection,
        &listening);
    port_ = listening ? listener_->serverPort() : 0;
    return listening;
}

QString TestHttpServer::url(const QString &pathAndQuery) const
{
    return QStringLiteral("%1://127.0.0.1:%2%3")
        .arg(state_->tls ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(port_)
        .arg(pathAndQuery);
}

void TestHttpServer::route(const QString &path, Handler handler)
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    // A later route for the same path replaces the earlier one.
    state_->routes.insert(path.toUtf8(), std::move(handler));
}

void TestHttpServer::route(const QString &path, const Response &response)
{
    route(path, [response](const Request &) { return response; });
}

void TestHttpServer::offerProtocols(const QList<QByteArray> &protocols)
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->offeredProtocols = protocols;
}

QList<QByteArray> TestHttpServer::negotiatedProtocols() const
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->negotiatedProtocols;
}

QList<TestHttpServer::Request> TestHttpServer::requests() const
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->requests;
}

int TestHttpServer::requestCount(const QString &path) const
{
    const QByteArray key = path.toUtf8();
    int count = 0;
    // Works on a snapshot from requests(). The query does not count: "/a?x=1" and "/a?x=2" make 2
    // for "/a".
    for (const Request &request : requests())
        count += request.path == key ? 1 : 0;
    return count;
}

QByteArray TestHttpServer::patternBytes(qint64 offset, qint64 length)
{
    QByteArray bytes(int(length), Qt::Uninitialized);
    for (qint64 i = 0; i < length; ++i) {
        const quint64 n = quint64(offset + i);
        // The higher parts of the offset are mixed in so that the pattern does not simply repeat
        // every 256 bytes: offset 0 gives 0, offset 256 gives 7 and offset 65536 gives 1. A
        // misplaced block can thus show up in a comparison.
        bytes[int(i)] = char((n * 31 + (n >> 8) * 7 + (n >> 16)) & 0xff);
    }
    return bytes;
}

} // namespace qortest

#include "ChatPageServer.h"

#include <QFile>

namespace qortest {

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray hostName(const TestHttpServer::Request &request)
{
    const QByteArray host = request.header("Host");
    const int colon = host.lastIndexOf(':');
    return colon > 0 ? host.left(colon) : host;
}

} // namespace

ChatPageServer::ChatPageServer() : switches_(std::make_shared<Switches>()) {}

ChatPageServer::~ChatPageServer() = default;

bool ChatPageServer::start()
{
    const QString folder = QStringLiteral(QOR_CHAT_PAGE_DIR);
    struct Served
    {
        const char *path;
        QString file;
        const char *type;
        bool page;
    };
    const Served served[] = {
        {"/index.html", folder + "/index.html", "text/html; charset=utf-8", true},
        {"/chat.js", folder + "/chat.js", "application/javascript", false},
        {"/memberlist.html", folder + "/memberlist.html", "text/html; charset=utf-8", true},
        {"/userlist.html", folder + "/userlist.html", "text/html; charset=utf-8", true},
        {"/socket.io.js", QStringLiteral(QOR_SOCKET_IO_CLIENT), "application/javascript", false},
    };
    for (const Served &item : served) {
        const QByteArray body = fileBytes(item.file);
        if (body.isEmpty())
            return false;
        const QByteArray type = item.type;
        const bool page = item.page;
        std::shared_ptr<Switches> switches = switches_;
        http_.route(QString::fromLatin1(item.path), [body, type, page, switches](const TestHttpServer::Request &r) {
            std::lock_guard<std::mutex> lock(switches->mutex);
            if (!switches->badGatewayHost.isEmpty() && hostName(r) == switches->badGatewayHost) {
                TestHttpServer::Response bad = TestHttpServer::Response::ok("<html><body>Bad Gateway</body></html>",
                                                                           "text/html");
                bad.status = 502;
                return bad;
            }
            if (page && switches->hang) {
                TestHttpServer::Response slow = TestHttpServer::Response::ok(body, type);
                slow.chunkBytes = 1;
                slow.chunkDelayMs = 3600 * 1000;
                return slow;
            }
            return TestHttpServer::Response::ok(body, type);
        });
    }
    return http_.start();
}

QString ChatPageServer::url(const QString &host, const QString &fileAndQuery) const
{
    return QStringLiteral("http://%1:%2/%3").arg(host).arg(http_.port()).arg(fileAndQuery);
}

void ChatPageServer::setBadGatewayHost(const QString &host)
{
    std::lock_guard<std::mutex> lock(switches_->mutex);
    switches_->badGatewayHost = host.toUtf8();
}

void ChatPageServer::setHang(bool hang)
{
    std::lock_guard<std::mutex> lock(switches_->mutex);
    switches_->hang = hang;
}

int ChatPageServer::pageRequests(const QString &host) const
{
    int count = 0;
    for (const TestHttpServer::Request &request : http_.requests()) {
        if (request.path.endsWith(".html") && hostName(request) == host.toUtf8())
            ++count;
    }
    return count;
}

} // namespace qortest

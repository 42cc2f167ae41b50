#include "LegacyWebServer.h"

#include "CertifiedKey.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>

namespace qortest {

LegacyWebServer::LegacyWebServer(const QStringList &productionHosts, const QStringList &testHosts)
    : productionHosts_(productionHosts), testHosts_(testHosts)
{
}

LegacyWebServer::~LegacyWebServer() = default;

bool LegacyWebServer::start()
{
    if (!dir_.isValid())
        return false;
    const CertifiedKey authority = CertifiedKey::selfSigned(
        "legacy web test authority",
        {{"basicConstraints", "critical,CA:TRUE"}, {"keyUsage", "critical,keyCertSign,cRLSign"}});
    QStringList names;
    for (const QString &host : productionHosts_)
        names << "DNS:" + host;
    names << "IP:127.0.0.1";
    const CertifiedKey leaf = authority.issue("legacy web test peer", {{"subjectAltName", names.join(',').toStdString()},
                                                                       {"basicConstraints", "critical,CA:FALSE"},
                                                                       {"extendedKeyUsage", "serverAuth"}});
    if (leaf.isNull())
        return false;
    QFile ca(caFile());
    if (!ca.open(QIODevice::WriteOnly) || ca.write(QByteArray::fromStdString(authority.certificatePem())) <= 0)
        return false;
    ca.close();
    return secure_.start(QSslCertificate(QByteArray::fromStdString(leaf.certificatePem())),
                         QSslKey(QByteArray::fromStdString(leaf.privateKeyPem()), QSsl::Ec))
           && plain_.start();
}

void LegacyWebServer::route(const QString &path, const TestHttpServer::Handler &handler)
{
    secure_.route(path, handler);
    plain_.route(path, handler);
}

void LegacyWebServer::route(const QString &path, const TestHttpServer::Response &response)
{
    secure_.route(path, response);
    plain_.route(path, response);
}

QList<TestHttpServer::Request> LegacyWebServer::requestsTo(const QString &path) const
{
    const QByteArray key = path.toUtf8();
    QList<TestHttpServer::Request> found;
    for (const TestHttpServer *server : {&secure_, &plain_})
        for (const TestHttpServer::Request &request : server->requests())
            if (request.path == key)
                found.append(request);
    return found;
}

TestHttpServer::Response LegacyWebServer::json(const QByteArray &body)
{
    return TestHttpServer::Response::ok(body, "application/json;charset=UTF-8");
}

QString LegacyWebServer::caFile() const
{
    return dir_.filePath("authority.pem");
}

win32::WinHttpTransport LegacyWebServer::transport() const
{
    win32::WinHttpTransport transport;
    transport.httpPort = plain_.port();
    transport.httpsPort = secure_.port();
    for (const QString &host : productionHosts_ + testHosts_)
        transport.hosts[host.toLower().toStdString()] = "127.0.0.1";
    transport.caFile = caFile().toStdString();
    return transport;
}

void LegacyWebServer::addTransportTo(QProcessEnvironment &environment) const
{
    QStringList hosts;
    for (const QString &host : productionHosts_ + testHosts_)
        hosts << host + "=127.0.0.1";
    environment.insert("QOR_WINHTTP_HTTP_PORT", QString::number(plain_.port()));
    environment.insert("QOR_WINHTTP_HTTPS_PORT", QString::number(secure_.port()));
    environment.insert("QOR_WINHTTP_HOSTS", hosts.join(','));
    environment.insert("QOR_WINHTTP_CA_FILE", caFile());
}

} // namespace qortest

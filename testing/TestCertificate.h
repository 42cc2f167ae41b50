#pragma once
// A self-signed certificate for 127.0.0.1 and "localhost" with its private key, made with
// OpenSSL when a test runs, for HTTPS test servers.
#include <QSslCertificate>
#include <QSslKey>

namespace qortest {

struct TestCertificate
{
    QSslCertificate certificate;
    QSslKey key;

    bool isNull() const { return certificate.isNull() || key.isNull(); }
    // A new certificate, valid from an hour ago for a day; null when OpenSSL failed.
    static TestCertificate create();
};

} // namespace qortest

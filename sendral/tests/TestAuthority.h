#pragma once
// A certificate authority made when a test runs, and server certificates it signs, written as
// PEM files for the TLS variant of the signalling peer.
#include "CertifiedKey.h"

#include <memory>
#include <string>

namespace sendraltest {

class TestAuthority
{
public:
    // A new authority; null when OpenSSL failed.
    static std::unique_ptr<TestAuthority> create(const std::string &name);

    // The authority's own certificate, to be trusted through SSL_CERT_FILE.
    bool writeCertificate(const std::string &path) const;
    // A server certificate for the subject alternative names (as "IP:127.0.0.1,DNS:localhost")
    // and its private key.
    bool issue(const std::string &altNames, const std::string &certPath, const std::string &keyPath) const;

private:
    explicit TestAuthority(qortest::CertifiedKey authority);

    qortest::CertifiedKey authority_;
};

} // namespace sendraltest

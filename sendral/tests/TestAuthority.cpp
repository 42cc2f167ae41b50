#include "TestAuthority.h"

#include <fstream>

namespace sendraltest {

namespace {

// False when the text is empty (the PEM was not made) or the file cannot be written.
bool writeText(const std::string &path, const std::string &text)
{
    if (text.empty())
        return false;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    return bool(file);
}

} // namespace

TestAuthority::TestAuthority(qortest::CertifiedKey authority) : authority_(std::move(authority)) {}

std::unique_ptr<TestAuthority> TestAuthority::create(const std::string &name)
{
    qortest::CertifiedKey authority = qortest::CertifiedKey::selfSigned(
        name, {{"basicConstraints", "critical,CA:TRUE"},
               {"keyUsage", "critical,keyCertSign,cRLSign"},
               {"subjectKeyIdentifier", "hash"}});
    if (authority.isNull())
        return nullptr;
    return std::unique_ptr<TestAuthority>(new TestAuthority(std::move(authority)));
}

bool TestAuthority::writeCertificate(const std::string &path) const
{
    return writeText(path, authority_.certificatePem());
}

bool TestAuthority::issue(const std::string &altNames, const std::string &certPath, const std::string &keyPath) const
{
    const qortest::CertifiedKey server =
        authority_.issue("signalling test peer", {{"subjectAltName", altNames},
                                                  {"basicConstraints", "critical,CA:FALSE"},
                                                  {"extendedKeyUsage", "serverAuth"},
                                                  {"authorityKeyIdentifier", "keyid"}});
    return writeText(certPath, server.certificatePem()) && writeText(keyPath, server.privateKeyPem());
}

} // namespace sendraltest

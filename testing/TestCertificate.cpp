/*
 * Makes a key and certificate through CertifiedKey and carries them over to Qt's types as PEM
 * text.
 */
#include "TestCertificate.h"

#include "CertifiedKey.h"

namespace qortest {

TestCertificate TestCertificate::create()
{
    TestCertificate result;
    const CertifiedKey made = CertifiedKey::selfSigned(
        "127.0.0.1", {{"subjectAltName", "IP:127.0.0.1,DNS:localhost"}, {"basicConstraints", "critical,CA:TRUE"}});
    const std::string certificatePem = made.certificatePem();
    const std::string keyPem = made.privateKeyPem();
    // Both members are still null here, which isNull() reports.
    if (certificatePem.empty() || keyPem.empty())
        return result;
    result.certificate = QSslCertificate(QByteArray::fromStdString(certificatePem), QSsl::Pem);
    // Qt must be told the algorithm; a key of another kind would come out null.
    result.key = QSslKey(QByteArray::fromStdString(keyPem), QSsl::Ec, QSsl::Pem);
    return result;
}

} // namespace qortest

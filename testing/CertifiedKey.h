#pragma once
// A private key and its certificate, made with OpenSSL when a test runs: self-signed, or signed
// by another one acting as an authority. The TLS material of the test peers is made with it.
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qortest {

// When a certificate is valid, in seconds from now; the default is from an hour ago for a day,
// {-7200, -3600} one that has expired.
struct CertificateValidity
{
    long notBeforeSeconds = -3600;
    long notAfterSeconds = 86400;
};

class CertifiedKey
{
public:
    // Certificate extensions as OpenSSL's configuration writes them: a name and its value, as
    // {"basicConstraints", "critical,CA:TRUE"}.
    using Extensions = std::vector<std::pair<std::string, std::string>>;

    using Validity = CertificateValidity;

    // A new P-256 key with a certificate for the common name; null when OpenSSL failed.
    static CertifiedKey selfSigned(const std::string &commonName, const Extensions &extensions,
                                   Validity validity = Validity());
    // The same, signed by this one; null when this one is null.
    CertifiedKey issue(const std::string &commonName, const Extensions &extensions,
                       Validity validity = Validity()) const;

    CertifiedKey();
    ~CertifiedKey();
    CertifiedKey(CertifiedKey &&other) noexcept;
    CertifiedKey &operator=(CertifiedKey &&other) noexcept;

    bool isNull() const { return !parts_; }
    // PEM texts, empty for a null one.
    std::string certificatePem() const;
    std::string privateKeyPem() const;
    std::string publicKeyPem() const;
    // A SHA-256 signature of the bytes by this key, DER, as `openssl dgst -sha256 -sign` writes
    // it; empty for a null one.
    std::string sign(const std::string &data) const;

private:
    struct Parts;
    static CertifiedKey make(const std::string &commonName, const Extensions &extensions, const Parts *issuer,
                             Validity validity);

    std::unique_ptr<Parts> parts_;
};

} // namespace qortest

#include "TestAuthority.h"

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>

namespace sendraltest {

namespace {

template <typename T, void (*Free)(T *)>
struct Deleter
{
    void operator()(T *p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using ExtPtr = std::unique_ptr<X509_EXTENSION, Deleter<X509_EXTENSION, X509_EXTENSION_free>>;


struct FileCloser
{
    void operator()(FILE *f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

bool addExtension(X509 *cert, X509 *issuer, int nid, const char *value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    ExtPtr ext(X509V3_EXT_conf_nid(nullptr, &ctx, nid, value));
    return ext && X509_add_ext(cert, ext.get(), -1) == 1;
}

CertPtr makeCertificate(EVP_PKEY *key, const std::string &commonName)
{
    CertPtr cert(X509_new());
    if (!cert)
        return nullptr;
    unsigned char serial[8];
    RAND_bytes(serial, sizeof serial);
    serial[0] &= 0x7f;
    BIGNUM *number = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert.get()));
    BN_free(number);
    X509_set_version(cert.get(), 2);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 86400);
    X509_set_pubkey(cert.get(), key);
    X509_NAME_add_entry_by_txt(X509_get_subject_name(cert.get()), "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char *>(commonName.c_str()), -1, -1, 0);
    return cert;
}

} // namespace

struct TestAuthority::Keys
{
    KeyPtr key;
    CertPtr cert;
};

TestAuthority::TestAuthority(std::unique_ptr<Keys> keys) : keys_(std::move(keys)) {}

TestAuthority::~TestAuthority() = default;

std::unique_ptr<TestAuthority> TestAuthority::create(const std::string &name)
{
    auto keys = std::make_unique<Keys>();
    keys->key.reset(EVP_EC_gen("P-256"));
    if (!keys->key)
        return nullptr;
    keys->cert = makeCertificate(keys->key.get(), name);
    if (!keys->cert)
        return nullptr;
    X509_set_issuer_name(keys->cert.get(), X509_get_subject_name(keys->cert.get()));
    if (!addExtension(keys->cert.get(), keys->cert.get(), NID_basic_constraints, "critical,CA:TRUE")
        || !addExtension(keys->cert.get(), keys->cert.get(), NID_key_usage, "critical,keyCertSign,cRLSign")
        || !addExtension(keys->cert.get(), keys->cert.get(), NID_subject_key_identifier, "hash")
        || X509_sign(keys->cert.get(), keys->key.get(), EVP_sha256()) == 0)
        return nullptr;
    return std::unique_ptr<TestAuthority>(new TestAuthority(std::move(keys)));
}

bool TestAuthority::writeCertificate(const std::string &path) const
{
    FilePtr f(std::fopen(path.c_str(), "w"));
    return f && PEM_write_X509(f.get(), keys_->cert.get()) == 1;
}

bool TestAuthority::issue(const std::string &altNames, const std::string &certPath, const std::string &keyPath) const
{
    KeyPtr key(EVP_EC_gen("P-256"));
    if (!key)
        return false;
    CertPtr cert = makeCertificate(key.get(), "signalling test peer");
    if (!cert)
        return false;
    X509_set_issuer_name(cert.get(), X509_get_subject_name(keys_->cert.get()));
    if (!addExtension(cert.get(), keys_->cert.get(), NID_subject_alt_name, altNames.c_str())
        || !addExtension(cert.get(), keys_->cert.get(), NID_basic_constraints, "critical,CA:FALSE")
        || !addExtension(cert.get(), keys_->cert.get(), NID_ext_key_usage, "serverAuth")
        || !addExtension(cert.get(), keys_->cert.get(), NID_authority_key_identifier, "keyid")
        || X509_sign(cert.get(), keys_->key.get(), EVP_sha256()) == 0)
        return false;
    FilePtr certFile(std::fopen(certPath.c_str(), "w"));
    FilePtr keyFile(std::fopen(keyPath.c_str(), "w"));
    return certFile && keyFile && PEM_write_X509(certFile.get(), cert.get()) == 1
           && PEM_write_PrivateKey(keyFile.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
}

} // namespace sendraltest

/*
 * Makes P-256 keys with X.509 certificates through OpenSSL, writes them as PEM and signs data with
 * them. Self-signed and issued certificates come from the same make, which differs only in whose
 * name and key act as issuer. Key and certificate live together behind parts_, and a null parts_
 * is the single failure value: the methods that need them test it first and return an empty
 * result. Owning pointers free the OpenSSL objects when make gives up halfway.
 */
#include "CertifiedKey.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace qortest {

namespace {

// The free function is part of the type, so the deleter has no state to set and a
// default-constructed pointer already knows how to free.
template <typename T, void (*Free)(T *)>
struct Deleter
{
    void operator()(T *p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using ExtPtr = std::unique_ptr<X509_EXTENSION, Deleter<X509_EXTENSION, X509_EXTENSION_free>>;

// BIO_free returns an int and so does not fit Deleter's void function parameter; this wrapper
// drops the result.
void freeBio(BIO *bio)
{
    BIO_free(bio);
}
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, freeBio>>;

// Turns a pair such as "basicConstraints" and "critical,CA:TRUE" into an extension of cert. For a
// self-signed certificate issuer and cert are the same object. False on an unknown name or a value
// OpenSSL cannot parse.
bool addExtension(X509 *cert, X509 *issuer, const std::string &name, const std::string &value)
{
    const int nid = OBJ_txt2nid(name.c_str());
    if (nid == NID_undef)
        return false;
    X509V3_CTX ctx;
    // ctx starts uninitialised, and the next call does not set its configuration database; this
    // makes it null.
    X509V3_set_ctx_nodb(&ctx);
    // Values such as subjectKeyIdentifier's "hash" are computed from these certificates, so the
    // public key must be set before extensions are added.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    ExtPtr ext(X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str()));
    // X509_add_ext stores a copy, so ext still frees its own object; -1 appends, keeping the
    // caller's order.
    return ext && X509_add_ext(cert, ext.get(), -1) == 1;
}

// What a write into a memory BIO produced; empty when the write failed.
template <typename Write>
std::string pemText(Write write)
{
    BioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio || !write(bio.get()))
        return std::string();
    char *data = nullptr;
    // The pointer leads into the BIO's own buffer, so the text is copied, by length, before bio is
    // freed on return.
    const long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, size_t(size));
}

} // namespace

struct CertifiedKey::Parts
{
    KeyPtr key;
    CertPtr cert;
};

// Defaulted here and not in the header, because destroying the unique_ptr needs the complete
// Parts. A moved-from object is null.
CertifiedKey::CertifiedKey() = default;
CertifiedKey::~CertifiedKey() = default;
CertifiedKey::CertifiedKey(CertifiedKey &&other) noexcept = default;
CertifiedKey &CertifiedKey::operator=(CertifiedKey &&other) noexcept = default;

CertifiedKey CertifiedKey::selfSigned(const std::string &commonName, const Extensions &extensions, Validity validity)
{
    return make(commonName, extensions, nullptr, validity);
}

CertifiedKey CertifiedKey::issue(const std::string &commonName, const Extensions &extensions, Validity validity) const
{
    return parts_ ? make(commonName, extensions, parts_.get(), validity) : CertifiedKey();
}

// A null issuer means self-signed. The order matters: subject before issuer name, public key
// before extensions, signature last.
CertifiedKey CertifiedKey::make(const std::string &commonName, const Extensions &extensions, const Parts *issuer,
                                Validity validity)
{
    auto parts = std::make_unique<Parts>();
    parts->key.reset(EVP_EC_gen("P-256"));
    parts->cert.reset(X509_new());
    if (!parts->key || !parts->cert)
        return CertifiedKey();
    X509 *cert = parts->cert.get();
    unsigned char serial[8];
    RAND_bytes(serial, sizeof serial);
    // With the top bit clear, the number fits eight DER bytes without a leading zero: a first byte
    // of 0xff becomes 0x7f.
    serial[0] &= 0x7f;
    BIGNUM *number = BN_bin2bn(serial, sizeof serial, nullptr);
    // Writes into the certificate's own serial field, so number remains ours to free.
    BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert));
    BN_free(number);
    // The field counts from zero: 2 means version 3, the one that has extensions.
    X509_set_version(cert, 2);
    // Offsets are added to the current time; the defaults -3600 and 86400 give a window of 25
    // hours.
    X509_gmtime_adj(X509_getm_notBefore(cert), validity.notBeforeSeconds);
    X509_gmtime_adj(X509_getm_notAfter(cert), validity.notAfterSeconds);
    X509_set_pubkey(cert, parts->key.get());
    X509_NAME_add_entry_by_txt(X509_get_subject_name(cert), "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char *>(commonName.c_str()), -1, -1, 0);

    // When self-signed, this is the certificate being built, whose subject has just been filled in
    // and is copied as its issuer.
    const Parts &signer = issuer ? *issuer : *parts;
    X509_set_issuer_name(cert, X509_get_subject_name(signer.cert.get()));
    for (const auto &extension : extensions) {
        if (!addExtension(cert, signer.cert.get(), extension.first, extension.second))
            return CertifiedKey();
    }
    // The signature covers all the fields above, so nothing may change after it. The return value
    // is its length, zero on failure.
    if (X509_sign(cert, signer.key.get(), EVP_sha256()) == 0)
        return CertifiedKey();
    CertifiedKey result;
    result.parts_ = std::move(parts);
    return result;
}

std::string CertifiedKey::certificatePem() const
{
    if (!parts_)
        return std::string();
    return pemText([this](BIO *bio) { return PEM_write_bio_X509(bio, parts_->cert.get()) == 1; });
}

std::string CertifiedKey::privateKeyPem() const
{
    if (!parts_)
        return std::string();
    // No cipher and no passphrase are given, so the key is written unencrypted.
    return pemText([this](BIO *bio) {
        return PEM_write_bio_PrivateKey(bio, parts_->key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
    });
}

} // namespace qortest

namespace qortest {

std::string CertifiedKey::publicKeyPem() const
{
    if (!parts_)
        return std::string();
    return pemText([this](BIO *bio) { return PEM_write_bio_PUBKEY(bio, parts_->key.get()) == 1; });
}

// Asks for the size with a null buffer, then signs. The first answer is an upper bound, as a DER
// ECDSA signature varies in length: for P-256 it may be 72 with 70 or 71 bytes written, hence the
// final resize. Two signatures of the same data normally differ.
std::string CertifiedKey::sign(const std::string &data) const
{
    if (!parts_)
        return std::string();
    std::unique_ptr<EVP_MD_CTX, Deleter<EVP_MD_CTX, EVP_MD_CTX_free>> context(EVP_MD_CTX_new());
    size_t size = 0;
    if (!context || EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, parts_->key.get()) != 1
        || EVP_DigestSign(context.get(), nullptr, &size, reinterpret_cast<const unsigned char *>(data.data()),
                          data.size())
               != 1)
        return std::string();
    std::string signature(size, '\0');
    if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char *>(signature.data()), &size,
                       reinterpret_cast<const unsigned char *>(data.data()), data.size())
        != 1)
        return std::string();
    signature.resize(size);
    return signature;
}

} // namespace qortest

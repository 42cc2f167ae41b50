#pragma once
// WinVerifyTrust's stand-in for downloaded programs: a program file is trusted when a detached
// signature of its bytes (SHA-256, made with `openssl dgst -sha256 -sign`) checks against a
// public key the installation ships. Nothing else counts: no signature, an unreadable key or a
// signature by another key leaves the file untrusted.
#include "win32/Win32Types.h"

#include <QByteArray>
#include <QString>

namespace win32 {

// WinVerifyTrust's results, as the callers report them.
constexpr std::int32_t TRUST_SUCCESS = 0;
constexpr std::int32_t TRUST_E_SUBJECT_FORM_UNKNOWN = std::int32_t(0x800B0003); // file unreadable
constexpr std::int32_t TRUST_E_NOSIGNATURE = std::int32_t(0x800B0100);          // no signature
constexpr std::int32_t TRUST_E_BAD_DIGEST = std::int32_t(0x80096010);           // does not match
constexpr std::int32_t CERT_E_UNTRUSTEDROOT = std::int32_t(0x800B0109);         // no usable key

// Checks `signature` (DER, as OpenSSL writes it) over the file's bytes with the PEM public key
// in `publicKeyFile` (RSA or EC). TRUST_SUCCESS or one of the codes above; each failure is logged.
std::int32_t verifyDetachedSignature(const QString &file, const QByteArray &signature, const QString &publicKeyFile);

} // namespace win32

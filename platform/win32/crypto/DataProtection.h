#pragma once
// The Windows data-protection calls (CryptProtectData, CryptUnprotectData) for the current user.
//
// The user's key is 32 random bytes in a key file under the configuration location
// ($XDG_CONFIG_HOME, else ~/.config: "qor/crypto/user.key"), created on first use with mode 0600
// in a 0700 folder. A key file that is a link, not a plain file, another user's, readable or
// writable by group or others, or of the wrong size is refused (ERROR_ACCESS_DENIED), never
// replaced. Data is sealed with AES-256-GCM; the description and the optional entropy are
// authenticated with it, so a changed byte, another key or other entropy is refused
// (ERROR_INVALID_DATA).
//
// A protected blob: "QDP1", the description's length in bytes (u32, little-endian), the
// description (UTF-16LE), a 12-byte nonce, the cipher text and the 16-byte tag.
//
// As on Windows, the output's pbData (and the description handed back) is allocated by the call
// and released with LocalFree.
#include "win32/LastError.h"
#include "win32/Win32Types.h"

#include <QByteArray>
#include <QString>

namespace win32 {

using BYTE = std::uint8_t;
using HLOCAL = void *;

struct DATA_BLOB
{
    DWORD cbData;
    BYTE *pbData;
};
using PDATA_BLOB = DATA_BLOB *;

constexpr DWORD CRYPTPROTECT_UI_FORBIDDEN = 0x1;
constexpr DWORD ERROR_INVALID_DATA = 13;
constexpr DWORD ERROR_OUTOFMEMORY = 14;

// Seals pDataIn for the current user. pPromptStruct and pvReserved must be null; dwFlags may
// hold CRYPTPROTECT_UI_FORBIDDEN only (no prompt is ever shown).
BOOL CryptProtectData(const DATA_BLOB *pDataIn, const char16_t *szDataDescr,
                      const DATA_BLOB *pOptionalEntropy, PVOID pvReserved, PVOID pPromptStruct,
                      DWORD dwFlags, DATA_BLOB *pDataOut);

// Opens a blob sealed by CryptProtectData for this user with the same entropy. ppszDataDescr,
// when given, receives the description (a null-terminated copy to LocalFree).
BOOL CryptUnprotectData(const DATA_BLOB *pDataIn, char16_t **ppszDataDescr,
                        const DATA_BLOB *pOptionalEntropy, PVOID pvReserved, PVOID pPromptStruct,
                        DWORD dwFlags, DATA_BLOB *pDataOut);

HLOCAL LocalFree(HLOCAL hMem);

// The key file the calls use now (it follows XDG_CONFIG_HOME and HOME at each call).
QString userKeyFilePath();

// The pair for Qt callers: false (and the last error set) when the call fails.
bool protectData(const QByteArray &plain, QByteArray &sealed, const QByteArray &entropy = {});
bool unprotectData(const QByteArray &sealed, QByteArray &plain, const QByteArray &entropy = {});

} // namespace win32

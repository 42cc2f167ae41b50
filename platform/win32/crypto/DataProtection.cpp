/*
 * Seals data with AES-256-GCM under a random key kept in a file of the user, and opens it again. A
 * sealed blob is the magic, the description's byte length, the description in UTF-16, the nonce,
 * the ciphertext and the tag, in that order. Both directions fetch the key through userKey, which
 * makes it on first use, and feed the same authenticated data through addAad. Results are
 * allocated with malloc and belong to the caller, who releases them with LocalFree; protectData
 * and unprotectData do this for QByteArray users. Failures leave their reason in SetLastError.
 */
#include "win32/crypto/DataProtection.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win32 {

namespace {

constexpr char kMagic[4] = {'Q', 'D', 'P', '1'};
constexpr std::size_t kKeySize = 32;
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;
constexpr std::size_t kHeadSize = sizeof(kMagic) + 4;

std::string configRoot()
{
    // A relative XDG_CONFIG_HOME is ignored, as the key's place would then change with the working
    // directory.
    const char *xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/')
        return xdg;
    const char *home = std::getenv("HOME");
    return std::string(home && home[0] ? home : "") + "/.config";
}

std::string keyFolder()
{
    return configRoot() + "/qor/crypto";
}

std::string keyPath()
{
    return keyFolder() + "/user.key";
}

// Creates each missing folder of the path; the last one private to the user.
bool makeFolders(const std::string &path)
{
    // Starts at 1 to skip the leading slash, and stops at each later slash and at the end. For
    // "/a/b" it makes "/a" with 0755, then "/a/b" with 0700; folders that exist already keep their
    // mode.
    for (std::size_t at = 1; at <= path.size(); ++at) {
        if (at != path.size() && path[at] != '/')
            continue;
        const std::string part = path.substr(0, at);
        const bool last = at == path.size();
        if (::mkdir(part.c_str(), last ? 0700 : 0755) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

// Reads the key when the file is a plain file of this user, private to them, of the key's size.
// Returns 1 when read, 0 when there is no file, -1 when the file is refused.
int readKey(const std::string &path, unsigned char *key)
{
    // O_NOFOLLOW makes the open fail when the last part is a symbolic link, which counts as
    // refused, not as missing. The checks use fstat on the open descriptor, so they concern the
    // very file that is then read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? 0 : -1;
    struct stat st {};
    // 077 covers all rights of group and others: mode 0600 passes, 0640 is refused.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()
        && (st.st_mode & 077) == 0 && st.st_size == static_cast<off_t>(kKeySize);
    std::size_t got = 0;
    while (ok && got < kKeySize) {
        const ssize_t n = ::read(fd, key + got, kKeySize - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ok = false;
        else
            got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return ok ? 1 : -1;
}

// Writes a new key beside the final name and links it into place, so that two processes creating
// it at once agree on one key.
bool createKey(const std::string &path)
{
    unsigned char key[kKeySize];
    if (RAND_bytes(key, sizeof key) != 1)
        return false;
    // mkostemp replaces the six X with a unique ending. The file lies in the key's own folder
    // because link() cannot cross file systems.
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkostemp(&temp[0], O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = ::fchmod(fd, 0600) == 0;
    std::size_t put = 0;
    while (ok && put < kKeySize) {
        const ssize_t n = ::write(fd, key + put, kKeySize - put);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ok = false;
        else
            put += static_cast<std::size_t>(n);
    }
    // The key must be on disk before it gets its final name, or a crash could leave an incomplete
    // file there.
    ok = ok && ::fsync(fd) == 0;
    ::close(fd);
    std::memset(key, 0, sizeof key);
    // Unlike rename, link never replaces an existing file. EEXIST means that another process was
    // first: its key stays, this one is dropped with the temporary name, and the call still
    // succeeds.
    if (ok && ::link(temp.c_str(), path.c_str()) != 0 && errno != EEXIST)
        ok = false;
    ::unlink(temp.c_str());
    return ok;
}

// Only a missing file leads to a new key. A refused one is an error, because replacing it would
// make everything sealed with the old key unreadable. After createKey the file is read again,
// since the key in place may be that of another process.
bool userKey(unsigned char *key)
{
    const std::string path = keyPath();
    int state = readKey(path, key);
    if (state == 0) {
        if (!makeFolders(keyFolder()) || !createKey(path)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return false;
        }
        state = readKey(path, key);
    }
    if (state != 1) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    return true;
}

// Frees the context on every way out of the calling function. ctx is null when the allocation
// failed, so callers test it before use.
struct CipherContext
{
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
};

// Lowest byte first on every machine, so the blob does not depend on byte order: 4 becomes 04 00
// 00 00. getU32 is the reverse.
void putU32(std::vector<unsigned char> &out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

std::uint32_t getU32(const unsigned char *p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

bool giveBlob(const unsigned char *data, std::size_t size, DATA_BLOB *out)
{
    // malloc(0) may return null, which would look like a lack of memory. Asking for one byte gives
    // empty data a valid pointer with cbData 0.
    auto *copy = static_cast<BYTE *>(std::malloc(size ? size : 1));
    if (!copy) {
        SetLastError(ERROR_OUTOFMEMORY);
        return false;
    }
    if (size)
        std::memcpy(copy, data, size);
    out->cbData = static_cast<DWORD>(size);
    out->pbData = copy;
    return true;
}

// A missing blob passes, as entropy is optional; callers test the required ones themselves. A null
// pbData is accepted only with a length of 0.
bool validBlob(const DATA_BLOB *blob)
{
    return !blob || blob->cbData == 0 || blob->pbData;
}

// The authenticated data: the blob's head and description, then the caller's entropy. The
// context's direction decides whether this seals or opens.
bool addAad(EVP_CIPHER_CTX *ctx, const unsigned char *head, std::size_t headSize, const DATA_BLOB *entropy)
{
    int len = 0;
    // A null output pointer tells EVP that these bytes are authenticated but not encrypted. The
    // call must come after key and nonce are set and before any data. Sealing and opening need the
    // same head and entropy, or the tag will not match; null and empty entropy count as the same.
    if (EVP_CipherUpdate(ctx, nullptr, &len, head, static_cast<int>(headSize)) != 1)
        return false;
    return !entropy || entropy->cbData == 0
        || EVP_CipherUpdate(ctx, nullptr, &len, entropy->pbData, static_cast<int>(entropy->cbData)) == 1;
}

} // namespace

BOOL CryptProtectData(const DATA_BLOB *pDataIn, const char16_t *szDataDescr,
                      const DATA_BLOB *pOptionalEntropy, PVOID pvReserved, PVOID pPromptStruct,
                      DWORD dwFlags, DATA_BLOB *pDataOut)
{
    // The size limit keeps the data length within the int that EVP_EncryptUpdate takes.
    if (!pDataIn || !pDataOut || !validBlob(pDataIn) || !validBlob(pOptionalEntropy) || pvReserved
        || pPromptStruct || (dwFlags & ~CRYPTPROTECT_UI_FORBIDDEN) || pDataIn->cbData > 0x7fffff00u) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    unsigned char key[kKeySize];
    if (!userKey(key))
        return FALSE;

    std::vector<unsigned char> out(kMagic, kMagic + sizeof kMagic);
    std::size_t descUnits = 0;
    while (szDataDescr && szDataDescr[descUnits])
        ++descUnits;
    // The length counts bytes, not UTF-16 units, and leaves out the closing zero. "ab" gives 4, so
    // the head is 4 + 4 + 4 = 12 bytes.
    putU32(out, static_cast<std::uint32_t>(descUnits * 2));
    for (std::size_t i = 0; i < descUnits; ++i) {
        out.push_back(static_cast<unsigned char>(szDataDescr[i]));
        out.push_back(static_cast<unsigned char>(szDataDescr[i] >> 8));
    }
    const std::size_t headSize = out.size();
    // Sized once here, because the three pointers below would dangle if the vector grew again.
    // With a 12-byte head and 5 bytes of data the blob has 12 + 12 + 5 + 16 = 45 bytes.
    out.resize(headSize + kNonceSize + pDataIn->cbData + kTagSize);
    unsigned char *nonce = out.data() + headSize;
    unsigned char *cipher = nonce + kNonceSize;
    unsigned char *tag = cipher + pDataIn->cbData;

    CipherContext c;
    int len = 0;
    // The order matters: cipher, nonce length, key and nonce, authenticated data, data, and the
    // tag only after the final step. A fresh random nonce is drawn for each blob, as GCM must not
    // use one twice with the same key. len stays 0 when there is no data.
    bool ok = c.ctx && RAND_bytes(nonce, kNonceSize) == 1
        && EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1
        && EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, key, nonce) == 1
        && addAad(c.ctx, out.data(), headSize, pOptionalEntropy)
        && (pDataIn->cbData == 0
            || EVP_EncryptUpdate(c.ctx, cipher, &len, pDataIn->pbData, static_cast<int>(pDataIn->cbData)) == 1)
        && EVP_EncryptFinal_ex(c.ctx, cipher + len, &len) == 1
        && EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, tag) == 1;
    std::memset(key, 0, sizeof key);
    if (!ok) {
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    return giveBlob(out.data(), out.size(), pDataOut) ? TRUE : FALSE;
}

BOOL CryptUnprotectData(const DATA_BLOB *pDataIn, char16_t **ppszDataDescr,
                        const DATA_BLOB *pOptionalEntropy, PVOID pvReserved, PVOID pPromptStruct,
                        DWORD dwFlags, DATA_BLOB *pDataOut)
{
    if (!pDataIn || !pDataOut || !validBlob(pDataIn) || !validBlob(pOptionalEntropy) || pvReserved
        || pPromptStruct || (dwFlags & ~CRYPTPROTECT_UI_FORBIDDEN)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const unsigned char *in = pDataIn->pbData;
    const std::size_t size = pDataIn->cbData;
    // The shortest blob, with no description and no data, has 8 + 12 + 16 = 36 bytes. Testing the
    // size first keeps memcmp inside the input and the subtraction below from wrapping.
    if (size < kHeadSize + kNonceSize + kTagSize || std::memcmp(in, kMagic, sizeof kMagic) != 0) {
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    const std::uint32_t descBytes = getU32(in + sizeof kMagic);
    // An odd length cannot be UTF-16. In a blob of 45 bytes at most 45 - 36 = 9 may belong to the
    // description; a length of 4 leaves 5 bytes of ciphertext.
    if ((descBytes & 1) || descBytes > size - kHeadSize - kNonceSize - kTagSize) {
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    const std::size_t headSize = kHeadSize + descBytes;
    const unsigned char *nonce = in + headSize;
    const unsigned char *cipher = nonce + kNonceSize;
    const std::size_t cipherSize = size - headSize - kNonceSize - kTagSize;
    const unsigned char *tag = cipher + cipherSize;

    unsigned char key[kKeySize];
    if (!userKey(key))
        return FALSE;
    std::vector<unsigned char> plain(cipherSize);
    CipherContext c;
    int len = 0;
    // The tag is compared only in EVP_DecryptFinal_ex, so plain holds unverified bytes until that
    // returns 1. A different key, entropy, description or ciphertext all end there, with the same
    // ERROR_INVALID_DATA.
    bool ok = c.ctx && EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1
        && EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, key, nonce) == 1
        && addAad(c.ctx, in, headSize, pOptionalEntropy)
        && (cipherSize == 0
            || EVP_DecryptUpdate(c.ctx, plain.data(), &len, cipher, static_cast<int>(cipherSize)) == 1)
        && EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, const_cast<unsigned char *>(tag)) == 1
        && EVP_DecryptFinal_ex(c.ctx, plain.data() + len, &len) == 1;
    std::memset(key, 0, sizeof key);
    if (!ok) {
        std::fill(plain.begin(), plain.end(), 0);
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    char16_t *descr = nullptr;
    if (ppszDataDescr) {
        // The extra unit is for the closing zero, which the blob does not store.
        descr = static_cast<char16_t *>(std::malloc(descBytes + sizeof(char16_t)));
        if (!descr) {
            SetLastError(ERROR_OUTOFMEMORY);
            return FALSE;
        }
        const unsigned char *d = in + kHeadSize;
        for (std::uint32_t i = 0; i < descBytes / 2; ++i)
            descr[i] = static_cast<char16_t>(d[2 * i] | d[2 * i + 1] << 8);
        descr[descBytes / 2] = 0;
    }
    if (!giveBlob(plain.data(), plain.size(), pDataOut)) {
        std::free(descr);
        return FALSE;
    }
    std::fill(plain.begin(), plain.end(), 0);
    // Set only once nothing can fail any more, so after a failure the caller has no description to
    // free.
    if (ppszDataDescr)
        *ppszDataDescr = descr;
    return TRUE;
}

HLOCAL LocalFree(HLOCAL hMem)
{
    std::free(hMem);
    return nullptr;
}

QString userKeyFilePath()
{
    return QString::fromStdString(keyPath());
}

bool protectData(const QByteArray &plain, QByteArray &sealed, const QByteArray &entropy)
{
    // The casts only satisfy the non-const pointer in DATA_BLOB; CryptProtectData reads its inputs
    // and does not write to them.
    DATA_BLOB in{static_cast<DWORD>(plain.size()), reinterpret_cast<BYTE *>(const_cast<char *>(plain.constData()))};
    DATA_BLOB extra{static_cast<DWORD>(entropy.size()), reinterpret_cast<BYTE *>(const_cast<char *>(entropy.constData()))};
    DATA_BLOB out{0, nullptr};
    if (!CryptProtectData(&in, nullptr, entropy.isEmpty() ? nullptr : &extra, nullptr, nullptr,
                          CRYPTPROTECT_UI_FORBIDDEN, &out))
        return false;
    // Copies the bytes, so the malloc block can be freed right after. sealed keeps its old value
    // when sealing fails.
    sealed = QByteArray(reinterpret_cast<const char *>(out.pbData), static_cast<int>(out.cbData));
    LocalFree(out.pbData);
    return true;
}

bool unprotectData(const QByteArray &sealed, QByteArray &plain, const QByteArray &entropy)
{
    DATA_BLOB in{static_cast<DWORD>(sealed.size()), reinterpret_cast<BYTE *>(const_cast<char *>(sealed.constData()))};
    DATA_BLOB extra{static_cast<DWORD>(entropy.size()), reinterpret_cast<BYTE *>(const_cast<char *>(entropy.constData()))};
    DATA_BLOB out{0, nullptr};
    if (!CryptUnprotectData(&in, nullptr, entropy.isEmpty() ? nullptr : &extra, nullptr, nullptr,
                            CRYPTPROTECT_UI_FORBIDDEN, &out))
        return false;
    plain = QByteArray(reinterpret_cast<const char *>(out.pbData), static_cast<int>(out.cbData));
    // Clears the readable copy before the block goes back to the heap. pbData is not null even for
    // empty data, as giveBlob allocates at least one byte.
    std::memset(out.pbData, 0, out.cbData);
    LocalFree(out.pbData);
    return true;
}

} // namespace win32

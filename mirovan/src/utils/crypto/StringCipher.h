#pragma once
// The string cipher of the log files and the local data file: AES-128 in ECB mode over the
// UTF-8 text, zero-padded to whole blocks, under a 16-byte key. A small library of its own: the
// recorder programs write their logs with it.
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <memory>

// Encrypts under a given 16-byte key (another size means the built-in key). The client's own key
// setting: StringCipherSetting.h.
QByteArray aesEncryptQString(const QString &text, const QByteArray &key);
QString aesDecryptQString(const QByteArray &data, const QByteArray &key);

// Encrypts many texts under one key, as aesEncryptQString does, making the key schedule once:
// the log writes a record a line. Not shared between threads.
class StringEncryptor
{
public:
    // A key that is not 16 bytes means the built-in key, as for aesEncryptQString.
    explicit StringEncryptor(const QByteArray &key);
    ~StringEncryptor();
    QByteArray encrypt(const QString &text) const;

private:
    struct Context;
    std::unique_ptr<Context> m_context;
};

// One FIPS-197 block: 16 input bytes, the 16-byte key, 16 output bytes.
void aesEncryptBlock(const quint8 *in, const quint8 *key, quint8 *out);
void aesDecryptBlock(const quint8 *in, const quint8 *key, quint8 *out);

// The built-in key, used when no valid "stringCipherKey" setting is given.
QByteArray defaultStringCipherKey();
// A "stringCipherKey" value as key bytes: 32 hexadecimal digits, or a text of 16 UTF-8 bytes;
// empty when it is neither.
QByteArray stringCipherKeyFromText(const QString &value);

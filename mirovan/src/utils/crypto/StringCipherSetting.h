#pragma once
// The string cipher under the client's key setting "stringCipherKey".
#include "utils/crypto/StringCipher.h"

// Encrypts under stringCipherKey().
QByteArray aesEncryptQString(const QString &text);
QString aesDecryptQString(const QByteArray &data);

// The client context's "stringCipherKey" when a context exists and the value is a valid key,
// else the built-in key.
QByteArray stringCipherKey();

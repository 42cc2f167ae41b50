#include "utils/crypto/StringCipherSetting.h"

#include "ClientContext.h"

QByteArray aesEncryptQString(const QString &text)
{
    return aesEncryptQString(text, stringCipherKey());
}

QString aesDecryptQString(const QByteArray &data)
{
    return aesDecryptQString(data, stringCipherKey());
}

QByteArray stringCipherKey()
{
    if (const ClientContext *context = ClientContext::instance()) {
        const QByteArray key = stringCipherKeyFromText(context->getConfigValue(QStringLiteral("stringCipherKey")));
        if (!key.isEmpty())
            return key;
    }
    return defaultStringCipherKey();
}

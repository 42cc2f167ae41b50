/*
 * Applies the shared cut-and-escape rule to Qt's UTF-16 texts and to lists of them.
 */
#include "logtext/LoggedText.h"

#include <QString>
#include <QStringList>

QString loggedMessage(const QString &message)
{
    const auto *units = reinterpret_cast<const char16_t *>(message.utf16());
    const auto size = std::size_t(message.size());
    if (logtext::loggedAsItStands(units, size))
        return message; // shared, not copied
    const std::u16string logged = logtext::loggedUnits(units, size);
    return QString::fromUtf16(logged.data(), int(logged.size()));
}

QString loggedMessage(const QStringList &messages)
{
    // The brackets are added after the cut, so even a shortened list keeps its closing one.
    return QLatin1Char('(') + loggedMessage(messages.join(QStringLiteral(", "))) + QLatin1Char(')');
}

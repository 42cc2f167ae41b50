#include "adapter/streamcontext/AudioArrivedUsers.h"

#include "report/ReportFunctions.h"

QSet<QString> &audioArrivedUsers()
{
    // A function-local static: its first-use creation is already thread-safe, no mutex needed.
    static QSet<QString> users;
    return users;
}

void markUserAudioArrived(QSet<QString> &set, const QString &userId)
{
    if (set.contains(userId))
        return;
    set.insert(userId);
    reportKeyTip(QStringLiteral("media"), QStringLiteral("1007"), QStringLiteral("user-audio-come:%1").arg(userId));
}

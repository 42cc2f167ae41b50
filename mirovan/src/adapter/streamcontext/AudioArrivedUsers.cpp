#include "adapter/streamcontext/AudioArrivedUsers.h"

#include "report/ReportFunctions.h"

QSet<QString> &audioArrivedUsers()
{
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

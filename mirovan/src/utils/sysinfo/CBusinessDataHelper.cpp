#include "utils/sysinfo/CBusinessDataHelper.h"

#include "utils/utility/Utility.h"
#include "win32/deviceid/CSeqIDGen.h"

#include <QDebug>
#include <QNetworkInterface>

QString CBusinessDataHelper::guid()
{
    char buffer[33] = {};
    if (getDeviceGuid(buffer, sizeof buffer) == 0) {
        qDebug() << "got an error when fetching guid";
        return QString();
    }
    return QString::fromLatin1(buffer);
}

QString CBusinessDataHelper::clientVersion()
{
    return getClientVersion();
}

int CBusinessDataHelper::netType()
{
    const QNetworkInterface::InterfaceFlags running = QNetworkInterface::IsUp | QNetworkInterface::IsRunning;
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        if ((interface.flags() & running) != running)
            continue;
        // Windows names its wireless connections so; here the interface's own type says it.
        const QString name = interface.humanReadableName();
        if (interface.type() == QNetworkInterface::Wifi ||
            name.contains(QLatin1String("WLAN"), Qt::CaseInsensitive) || name.contains(QStringLiteral("无线")))
            return 2;
    }
    return 1;
}

#include "runner/MainRunner.h"

#include "runner/CheckRunner.h"
#include "runner/UpgradeRunner.h"

#include <QDebug>

namespace runner {

std::shared_ptr<MainRunner> createMainRunner(const QString &action)
{
    qInfo() << QStringLiteral("create mainrunner, action:%1").arg(action);
    if (action == QLatin1String("checkupdate"))
        return std::make_shared<CheckRunner>();
    if (action == QLatin1String("upgrade"))
        return std::make_shared<UpgradeRunner>();
    // The silent update and the scheduled-task actions have no runner in this build yet.
    return nullptr;
}

} // namespace runner

/*
 * Maps the action word to the runner that carries it out; the three task actions share one class
 * and differ only in the constructor argument.
 */
#include "runner/MainRunner.h"

#include "runner/CheckRunner.h"
#include "runner/SilentRunner.h"
#include "runner/TaskSchdRunner.h"
#include "runner/UpgradeRunner.h"

#include <QDebug>

namespace runner {

// make_shared is needed here, because runners call shared_from_this() when they start a download.
std::shared_ptr<MainRunner> createMainRunner(const QString &action)
{
    qInfo() << QStringLiteral("create mainrunner, action:%1").arg(action);
    if (action == QLatin1String("checkupdate"))
        return std::make_shared<CheckRunner>();
    if (action == QLatin1String("upgrade"))
        return std::make_shared<UpgradeRunner>();
    if (action == QLatin1String("silentupdate"))
        return std::make_shared<SilentRunner>();
    if (action == QLatin1String("installtask"))
        return std::make_shared<TaskSchdRunner>(TaskSchdRunner::Install);
    if (action == QLatin1String("uninstalltask"))
        return std::make_shared<TaskSchdRunner>(TaskSchdRunner::Uninstall);
    if (action == QLatin1String("updatetask"))
        return std::make_shared<TaskSchdRunner>(TaskSchdRunner::Update);
    // The comparison is exact and case-sensitive, so "Upgrade" ends here and the caller must
    // handle null.
    return nullptr;
}

} // namespace runner

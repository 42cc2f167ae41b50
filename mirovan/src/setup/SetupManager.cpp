#include "setup/SetupManager.h"

#include "model/serialization/StateLocalSaver.h"

namespace {

bool savedFlag(const QString &key)
{
    return StateLocalSaver::getDataBindUser(key) == QLatin1String("true");
}

} // namespace

bool SetupManager::isMirrorOn() const
{
    return savedFlag(QStringLiteral("setup_mirror_on"));
}

bool SetupManager::isStudentMirrorOn() const
{
    return savedFlag(QStringLiteral("setup_mirror_student_on"));
}

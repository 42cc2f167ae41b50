#include "setup/SetupManager.h"

#include "model/serialization/StateLocalSaver.h"

namespace {

bool savedFlag(const QString &key)
{
    const StateLocalSaver *saver = StateLocalSaver::instance();
    return saver && saver->getDataBindUser(key) == QLatin1String("true");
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

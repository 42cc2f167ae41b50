#include "LegacyClassroomServer.h"

namespace qortest {

LegacyClassroomServer::LegacyClassroomServer() : peer_(QStringLiteral("classroom peer")) {}

QString LegacyClassroomServer::folder()
{
    return QStringLiteral(QOR_LEGACY_CLASSROOM_SERVER_DIR);
}

bool LegacyClassroomServer::available(QString *why)
{
    const bool found = !NodePeerProcess::nodeProgram().isEmpty();
    if (why)
        *why = found ? QString() : QStringLiteral("node is not installed");
    return found;
}

bool LegacyClassroomServer::start(int timeoutMs)
{
    if (!available(&error_))
        return false;
    if (!peer_.start({folder() + QStringLiteral("/server.js")}, timeoutMs))
        return false;
    if (gatePort() <= 0 || regPort() <= 0) {
        error_ = QStringLiteral("the classroom peer's start line lacks the gate or registration port");
        return false;
    }
    return true;
}

} // namespace qortest

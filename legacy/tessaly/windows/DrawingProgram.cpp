/*
 * Finds or starts one companion process by name and remembers its pid, with m_started telling
 * whether this object launched it. end, also run by the destructor, terminates only a launched
 * one.
 */
#include "DrawingProgram.h"

#include "common/CLogger.h"

#include "win32/process/Process.h"

namespace tessaly {

DrawingProgram::DrawingProgram(QString name) : m_name(std::move(name)) {}

DrawingProgram::~DrawingProgram()
{
    end();
}

bool DrawingProgram::ensureRunning()
{
    if (m_drawProcessId)
        return true;
    const qint64 self = win32::currentProcessId();
    for (qint64 pid : win32::findProcessesByName(m_name)) {
        // This process could carry the same name, so its own pid is passed over.
        if (pid != self) {
            m_drawProcessId = pid;
            m_started = false;
            return true;
        }
    }
    const QString path = win32::companionProgramPath(m_name + QStringLiteral(".exe"));
    qint64 pid = 0;
    // Nothing is stored before this check passes, so after a failed start the next call searches
    // and tries again.
    if (path.isEmpty() || !win32::startDetached(path, {}, {}, &pid) || !pid) {
        CLogger::instance().logf(L"Error : drawing program %s not started", m_name.toStdWString().c_str());
        return false;
    }
    m_drawProcessId = pid;
    m_started = true;
    return true;
}

void DrawingProgram::end()
{
    // A copy found by name alone may be the user's own or another client's: only our start is ours to end.
    if (m_drawProcessId && m_started) {
        const DWORD error = win32::terminateProcess(m_drawProcessId, m_name);
        if (error)
            CLogger::instance().logf(L"Warning : drawing program %lld not ended (%u)", m_drawProcessId, unsigned(error));
    }
    m_drawProcessId = 0;
    m_started = false;
}

} // namespace tessaly

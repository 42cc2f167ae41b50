#include "utils/log/DebugViewLogger.h"

#include "utils/utility/Utility.h"
#include "win32/debugout/DebugOut.h"
#include "win32/registry/Registry.h"

void DebugViewLogger::loadSwitch()
{
    if (m_loaded)
        return;
    m_loaded = true;
    QString value;
    const QString key = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\") + getApplicationName() + QStringLiteral("\\dlog");
    const int debugView = win32::RegQueryValue(key, QStringLiteral("debugview"), value) ? value.toInt() : 0;
    m_enabled = debugView == 1;
}

void DebugViewLogger::write(const QString &text)
{
    if (!m_enabled && !isVerboseLogEnabled())
        return;
    win32::OutputDebugStringW(reinterpret_cast<const char16_t *>(text.utf16()));
}

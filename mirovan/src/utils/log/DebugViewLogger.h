#pragma once
// The log's debugger-output sink: switched on by the registry value "debugview" (1) under
// "HKEY_LOCAL_MACHINE\SOFTWARE\<application name>\dlog", or by verbose mode.
#include <QString>

class DebugViewLogger
{
public:
    // Reads the registry switch; only the first call of an object does so.
    void loadSwitch();
    bool isEnabled() const { return m_enabled; }
    void write(const QString &text);

private:
    bool m_enabled = false;
    bool m_loaded = false;
};

#pragma once
// Stamped log lines of the file transfer, handed to a log callback (dropped without one).
#include "FileTransferProtocol.h"

namespace tessaly {

class CxLogBase
{
public:
    virtual ~CxLogBase() = default;
    void setLog(FileTransLog callback, void *user);
    void log(const wchar_t *format, ...);

protected:
    FileTransLog m_logCallback = nullptr;
    void *m_logUser = nullptr;
};

} // namespace tessaly

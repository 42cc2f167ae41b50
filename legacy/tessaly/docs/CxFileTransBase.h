/*
 * Shared base for transfers: setNotify must run before the transfer starts, as notify reports with
 * whatever identity and callback are stored by then.
 */
#pragma once
// A transfer's identity (file id, cookie), its progress record and its notification callback.
#include "CxLogBase.h"

namespace tessaly {

struct FileTransProgress
{
    std::uint64_t fileId = 0;
    std::uint16_t status = 0;
    std::uint16_t percent = 0;
    std::uint16_t error = 0;
    std::uint16_t speed = 0;
};

// The inheritance is virtual, as in CxTCPBase, so a class derived from both has a single log
// callback.
class CxFileTransBase : public virtual CxLogBase
{
public:
    void setNotify(FileTransLog log, FileTransNotify notify, std::uint32_t fileIdLow, std::uint32_t fileIdHigh,
                   std::uint32_t cookieLow, std::uint32_t cookieHigh, void *user, bool upload);

protected:
    void notify(std::uint16_t status, std::uint16_t percent, std::uint16_t error, std::uint16_t speed);

    FileTransNotify m_notify = nullptr;
    std::uint64_t m_fileId = 0;
    std::uint64_t m_cookie = 0;
    void *m_user = nullptr;
    bool m_upload = false;
    FileTransProgress m_progress;
};

} // namespace tessaly

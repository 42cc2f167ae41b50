/*
 * Joins the id halves given to setNotify into 64-bit values and splits them again for each
 * callback: halves low 2 and high 1 are kept as 0x100000002.
 */
#include "CxFileTransBase.h"

namespace tessaly {

void CxFileTransBase::setNotify(FileTransLog log, FileTransNotify notify, std::uint32_t fileIdLow,
                                std::uint32_t fileIdHigh, std::uint32_t cookieLow, std::uint32_t cookieHigh,
                                void *user, bool upload)
{
    setLog(log, user);
    m_notify = notify;
    m_fileId = std::uint64_t(fileIdHigh) << 32 | fileIdLow;
    m_cookie = std::uint64_t(cookieHigh) << 32 | cookieLow;
    m_user = user;
    m_upload = upload;
}

void CxFileTransBase::notify(std::uint16_t status, std::uint16_t percent, std::uint16_t error, std::uint16_t speed)
{
    // The record is updated even without a callback, because the receiver reads its percent when
    // choosing the end notice.
    m_progress.fileId = m_fileId;
    m_progress.status = status;
    m_progress.percent = percent;
    m_progress.speed = speed;
    if (!m_notify)
        return;
    m_notify(m_upload ? 1 : 0, std::uint32_t(m_fileId), std::uint32_t(m_fileId >> 32), status, percent, error, speed,
             std::uint32_t(m_cookie), std::uint32_t(m_cookie >> 32), m_user);
}

} // namespace tessaly

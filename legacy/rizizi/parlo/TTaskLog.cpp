#include "TTaskLog.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <ace/Log_Msg.h>

namespace parlo {

TTaskLog::~TTaskLog()
{
    closeLog();
}

std::string TTaskLog::folder()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/qor/logs");
    QDir().mkpath(dir);
    return dir.toStdString();
}

std::string TTaskLog::pathFor(const std::string &name)
{
    const std::string dir = folder();
    for (int n = 0;; ++n) {
        const std::string candidate = dir + "/" + name + "_" + std::to_string(n) + ".log";
        const QFileInfo info(QString::fromStdString(candidate));
        if (!info.exists() || info.size() < RollBytes)
            return candidate;
    }
}

bool TTaskLog::openLog(const std::string &logName)
{
    closeLog();
    name = logName;
    path = pathFor(name);
    auto stream = std::make_unique<std::ofstream>(path, std::ios::app | std::ios::binary);
    if (!*stream)
        return false;
    m_stream = std::move(stream);
    ACE_LOG_MSG->msg_ostream(m_stream.get(), false);
    ACE_LOG_MSG->set_flags(ACE_Log_Msg::OSTREAM | ACE_Log_Msg::VERBOSE_LITE);
    ACE_LOG_MSG->clr_flags(ACE_Log_Msg::STDERR);
    return true;
}

void TTaskLog::closeLog()
{
    if (!m_stream)
        return;
    if (ACE_LOG_MSG->msg_ostream() == m_stream.get())
        ACE_LOG_MSG->msg_ostream(nullptr, false);
    m_stream->flush();
    m_stream.reset();
}

} // namespace parlo

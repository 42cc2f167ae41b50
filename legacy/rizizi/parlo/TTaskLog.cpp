/*
 * Gives a thread its own log file by installing a sink as ACE's per-thread message callback.
 * openLog() picks a file through pathFor(), opens it for appending and installs the sink, which
 * then writes and flushes each record; closeLog() undoes this. Because ACE_LOG_MSG belongs to the
 * calling thread, the thread that logs must make both calls itself.
 */
#include "TTaskLog.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <ace/Log_Msg.h>
#include <ace/Log_Record.h>

#include <cstdio>
#include <ctime>

namespace parlo {

TTaskLog::~TTaskLog()
{
    closeLog();
}

std::string TTaskLog::folder()
{
    // The user's data folder itself, not the host program's own folder under it: the logs stay in
    // one place whichever program loads the library.
    const QString dir =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/qor/logs");
    QDir().mkpath(dir);
    return dir.toStdString();
}

std::string TTaskLog::pathFor(const std::string &name)
{
    const std::string dir = folder();
    // With _0 at 52428800 bytes and _1 smaller, _1 is taken. Size is checked only here, so an open
    // log can grow past the limit.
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
    m_sink.stream = m_stream.get();
    ACE_LOG_MSG->msg_callback(&m_sink);
    ACE_LOG_MSG->set_flags(ACE_Log_Msg::MSG_CALLBACK);
    ACE_LOG_MSG->clr_flags(ACE_Log_Msg::STDERR);
    return true;
}

void TTaskLog::Sink::log(ACE_Log_Record &record)
{
    if (!stream)
        return;
    const ACE_Time_Value when = record.time_stamp();
    const std::time_t seconds = when.sec();
    std::tm local{};
    localtime_r(&seconds, &local);
    char stamp[64];
    // tm_year counts from 1900 and tm_mon from 0. No newline is added after the text, so the
    // message must bring its own.
    std::snprintf(stamp, sizeof(stamp), "%4.4d-%2.2d-%2.2d %2.2d:%2.2d:%2.2d.%06ld", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, long(when.usec()));
    *stream << stamp << '@' << ACE_Log_Record::priority_name(ACE_Log_Priority(record.type())) << '@'
            << record.msg_data();
    stream->flush();
}

// Takes the callback away before the stream is destroyed, so no later record reaches it; a second
// call does nothing.
void TTaskLog::closeLog()
{
    if (!m_stream)
        return;
    // Only this thread's sink goes: ACE's output flags are process-wide and the other threads log on.
    if (ACE_LOG_MSG->msg_callback() == &m_sink)
        ACE_LOG_MSG->msg_callback(nullptr);
    m_sink.stream = nullptr;
    m_stream->flush();
    m_stream.reset();
}

} // namespace parlo

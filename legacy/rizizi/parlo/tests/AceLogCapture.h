#pragma once
// Collects what the layer writes through ACE's log facility on this thread, for the log lines
// the tests look for.
#include <ace/Log_Msg.h>

#include <sstream>
#include <string>

class AceLogCapture
{
public:
    AceLogCapture()
    {
        ACE_LOG_MSG->msg_ostream(&m_stream, false);
        ACE_LOG_MSG->set_flags(ACE_Log_Msg::OSTREAM);
        ACE_LOG_MSG->clr_flags(ACE_Log_Msg::STDERR);
    }
    ~AceLogCapture()
    {
        ACE_LOG_MSG->clr_flags(ACE_Log_Msg::OSTREAM);
        ACE_LOG_MSG->msg_ostream(nullptr, false);
        ACE_LOG_MSG->set_flags(ACE_Log_Msg::STDERR);
    }
    std::string text() const { return m_stream.str(); }
    bool contains(const std::string &line) const { return text().find(line) != std::string::npos; }

private:
    std::ostringstream m_stream;
};

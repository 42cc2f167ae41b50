#pragma once
// One network log file per thread: "<name>_<n>.log" in the user's data folder + "/qor/logs",
// n the first number whose file is missing or below 50 MiB, appended to, through ACE's log
// facility: each line is the local time to the microsecond, the priority name and the text,
// joined by "@". Closing drops only the calling thread's sink: ACE's output flags are
// process-wide and the other threads keep writing.
#include <ace/Log_Msg_Callback.h>

#include <fstream>
#include <memory>
#include <string>

namespace parlo {

class TTaskLog
{
public:
    static constexpr long long RollBytes = 52428800;

    virtual ~TTaskLog();
    bool openLog(const std::string &name);
    void closeLog();

    // The folder the logs go to (made if missing).
    static std::string folder();
    // The file a log of that name would use now.
    static std::string pathFor(const std::string &name);

    std::string name;
    std::string path;

private:
    struct Sink : ACE_Log_Msg_Callback
    {
        void log(ACE_Log_Record &record) override;
        std::ofstream *stream = nullptr;
    };

    std::unique_ptr<std::ofstream> m_stream;
    Sink m_sink;
};

} // namespace parlo

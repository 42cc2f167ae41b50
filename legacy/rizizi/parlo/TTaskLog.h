#pragma once
// One network log file per thread: "<name>_<n>.log" in the writable data location + "/qor/logs",
// n the first number whose file is missing or below 50 MiB, appended to, through ACE's log
// facility with its lite verbose prefix. Closing drops only the calling thread's stream: ACE's
// output flags are process-wide and the other threads keep writing.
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
    std::unique_ptr<std::ofstream> m_stream;
};

} // namespace parlo

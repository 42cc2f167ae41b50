#pragma once
// The updater's one log file, shared by the window thread and the download thread: the data
// location's "Mirovan/TQ-Update/Log/log.txt", rotated to "log_bak.txt" at start once it has
// reached 3 MiB. A line is "%m/%d HH:MM:SS : " and the message in UTF-8. The file is held
// exclusively while open and is not inherited by the programs the updater starts.
#include <QString>

#include <cstdio>
#include <mutex>

namespace update {

class UpdateLog
{
public:
    static constexpr long kRotateBytes = 3145728;

    // The single object; the first call opens the file.
    static UpdateLog &instance();

    // A wide printf-style message by the Windows rules ("%s" wide text, "%d" an int) as one line.
    // Nothing is written while the file could not be opened.
    void logf(const wchar_t *format, ...);

    // Closes the file for the rest of the process, releasing it to the next updater.
    void close();

    // Where the log lives ("<data>/Mirovan/TQ-Update/Log/log.txt").
    static QString filePath();

    UpdateLog(const UpdateLog &) = delete;
    UpdateLog &operator=(const UpdateLog &) = delete;

private:
    UpdateLog();
    ~UpdateLog();

    std::mutex m_mutex;
    std::FILE *m_file = nullptr;
};

} // namespace update

#pragma once
// The client's log file ("Log/log.txt" in the data folder, one stamped line per call, flushed at
// once so that a crash loses nothing) and the two result files of polls and sign-ins. Lines come
// from every thread; each is written with one call on the stream, whose lock keeps it whole.
#include <cstdio>
#include <string>

namespace tessaly {

class CLogger
{
public:
    static CLogger &instance();

    // A logger on its own file (rotated at 3 MiB when opened); instance() uses the data folder's.
    explicit CLogger(const std::wstring &logPath);
    ~CLogger();
    CLogger(const CLogger &) = delete;
    CLogger &operator=(const CLogger &) = delete;

    // printf-style with the Windows rules ("%s" wide, "%S" narrow).
    void logf(const wchar_t *format, ...);
    // One line, stamped "%m/%d %X| " in the C locale's form; dropped when the log could not be opened.
    void write(const std::wstring &text);
    const std::wstring &logPath() const { return logPath_; }
    // One stamped line of UTF-8 with a single write(2), for the crash handler (no allocation, no
    // lock); dropped when the log is not open.
    void writeFromCrashHandler(const char *utf8);

    void setPollFolder(const std::wstring &folder) { pollFolder_ = folder; }
    void setSigninFolder(const std::wstring &folder) { signinFolder_ = folder; }
    const std::wstring &signinFolder() const { return signinFolder_; }
    // False when a poll file is open already; true otherwise, even when it could not be opened.
    bool openPollFile(const std::wstring &fileName);
    // -1 when a sign-in file is open already, else 1.
    int openSigninFile(const std::wstring &fileName);
    // The text as it stands (never a format), in code page 936, flushed.
    void writePollLine(const std::wstring &text);
    void writeSigninLine(const std::wstring &text);
    void closeSigninFile();

private:
    static constexpr long kRotateBytes = 0x300000;
    static FILE *openResultFile(const std::wstring &folder, const std::wstring &fileName);
    static void writeCodePage936(FILE *file, const std::wstring &text);

    std::wstring logPath_;
    FILE *log_ = nullptr;
    FILE *pollFile_ = nullptr;
    FILE *signinFile_ = nullptr;
    std::wstring pollFolder_;
    std::wstring signinFolder_;
};

} // namespace tessaly

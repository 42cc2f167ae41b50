#include "CLogger.h"

#include "TextHelpers.h"
#include "Utilities.h"

#include "logtext/LoggedMessage.h"
#include "mfc/WinFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextCodec>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <unistd.h>
#include <ctime>

namespace tessaly {

namespace {

std::string localPath(const std::wstring &path)
{
    return QFile::encodeName(QString::fromStdWString(path)).toStdString();
}

} // namespace

CLogger &CLogger::instance()
{
    static CLogger logger(getAppDataDir() + L"Log/log.txt");
    return logger;
}

CLogger::CLogger(const std::wstring &logPath) : logPath_(logPath)
{
    const QString path = QString::fromStdWString(logPath_);
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Files here have no sharing mode: other programs can read the log, and none of ours writes it.
    log_ = std::fopen(localPath(logPath_).c_str(), "a");
    if (log_ && QFileInfo(path).size() >= kRotateBytes) {
        // Rotation happens only here, never while the program runs.
        QString backup = path;
        backup.replace("log.txt", "log_bak.txt");
        if (backup == path)
            backup = path + ".bak";
        QFile::remove(backup);
        QFile::copy(path, backup);
        std::fclose(log_);
        log_ = std::fopen(localPath(logPath_).c_str(), "w");
    }
}

CLogger::~CLogger()
{
    for (FILE *file : {log_, pollFile_, signinFile_}) {
        if (file)
            std::fclose(file);
    }
}

void CLogger::logf(const wchar_t *format, ...)
{
    if (!format)
        return;
    va_list args;
    va_start(args, format);
    const std::wstring text = mfc::formatWindowsV(format, args);
    va_end(args);
    write(text);
}

void CLogger::write(const std::wstring &text)
{
    if (!log_)
        return;
    char stamp[20] = {};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // "%m/%d %X| " as the C locale writes it: the locale Qt sets could give a longer time that
    // leaves the 20-byte stamp undefined.
    std::strftime(stamp, sizeof stamp, "%m/%d %H:%M:%S| ", &local);
    // Lines carry names, questions and replies from the network: cut and escaped, one line a
    // call; the line end some formats bring is the one the line gets anyway.
    std::string body = wideToUtf8(text);
    while (!body.empty() && (body.back() == '\n' || body.back() == '\r'))
        body.pop_back();
    const std::string line = stamp + loggedMessage(body) + "\n";
    std::fwrite(line.data(), 1, line.size(), log_);
    std::fflush(log_);
}

void CLogger::writeFromCrashHandler(const char *utf8)
{
    if (!log_ || !utf8)
        return;
    char line[1024];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    size_t length = std::strftime(line, 20, "%m/%d %H:%M:%S| ", &local);
    const size_t text = std::min(std::strlen(utf8), sizeof line - length - 1);
    std::memcpy(line + length, utf8, text);
    length += text;
    line[length++] = '\n';
    std::fflush(log_);
    const ssize_t written = ::write(fileno(log_), line, length);
    (void)written;
}

FILE *CLogger::openResultFile(const std::wstring &folder, const std::wstring &fileName)
{
    QDir().mkpath(QString::fromStdWString(folder));
    const QString path = QDir(QString::fromStdWString(folder)).filePath(QString::fromStdWString(fileName));
    return std::fopen(QFile::encodeName(path).constData(), "a");
}

void CLogger::writeCodePage936(FILE *file, const std::wstring &text)
{
    if (!file)
        return;
    // A codec, not a switch of the C library's locale: that switch is process-wide and would change
    // how every other thread formats its numbers and texts.
    static QTextCodec *gbk = QTextCodec::codecForName("GBK");
    const QString qtext = QString::fromStdWString(text);
    const QByteArray bytes = gbk ? gbk->fromUnicode(qtext) : qtext.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), file);
    std::fflush(file);
}

bool CLogger::openPollFile(const std::wstring &fileName)
{
    if (pollFile_)
        return false;
    pollFile_ = openResultFile(pollFolder_, fileName);
    return true;
}

int CLogger::openSigninFile(const std::wstring &fileName)
{
    if (signinFile_)
        return -1;
    signinFile_ = openResultFile(signinFolder_, fileName);
    return 1;
}

void CLogger::writePollLine(const std::wstring &text)
{
    writeCodePage936(pollFile_, text);
}

void CLogger::writeSigninLine(const std::wstring &text)
{
    writeCodePage936(signinFile_, text);
}

void CLogger::closeSigninFile()
{
    if (signinFile_)
        std::fclose(signinFile_);
    signinFile_ = nullptr;
}

} // namespace tessaly

// Stands in for a companion program the client starts (the bug reporter, the updater): writes
// its command line, one "arg=" line per argument, to the file named by QOR_COMPANION_RECORD.
// Started as the bug reporter ("/buginfo:<event>:<process>:<info>:<pid>"), it also reads the crash
// records from the crashed process with process_vm_readv and writes their fields, then acts as
// QOR_COMPANION_MODE says:
//   signal   (default) signals the event, the crashed process may end
//   exit     ends without signalling
//   hang     names itself on its output, then neither signals nor ends until the crashed
//            process is gone
//   recrash  crashes the reporting thread again, then waits like hang
#include "crash/CrashRecords.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Reads from the other process; retries for a while when it has not allowed this one yet.
bool readRemote(pid_t pid, std::uint64_t address, void *out, std::size_t size)
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        iovec local{out, size};
        iovec remote{reinterpret_cast<void *>(std::uintptr_t(address)), size};
        const ssize_t n = ::process_vm_readv(pid, &local, 1, &remote, 1, 0);
        if (n == ssize_t(size))
            return true;
        if (n >= 0 || errno != EPERM)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

QString textAt(const std::vector<char> &block, std::uint32_t offset)
{
    if (offset < sizeof(crash::CrashExtraBlock) || offset >= block.size())
        return QStringLiteral("<bad offset>");
    QString text;
    for (std::size_t i = offset; i + 1 < block.size(); i += 2) {
        char16_t unit;
        std::memcpy(&unit, block.data() + i, 2);
        if (unit == 0)
            return text;
        text += QChar(unit);
    }
    return QStringLiteral("<no terminator>");
}

void add(QByteArray &out, const char *key, std::uint64_t value)
{
    out += QByteArray(key) + '=' + QByteArray::number(qulonglong(value)) + '\n';
}

void add(QByteArray &out, const char *key, const QString &value)
{
    out += QByteArray(key) + '=' + value.toUtf8() + '\n';
}

bool parseBugInfo(const char *text, unsigned &event, unsigned &process, unsigned &info, unsigned long &pid)
{
    return std::sscanf(text, "/buginfo:%8X:%8X:%8X:%lu", &event, &process, &info, &pid) == 4;
}

// Whether the 64 KB of the crashed thread's stack above its stack pointer hold the UTF-16 text.
bool stackHolds(pid_t pid, std::uint64_t sp, const std::u16string &text)
{
    std::vector<char> stack(64 * 1024);
    std::size_t got = 0;
    for (; got < stack.size(); got += 4096) {
        if (!readRemote(pid, sp + got, stack.data() + got, 4096))
            break;
    }
    const std::string needle(reinterpret_cast<const char *>(text.data()), text.size() * sizeof(char16_t));
    return std::string(stack.data(), got).find(needle) != std::string::npos;
}

void readRecords(QByteArray &out, pid_t pid, std::uint32_t infoAddress, std::uint32_t *threadId)
{
    crash::CrashInfoBlock info{};
    if (!readRemote(pid, infoAddress, &info, sizeof info)) {
        out += "info=unreadable " + QByteArray(std::strerror(errno)) + '\n';
        return;
    }
    *threadId = info.threadId;
    add(out, "info.threadId", info.threadId);
    add(out, "info.crashCount", info.crashCount);
    add(out, "info.uptime", info.uptimeMicroseconds);
    add(out, "info.fatal", info.fatal);
    add(out, "info.code", info.exceptionRecord.exceptionCode);
    add(out, "info.flags", info.exceptionRecord.exceptionFlags);
    add(out, "info.parameters", info.exceptionRecord.numberParameters);
    add(out, "info.parameter0", info.exceptionRecord.exceptionInformation[0]);
    add(out, "info.contextFlags", info.context.contextFlags);
    add(out, "info.reserved", info.extendedInfoText);
    add(out, "info.availableVirtual", info.availableVirtual);

    crash::CrashExceptionPointers pointers{};
    if (readRemote(pid, info.exceptionPointers, &pointers, sizeof pointers)) {
        siginfo_t signal{};
        ucontext_t context{};
        if (readRemote(pid, pointers.signalInfo, &signal, sizeof signal))
            add(out, "native.signal", std::uint64_t(signal.si_signo));
        if (readRemote(pid, pointers.context, &context, sizeof context)) {
#if defined(__x86_64__)
            const auto rip = std::uint64_t(context.uc_mcontext.gregs[REG_RIP]);
            add(out, "native.ipMatches", (rip & 0xFFFFFFFFu) == info.context.eip ? 1 : 0);
            add(out, "native.ipSet", rip != 0 ? 1 : 0);
            add(out, "stack.pureCallText",
                stackHolds(pid, std::uint64_t(context.uc_mcontext.gregs[REG_RSP]), u"Purecall handled.\r\n") ? 1 : 0);
#endif
        }
    }

    crash::CrashExtraBlock header{};
    if (!readRemote(pid, info.extraBlock, &header, sizeof header)) {
        out += "extra=unreadable\n";
        return;
    }
    std::vector<char> block(header.size);
    if (header.size < sizeof header || !readRemote(pid, info.extraBlock, block.data(), block.size())) {
        out += "extra=unreadable\n";
        return;
    }
    add(out, "extra.size", header.size);
    add(out, "extra.processId", header.processId);
    add(out, "extra.installThreadId", header.installThreadId);
    add(out, "extra.one28", header.one28);
    add(out, "extra.one560", header.one560);
    add(out, "extra.one713", header.one713);
    add(out, "extra.installFlag", header.installFlag);
    add(out, "extra.firstArgument", header.firstArgument);
    add(out, "extra.state", header.state);
    add(out, "extra.applicationName", textAt(block, header.applicationNameOffset));
    add(out, "extra.productTitle", textAt(block, header.productTitleOffset));
    add(out, "extra.installModulePath", textAt(block, header.installModulePathOffset));
    add(out, "extra.commandLine", textAt(block, header.commandLineOffset));
    add(out, "extra.moduleFileName", textAt(block, header.moduleFileNameOffset));
}

void writeRecord(const QByteArray &bytes)
{
    const QString path = QString::fromLocal8Bit(qgetenv("QOR_COMPANION_RECORD"));
    if (path.isEmpty())
        return;
    // Whole or not at all: the test reads it once the crashed process has ended.
    QFile file(path + QStringLiteral(".part"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(bytes);
        file.close();
        QFile::remove(path);
        file.rename(path);
    }
}

void waitWhileParentLives(pid_t parent)
{
    for (int i = 0; i < 6000 && ::getppid() == parent; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

} // namespace

int main(int argc, char **argv)
{
    QByteArray out;
    unsigned event = 0, process = 0, infoAddress = 0;
    unsigned long pid = 0;
    bool reporter = false;
    for (int i = 0; i < argc; ++i) {
        out += "arg=" + QByteArray(argv[i]) + '\n';
        if (parseBugInfo(argv[i], event, process, infoAddress, pid))
            reporter = true;
    }
    if (!reporter) {
        writeRecord(out);
        return 0;
    }

    add(out, "event", event);
    add(out, "process", process);
    add(out, "pid", pid);
    std::uint32_t threadId = 0;
    readRecords(out, pid_t(pid), infoAddress, &threadId);
    const QByteArray mode = qgetenv("QOR_COMPANION_MODE");
    const pid_t parent = ::getppid();
    if (mode == "exit") {
        writeRecord(out);
        return 0;
    }
    if (mode == "hang") {
        writeRecord(out);
        // On the crashed process's output, which the reporter shares, so that a test can end it.
        std::printf("reporter=%ld\n", long(::getpid()));
        std::fflush(stdout);
        waitWhileParentLives(parent);
        return 0;
    }
    if (mode == "recrash") {
        writeRecord(out);
        ::syscall(SYS_tgkill, pid_t(pid), pid_t(threadId), SIGSEGV);
        waitWhileParentLives(parent);
        return 0;
    }
    // The record first: the crashed process ends as soon as the event is set.
    writeRecord(out);
    const std::uint64_t one = 1;
    return ::write(int(event), &one, sizeof one) == sizeof one ? 0 : 1;
}

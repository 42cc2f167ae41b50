#pragma once
// The bug reporter's command line and its copies of the crashed process's two records.
#include "crash/CrashRecords.h"
#include "crash/RemoteProcess.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <csignal>
#include <cstdint>
#include <ucontext.h>

// What "[/silence] /buginfo:<event>:<process>:<info>:<pid>" says.
struct BugInfoArguments
{
    bool accepted = false; // a "/buginfo:" argument with all four fields was found
    bool silent = false;
    std::uint32_t event = 0;
    std::uint32_t process = 0;
    std::uint32_t infoAddress = 0;
    std::uint64_t pid = 0;
};

// The arguments after the program name, scanned in order up to the first accepted "/buginfo:".
BugInfoArguments parseBugInfoArguments(const QStringList &arguments);

// The extra block's text offsets, in the order they are checked.
enum CrashText { ProductTitle, ApplicationName, InstallModulePath, CommandLine, ExecutablePath, CrashTextCount };

// The block's 32-bit address fields cannot hold this process's pointers, so the local copies sit
// beside it here and the block keeps the crashed process's addresses.
struct CrashRecords
{
    crash::CrashInfoBlock info{};
    QByteArray extraBytes; // the whole CrashExtraBlock, totalSize bytes
    QString texts[CrashTextCount];
    QString extendedInfo;

    // The native records behind the exception pointers, where they could be read.
    bool hasSignalInfo = false;
    siginfo_t signalInfo{};
    bool hasContext = false;
    ucontext_t context{};
    std::uint64_t threadPointer = 0;

    const crash::CrashExtraBlock &extra() const
    {
        return *reinterpret_cast<const crash::CrashExtraBlock *>(extraBytes.constData());
    }
    QString text(CrashText which) const { return texts[which]; }
    std::uint32_t exceptionCode() const { return info.exceptionRecord.exceptionCode; }
};

// Reads a zero-terminated UTF-16 text page by page; stops at 32,768 units. Empty for address 0.
QString readRemoteWideText(const crash::RemoteProcess &process, std::uint64_t address);

// Copies both records; false (with the reason in *error) when they cannot be used: an unreadable
// or short info block, an unreadable size, a size below 840 or of 1 MiB or more, a short read
// of the extra block, or a text offset at or beyond the size. A text without its zero unit ends
// at the block's end.
bool readCrashRecords(const crash::RemoteProcess &process, std::uint32_t infoAddress, CrashRecords &records,
                      QString *error);

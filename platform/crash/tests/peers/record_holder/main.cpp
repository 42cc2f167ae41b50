// Holds crafted crash records below 4 GiB and starts a bug reporter on them as its child, the way
// the crash guard does, for the reporter's checks of its command line and records:
//   record_holder <reporter> <case>
// Cases: valid, silent (the dialog allowed, "/silence" given), extinfo (an extended-info text),
// three-fields, zero-address, size=<n>, short-block (a size of 1,048,575 over less memory),
// offset-at-size, offset-below-size, no-terminator, not-parent, not-event, other-program (text 5 names another file). Prints "exit=<reporter's exit code> event=<1 when the event was set>".
#include "crash/CrashRecords.h"

#include <cstdio>
#include <fcntl.h>
#include <cstdlib>
#include <cstring>
#include <limits.h>
#include <spawn.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

constexpr std::size_t kAreaSize = 2u << 20;

std::u16string toUtf16(const std::string &text)
{
    return std::u16string(text.begin(), text.end()); // the texts here are ASCII
}

std::string hex8(std::uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    const std::string reporter = argv[1];
    const std::string kind = argv[2];
    auto *area = static_cast<unsigned char *>(
        ::mmap(nullptr, kAreaSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0));
    if (area == MAP_FAILED)
        return 3;
    auto *info = reinterpret_cast<crash::CrashInfoBlock *>(area);
    unsigned char *extraBytes = area + 4096;
    auto *extra = reinterpret_cast<crash::CrashExtraBlock *>(extraBytes);

    char self[PATH_MAX] = {};
    if (::readlink("/proc/self/exe", self, sizeof self - 1) <= 0)
        return 3;
    const std::u16string program = kind == "other-program" ? u"/usr/bin/true" : toUtf16(self);
    const std::u16string texts[] = {u"record_holder", u"Lumivo", toUtf16(self), u"record_holder", program};
    std::uint32_t *offsets[] = {&extra->applicationNameOffset, &extra->productTitleOffset,
                                &extra->installModulePathOffset, &extra->commandLineOffset,
                                &extra->moduleFileNameOffset};
    std::uint32_t offset = sizeof(crash::CrashExtraBlock);
    for (int i = 0; i < 5; ++i) {
        *offsets[i] = offset;
        std::memcpy(extraBytes + offset, texts[i].data(), texts[i].size() * 2);
        offset += std::uint32_t(texts[i].size() + 1) * 2;
    }
    extra->size = offset;
    extra->processId = std::uint32_t(::getpid());
    extra->installThreadId = std::uint32_t(::getpid());
    extra->state = crash::kStateRunning;
    info->threadId = std::uint32_t(::getpid());
    info->crashCount = 1;
    info->exceptionRecord.exceptionCode = crash::kExceptionAccessViolation;
    info->extraBlock = std::uint32_t(reinterpret_cast<std::uintptr_t>(extra));

    if (kind == "extinfo") {
        const std::u16string text = u"held by record_holder";
        auto *at = reinterpret_cast<char16_t *>(area + kAreaSize - 8192);
        std::memcpy(at, text.c_str(), (text.size() + 1) * 2);
        info->extendedInfoText = std::uint32_t(reinterpret_cast<std::uintptr_t>(at));
    } else if (kind == "silent") {
        extra->installFlag = 1;
    } else if (kind == "short-block") {
        extra->size = 1048575;
        ::munmap(extraBytes + 65536, kAreaSize - 4096 - 65536);
    } else if (kind.rfind("size=", 0) == 0) {
        extra->size = std::uint32_t(std::strtoul(kind.c_str() + 5, nullptr, 10));
    } else if (kind == "offset-at-size") {
        extra->moduleFileNameOffset = extra->size;
    } else if (kind == "offset-below-size") {
        extra->commandLineOffset = extra->size - 1;
    } else if (kind == "no-terminator") {
        extra->size -= 2; // the last text's zero unit lies outside the block
    }

    const int event = ::eventfd(0, 0);
    const int notEvent = ::dup(STDIN_FILENO);
    std::string pid = std::to_string(::getpid());
    if (kind == "not-parent")
        pid = std::to_string(::getppid());
    std::string infoAddress = hex8(std::uint32_t(reinterpret_cast<std::uintptr_t>(info)));
    if (kind == "zero-address")
        infoAddress = hex8(0);
    const std::string eventField = hex8(std::uint32_t(kind == "not-event" ? notEvent : event));
    std::string bugInfo = "/buginfo:" + eventField + ":00000000:" + infoAddress + ":" + pid;
    if (kind == "three-fields")
        bugInfo = "/buginfo:" + eventField + ":00000000:" + infoAddress;

    std::vector<char *> args = {const_cast<char *>("bugreport")};
    if (kind == "silent")
        args.push_back(const_cast<char *>("/silence"));
    args.push_back(const_cast<char *>(bugInfo.c_str()));
    args.push_back(nullptr);
    pid_t child = 0;
    if (::posix_spawn(&child, reporter.c_str(), nullptr, nullptr, args.data(), environ) != 0)
        return 3;
    // As the crash guard does: the reporter may read this process where ptrace is restricted.
    ::prctl(PR_SET_PTRACER, child, 0, 0, 0);
    int status = 0;
    ::waitpid(child, &status, 0);
    std::uint64_t value = 0;
    const int flags = ::fcntl(event, F_GETFL);
    ::fcntl(event, F_SETFL, flags | O_NONBLOCK);
    const bool set = ::read(event, &value, sizeof value) == sizeof value && value != 0;
    std::printf("exit=%d event=%d\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1, set ? 1 : 0);
    return 0;
}

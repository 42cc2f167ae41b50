// Fuzz target of the bug reporter's reading of a crashed process's records: the input is the
// crashed process's memory at a fixed low address (where its 32-bit record addresses can point),
// read through the same process reader the reporter uses, here on this process. Its first line
// is also read as the reporter's command line. Any bytes give records or a reason, never a crash.
#include "CrashReader.h"

#include "crash/RemoteProcess.h"

#include <sys/mman.h>
#include <unistd.h>

#include <QStringList>

#include <cstdint>
#include <cstring>

namespace {

// The crashed process's memory: input bytes from the start, the rest zero, nothing beyond.
constexpr std::uintptr_t kBase = 0x20000000;
constexpr std::size_t kArea = 4 << 20;

char *area()
{
    static char *mapped = [] {
        void *p = ::mmap(reinterpret_cast<void *>(kBase), kArea, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
        return p == MAP_FAILED ? nullptr : static_cast<char *>(p);
    }();
    return mapped;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static crash::RemoteProcess self;
    static const bool opened = self.open(::getpid());
    char *memory = area();
    if (!opened || !memory || size > kArea)
        return 0;
    static std::size_t dirty = 0;
    std::memset(memory, 0, dirty);
    std::memcpy(memory, data, size);
    dirty = size;

    const char *end = static_cast<const char *>(std::memchr(data, '\n', size));
    const QString line = QString::fromUtf8(reinterpret_cast<const char *>(data),
                                           int(end ? end - reinterpret_cast<const char *>(data) : size));
    parseBugInfoArguments(line.split(QLatin1Char(' ')));

    CrashRecords records;
    QString error;
    readCrashRecords(self, std::uint32_t(kBase), records, &error);
    return 0;
}

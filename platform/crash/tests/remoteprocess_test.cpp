// Reading a process from outside: page by page up to the first unreadable page, and its maps.
#include "crash/ModuleList.h"
#include "crash/RemoteProcess.h"

#include <QFile>

#include <cstring>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

void codeOfThisProgram() {}

} // namespace

TEST(RemoteProcess, ReadStopsAtTheFirstPageThatCannotBeRead)
{
    const long page = ::sysconf(_SC_PAGESIZE);
    auto *area = static_cast<unsigned char *>(
        ::mmap(nullptr, 3 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(area, MAP_FAILED);
    for (long i = 0; i < 3 * page; ++i)
        area[i] = static_cast<unsigned char>(i * 13);
    ASSERT_EQ(::munmap(area + 2 * page, page), 0);

    crash::RemoteProcess self;
    ASSERT_TRUE(self.open(::getpid()));
    std::vector<unsigned char> out(3 * page, 0xEE);
    const std::uint64_t start = reinterpret_cast<std::uintptr_t>(area) + 100;
    EXPECT_EQ(self.read(start, out.data(), out.size()), std::size_t(2 * page - 100));
    EXPECT_EQ(std::memcmp(out.data(), area + 100, 2 * page - 100), 0);
    EXPECT_FALSE(self.readExact(start, out.data(), 2 * page));
    EXPECT_TRUE(self.readExact(start, out.data(), 2 * page - 100));
    EXPECT_EQ(self.read(0, out.data(), 8), 0u);
    ::munmap(area, 2 * page);

    crash::RemoteProcess none;
    EXPECT_FALSE(none.open(0));
    EXPECT_EQ(none.read(start, out.data(), 8), 0u);
}

TEST(RemoteProcess, MapsAndModulesOfARunningProcess)
{
    crash::RemoteProcess self;
    ASSERT_TRUE(self.open(::getpid()));
    char exe[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    EXPECT_EQ(self.executablePath(), QFile::decodeName(exe));
    const int local = 0;
    const crash::MemoryMapping *stack = self.mappingAt(reinterpret_cast<std::uintptr_t>(&local));
    ASSERT_NE(stack, nullptr);
    EXPECT_TRUE(stack->readable && stack->writable);

    const QVector<crash::Module> modules = crash::moduleList(self.mappings());
    const crash::Module *program =
        crash::moduleAt(modules, reinterpret_cast<std::uintptr_t>(&codeOfThisProgram));
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->path, QFile::decodeName(exe));
    EXPECT_EQ(program->buildId.size(), 20); // GNU build ids are SHA-1 sized
    EXPECT_FALSE(self.waitForEnd(0));
}

TEST(RemoteProcess, MapsLinesAreParsedWithPathsAsTheyStand)
{
    const QByteArray text = "55d0c0000000-55d0c0002000 r--p 00000000 08:01 1234    /opt/my app/client\n"
                            "55d0c0002000-55d0c0008000 r-xp 00002000 08:01 1234    /opt/my app/client\n"
                            "7f0000000000-7f0000001000 rw-p 00000000 00:00 0 \n"
                            "7f0000001000-7f0000002000 r-xp 00000000 08:01 99 /lib/gone.so (deleted)\n"
                            "7ffc00000000-7ffc00021000 rw-p 00000000 00:00 0                          [stack]\n"
                            "garbage line\n"
                            "7ffd00000000-7ffc00000000 rw-p 00000000 00:00 0\n";
    const QVector<crash::MemoryMapping> maps = crash::parseMemoryMaps(text);
    ASSERT_EQ(maps.size(), 5);
    EXPECT_EQ(maps[0].path, "/opt/my app/client");
    EXPECT_TRUE(maps[0].isFile());
    EXPECT_TRUE(maps[1].executable);
    EXPECT_EQ(maps[1].offset, 0x2000u);
    EXPECT_TRUE(maps[2].path.isEmpty());
    EXPECT_FALSE(maps[2].isFile());
    EXPECT_FALSE(maps[3].isFile());
    EXPECT_EQ(maps[4].path, "[stack]");

    const QVector<crash::Module> modules = crash::moduleList(maps);
    ASSERT_EQ(modules.size(), 1);
    EXPECT_EQ(modules[0].base, 0x55d0c0000000u);
    EXPECT_EQ(modules[0].size, 0x8000u);
    EXPECT_EQ(modules[0].fileName(), "client");
}

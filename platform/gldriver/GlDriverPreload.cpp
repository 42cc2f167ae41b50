#include "gldriver/GlDriverPreload.h"

#include <QDebug>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gldriver {

namespace {

// The driver Mesa uses without a GPU; on Debian every Gallium driver is this same file.
const char kSoftwareDriver[] = "swrast_dri.so";
// A sanitizer's runtime ends the process at a load that puts a library's own definitions first.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kPreloadBuilt = false;
#else
constexpr bool kPreloadBuilt = true;
#endif

// Longer than any library name a system uses.
constexpr size_t kMaxName = 256;

bool exists(const std::string &path)
{
    struct stat info{};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Where Mesa looks for its drivers: the first folder of LIBGL_DRIVERS_PATH holding the software
// driver, else the system's driver folder.
std::string driverFolderInUse()
{
    if (const char *paths = std::getenv("LIBGL_DRIVERS_PATH")) {
        const std::string list(paths);
        size_t start = 0;
        while (start <= list.size()) {
            const size_t end = std::min(list.find(':', start), list.size());
            const std::string folder = list.substr(start, end - start);
            if (!folder.empty() && exists(folder + "/" + kSoftwareDriver))
                return folder;
            start = end + 1;
        }
    }
    return QOR_GL_DRIVER_FOLDER;
}

bool startsGlThroughXcb()
{
    const char *display = std::getenv("DISPLAY");
    if (!display || !*display)
        return false;
    const char *platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform && std::strncmp(platform, "xcb", 3) != 0)
        return false;
    const char *integration = std::getenv("QT_XCB_GL_INTEGRATION");
    return !integration || !*integration || std::strcmp(integration, "xcb_glx") == 0;
}

// The file is read only where the headers point: a driver is tens of megabytes.
class ElfFile
{
public:
    explicit ElfFile(const std::string &path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~ElfFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    ElfFile(const ElfFile &) = delete;
    ElfFile &operator=(const ElfFile &) = delete;

    bool isOpen() const { return fd_ >= 0; }
    bool read(uint64_t offset, void *into, size_t size) const
    {
        return ::pread(fd_, into, size, off_t(offset)) == ssize_t(size);
    }
    template <typename T>
    bool read(uint64_t offset, T &value) const
    {
        return read(offset, &value, sizeof(T));
    }

private:
    int fd_;
};

} // namespace

std::vector<std::string> neededLibraries(const std::string &path)
{
    const ElfFile file(path);
    if (!file.isOpen()) {
        qWarning() << "gldriver: cannot read" << path.c_str();
        return {};
    }
    Elf64_Ehdr header{};
    if (!file.read(0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB ||
        header.e_type != ET_DYN || header.e_phentsize != sizeof(Elf64_Phdr)) {
        qWarning() << "gldriver: not a 64-bit shared object:" << path.c_str();
        return {};
    }
    std::vector<Elf64_Phdr> loads;
    Elf64_Phdr dynamic{};
    bool hasDynamic = false;
    for (uint16_t i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment{};
        if (!file.read(header.e_phoff + uint64_t(i) * sizeof(Elf64_Phdr), segment)) {
            qWarning() << "gldriver: program headers cut short:" << path.c_str();
            return {};
        }
        if (segment.p_type == PT_LOAD)
            loads.push_back(segment);
        if (segment.p_type == PT_DYNAMIC) {
            dynamic = segment;
            hasDynamic = true;
        }
    }
    // The string table is named by its address once loaded; its place in the file follows from
    // the segment that holds it.
    const auto fileOffset = [&loads](uint64_t address, uint64_t &offset) {
        for (const Elf64_Phdr &load : loads) {
            if (address >= load.p_vaddr && address - load.p_vaddr < load.p_filesz) {
                offset = address - load.p_vaddr + load.p_offset;
                return true;
            }
        }
        return false;
    };
    std::vector<uint64_t> names;
    uint64_t strtab = 0;
    uint64_t strsz = 0;
    for (uint64_t at = 0; hasDynamic && at + sizeof(Elf64_Dyn) <= dynamic.p_filesz; at += sizeof(Elf64_Dyn)) {
        Elf64_Dyn entry{};
        if (!file.read(dynamic.p_offset + at, entry)) {
            qWarning() << "gldriver: dynamic section cut short:" << path.c_str();
            return {};
        }
        if (entry.d_tag == DT_NULL)
            break;
        if (entry.d_tag == DT_NEEDED)
            names.push_back(entry.d_un.d_val);
        else if (entry.d_tag == DT_STRTAB)
            strtab = entry.d_un.d_ptr;
        else if (entry.d_tag == DT_STRSZ)
            strsz = entry.d_un.d_val;
    }
    uint64_t strings = 0;
    if (!names.empty() && !fileOffset(strtab, strings)) {
        qWarning() << "gldriver: no string table for the needed libraries:" << path.c_str();
        return {};
    }
    std::vector<std::string> needed;
    for (uint64_t name : names) {
        if (name >= strsz)
            continue;
        // Only the names are read, not the table of every imported symbol.
        char text[kMaxName] = {};
        const size_t size = size_t(std::min<uint64_t>(sizeof(text) - 1, strsz - name));
        if (!file.read(strings + name, text, size)) {
            qWarning() << "gldriver: a needed library's name is cut short:" << path.c_str();
            return {};
        }
        needed.emplace_back(text);
    }
    return needed;
}

std::string preloadGlDriverLibraries(const std::string &driverFolder)
{
    if (!kPreloadBuilt || !startsGlThroughXcb())
        return {};
    const std::string driver = (driverFolder.empty() ? driverFolderInUse() : driverFolder) + "/" + kSoftwareDriver;
    if (!exists(driver))
        return {};
    for (const std::string &name : neededLibraries(driver)) {
        if (name.compare(0, 7, "libLLVM") != 0)
            continue;
        if (void *loaded = dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD)) {
            dlclose(loaded);
            return {};
        }
        // Never closed: the driver keeps it for the life of the process.
        if (!dlopen(name.c_str(), RTLD_LAZY | RTLD_LOCAL | RTLD_DEEPBIND)) {
            qWarning() << "gldriver: the GL driver's" << name.c_str() << "could not be loaded:" << dlerror();
            return {};
        }
        return name;
    }
    return {};
}

} // namespace gldriver

/*
 * Turns a process's mappings into one entry for each file mapped from its start, with its build id
 * read through libelf, and finds the entry that covers an address. The ranges are gathered first,
 * so elfBuildId() opens a file once per module, not once per mapping.
 */
#include "crash/ModuleList.h"

#include <QFile>
#include <QMap>

#include <elfutils/libdwelf.h>
#include <fcntl.h>
#include <gelf.h>
#include <unistd.h>

namespace crash {

QString Module::fileName() const
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// Expects the mappings in address order: the first one at offset 0 fixes a path's base, and later
// ones can raise its end but never lower the base.
QVector<Module> moduleList(const QVector<MemoryMapping> &mappings)
{
    QMap<std::uint64_t, Module> byBase;
    QMap<QString, std::uint64_t> baseOfPath;
    for (const MemoryMapping &m : mappings) {
        if (!m.isFile())
            continue;
        auto known = baseOfPath.find(m.path);
        if (known == baseOfPath.end()) {
            if (m.offset != 0)
                continue; // a data file mapped from its middle is no module
            Module module;
            module.base = m.start;
            module.size = m.end - m.start;
            module.path = m.path;
            baseOfPath.insert(m.path, m.start);
            byBase.insert(m.start, module);
            continue;
        }
        Module &module = byBase[known.value()];
        // Gaps count as part of the module: 0x1000-0x2000 followed by 0x5000-0x6000 gives base
        // 0x1000 and size 0x5000.
        if (m.end > module.base + module.size)
            module.size = m.end - module.base;
    }
    QVector<Module> modules;
    for (Module &module : byBase) {
        module.buildId = elfBuildId(module.path);
        modules.append(module);
    }
    return modules;
}

QByteArray elfBuildId(const QString &path)
{
    QByteArray id;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return id;
    // libelf requires this call before elf_begin().
    elf_version(EV_CURRENT);
    if (Elf *elf = elf_begin(fd, ELF_C_READ_MMAP, nullptr)) {
        const void *bytes = nullptr;
        const ssize_t n = dwelf_elf_gnu_build_id(elf, &bytes);
        // The bytes belong to the Elf handle, so they are copied before elf_end() releases them.
        if (n > 0 && bytes)
            id = QByteArray(static_cast<const char *>(bytes), int(n));
        elf_end(elf);
    }
    ::close(fd);
    return id;
}

// The result points into the caller's list and is valid only while that list stays unchanged.
const Module *moduleAt(const QVector<Module> &modules, std::uint64_t address)
{
    for (const Module &module : modules) {
        if (module.contains(address))
            return &module;
    }
    return nullptr;
}

} // namespace crash

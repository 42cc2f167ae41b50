#pragma once
// The modules of a process (the loader's list on Windows): every file mapped into it, with the
// range from its first to its last mapping and the GNU build id of its ELF file.
#include "crash/RemoteProcess.h"

#include <QByteArray>
#include <QString>
#include <QVector>

namespace crash {

struct Module
{
    std::uint64_t base = 0; // the lowest mapping of the file
    std::uint64_t size = 0; // up to the end of its highest mapping
    QString path;
    QByteArray buildId; // empty when the file has none
    QString version;    // four-part file version, filled in by the caller when known

    bool contains(std::uint64_t address) const { return address >= base && address - base < size; }
    QString fileName() const;
};

// In order of their bases. Only files mapped from their start (offset 0) that still exist.
QVector<Module> moduleList(const QVector<MemoryMapping> &mappings);

// The GNU build id note of an ELF file; empty when there is none or the file is no ELF file.
QByteArray elfBuildId(const QString &path);

const Module *moduleAt(const QVector<Module> &modules, std::uint64_t address);

} // namespace crash

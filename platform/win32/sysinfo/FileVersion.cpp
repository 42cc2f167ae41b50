/*
 * Reads a version text out of an ELF file by walking its section headers, without loading or
 * running the program. sectionContents() returns the raw bytes of the matching section, or nothing
 * when a check or a read fails; fileVersion() then accepts only four dot-separated numbers of 16
 * bits each. Offsets and sizes come from the file itself, so sizes are capped before memory is
 * allocated and short reads count as failure.
 */
#include "win32/sysinfo/FileVersion.h"

#include <QFile>
#include <QStringList>

#include <cstring>
#include <elf.h>

namespace win32 {

namespace {

constexpr char kSectionName[] = "qor_version";

template <typename T>
bool readAt(QFile &f, qint64 offset, T *out, qint64 size = sizeof(T))
{
    return offset >= 0 && f.seek(offset) && f.read(reinterpret_cast<char *>(out), size) == size;
}

QByteArray sectionContents(QFile &f)
{
    Elf64_Ehdr eh {};
    // Only 64-bit little-endian files pass. The entry size must equal Elf64_Shdr because header()
    // steps through the table by that size, and the name table's index must lie inside the table.
    if (!readAt(f, 0, &eh) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64
        || eh.e_ident[EI_DATA] != ELFDATA2LSB || eh.e_shentsize != sizeof(Elf64_Shdr) || eh.e_shnum == 0
        || eh.e_shstrndx >= eh.e_shnum)
        return QByteArray();
    const auto header = [&](int index, Elf64_Shdr *sh) {
        return readAt(f, qint64(eh.e_shoff + quint64(index) * sizeof(Elf64_Shdr)), sh);
    };
    Elf64_Shdr names {};
    if (!header(eh.e_shstrndx, &names) || names.sh_size > (1u << 20))
        return QByteArray();
    QByteArray nameTable(int(names.sh_size), '\0');
    if (!readAt(f, qint64(names.sh_offset), nameTable.data(), nameTable.size()))
        return QByteArray();
    // Section 0 is the reserved empty entry in ELF, so the search starts at 1.
    for (int i = 1; i < eh.e_shnum; ++i) {
        Elf64_Shdr sh {};
        // The name must start inside the table; strcmp() then stops at the latest at the NUL that
        // QByteArray keeps after its data.
        if (!header(i, &sh) || sh.sh_name >= quint64(nameTable.size()))
            return QByteArray();
        if (std::strcmp(nameTable.constData() + sh.sh_name, kSectionName) != 0 || sh.sh_type != SHT_PROGBITS)
            continue;
        if (sh.sh_size == 0 || sh.sh_size > 64)
            return QByteArray();
        QByteArray contents(int(sh.sh_size), '\0');
        return readAt(f, qint64(sh.sh_offset), contents.data(), contents.size()) ? contents : QByteArray();
    }
    return QByteArray();
}

} // namespace

QString fileVersion(const QString &path, bool *hasResource)
{
    if (hasResource)
        *hasResource = false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray contents = sectionContents(f);
    // Set before the text is parsed, so a section with unreadable text gives true together with an
    // empty version.
    if (hasResource)
        *hasResource = !contents.isEmpty();
    const QStringList parts = QString::fromLatin1(contents.left(contents.indexOf('\0'))).split(QLatin1Char('.'));
    if (parts.size() != 4)
        return QString();
    QStringList numbers;
    for (const QString &part : parts) {
        bool ok = false;
        const uint n = part.toUInt(&ok);
        if (!ok || n > 0xFFFF)
            return QString();
        numbers.append(QString::number(n));
    }
    return numbers.join(QLatin1Char('.'));
}

} // namespace win32

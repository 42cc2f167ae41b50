/*
 * Reads and writes zip archives through minizip behind one handle type. Reading goes from OpenZip
 * through GetZipItem and UnzipItem, which both move the archive's current entry by index; writing
 * goes from CreateZip through ZipAdd. Both end in CloseZip, which frees the handle. Unix
 * permission bits travel in the upper half of an entry's external attributes, written by ZipAdd
 * and read back by modeOf.
 */
#include "kits/zipkit/ZipKit.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sys/stat.h>
#include <unzip.h>
#include <zip.h>
#include <zlib.h>

namespace zipkit {

// One of the two is set, depending on whether OpenZip or CreateZip made the handle. The calls
// check for the one they need, so a writing handle passed to a reading call gets ZR_ARGS.
struct ZipKitHandle
{
    unzFile reader = nullptr;
    zipFile writer = nullptr;
};

namespace {

constexpr int kBufferBytes = 256 * 1024;
constexpr std::uint32_t kUnixHost = 3; // "version made by" host of entries with st_mode bits

struct EntryInfo
{
    QString name;
    unz_file_info64 info {};
};

ZRESULT readCurrent(unzFile uf, EntryInfo *entry)
{
    char name[4096];
    if (unzGetCurrentFileInfo64(uf, &entry->info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
        return ZR_CORRUPT;
    entry->name = QString::fromUtf8(name);
    return ZR_OK;
}

// Walks from the first entry, so the cost grows with the index: visiting 100 entries in order
// takes 4950 steps. On success the entry stays current, which UnzipItem relies on to open it.
ZRESULT goTo(unzFile uf, int index, EntryInfo *entry)
{
    if (index < 0)
        return ZR_NOTFOUND;
    if (unzGoToFirstFile(uf) != UNZ_OK)
        return ZR_NOTFOUND;
    for (int i = 0; i < index; ++i) {
        if (unzGoToNextFile(uf) != UNZ_OK)
            return ZR_NOTFOUND;
    }
    return readCurrent(uf, entry);
}

// The high byte of the version field names the host system: ZipAdd stores (3 << 8) | 20 = 788, and
// 788 >> 8 is 3 again. Attributes of 0x81A40000 then give 0x81A4, octal 100644. Other hosts give
// 0, meaning no mode is known.
std::uint32_t modeOf(const unz_file_info64 &info)
{
    return (info.version >> 8) == kUnixHost ? std::uint32_t(info.external_fa >> 16) : 0;
}

} // namespace

bool isSafeEntryName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name.contains(QLatin1Char(':')) || name.contains(QChar(0)))
        return false;
    QString trimmed = name;
    // Only one slash is dropped: "bin/" becomes "bin" and passes, while "bin//" leaves an empty
    // part and is refused.
    if (trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1); // a folder entry
    const QStringList parts = trimmed.split(QLatin1Char('/'));
    for (const QString &part : parts) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    }
    return true;
}

HZIP OpenZip(const QString &path)
{
    unzFile uf = unzOpen64(QFile::encodeName(path).constData());
    if (!uf)
        return nullptr;
    auto *hz = new ZipKitHandle;
    hz->reader = uf;
    return hz;
}

ZRESULT GetZipItem(HZIP hz, int index, ZIPENTRY *ze)
{
    if (!hz || !hz->reader || !ze)
        return ZR_ARGS;
    // Has to be handled before goTo(), which answers ZR_NOTFOUND for negative indexes.
    if (index == -1) {
        unz_global_info64 global {};
        if (unzGetGlobalInfo64(hz->reader, &global) != UNZ_OK)
            return ZR_CORRUPT;
        *ze = ZIPENTRY();
        ze->index = int(global.number_entry);
        return ZR_OK;
    }
    EntryInfo entry;
    const ZRESULT r = goTo(hz->reader, index, &entry);
    if (r != ZR_OK)
        return r;
    ze->index = index;
    ze->name = entry.name;
    ze->attr = modeOf(entry.info);
    ze->compressedSize = qint64(entry.info.compressed_size);
    ze->uncompressedSize = qint64(entry.info.uncompressed_size);
    // With a mode of 0 the trailing slash alone decides.
    ze->isFolder = entry.name.endsWith(QLatin1Char('/')) || S_ISDIR(ze->attr);
    return ZR_OK;
}

ZRESULT UnzipItem(HZIP hz, int index, const QString &path)
{
    if (!hz || !hz->reader || path.isEmpty())
        return ZR_ARGS;
    EntryInfo entry;
    ZRESULT r = goTo(hz->reader, index, &entry);
    if (r != ZR_OK)
        return r;
    const std::uint32_t mode = modeOf(entry.info);
    // Checked before anything is written. A mode of 0 counts as a plain file, but a non-zero mode
    // must say regular file or folder, so devices and pipes are refused along with links.
    if (!isSafeEntryName(entry.name) || S_ISLNK(mode) || (mode != 0 && !S_ISREG(mode) && !S_ISDIR(mode)))
        return ZR_UNSAFE;
    // mkpath also makes missing parent folders and succeeds if the folder exists. The stored
    // permission bits are not applied to folders.
    if (entry.name.endsWith(QLatin1Char('/')) || S_ISDIR(mode))
        return QDir().mkpath(path) ? ZR_OK : ZR_NOFILE;

    if (unzOpenCurrentFile(hz->reader) != UNZ_OK)
        return ZR_CORRUPT;
    const QString partial = path + QStringLiteral(".part");
    QFile out(partial);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        // The entry was opened above, so it has to be closed on this early return as well.
        unzCloseCurrentFile(hz->reader);
        return ZR_NOFILE;
    }
    QByteArray buffer(kBufferBytes, Qt::Uninitialized);
    r = ZR_OK;
    for (;;) {
        const int n = unzReadCurrentFile(hz->reader, buffer.data(), buffer.size());
        if (n < 0) {
            r = ZR_CORRUPT;
            break;
        }
        if (n == 0)
            break;
        if (out.write(buffer.constData(), n) != n) {
            r = ZR_WRITE;
            break;
        }
    }
    // A bad CRC shows at the close of the entry.
    if (unzCloseCurrentFile(hz->reader) != UNZ_OK && r == ZR_OK)
        r = ZR_CORRUPT;
    // QFile buffers its writes, so a full disk may show only here. An earlier error is kept.
    if (r == ZR_OK && !out.flush())
        r = ZR_WRITE;
    out.close();
    // The mask drops the type bits: 0100755 becomes 0755. Doing this before the rename means the
    // file appears under its final name with its permissions already set.
    if (r == ZR_OK && mode != 0)
        ::chmod(QFile::encodeName(partial).constData(), mode & 07777);
    if (r == ZR_OK) {
        // QFile::rename does not overwrite, so an existing file has to go first.
        QFile::remove(path);
        if (!QFile::rename(partial, path))
            r = ZR_WRITE;
    }
    if (r != ZR_OK)
        QFile::remove(partial);
    return r;
}

HZIP CreateZip(const QString &path)
{
    zipFile zf = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zf)
        return nullptr;
    auto *hz = new ZipKitHandle;
    hz->writer = zf;
    return hz;
}

// Files of 0xffffffff bytes (4 GiB less one) or more ask for a zip64 entry, as the classic size
// fields cannot hold them.
ZRESULT ZipAdd(HZIP hz, const QString &name, const QString &path)
{
    if (!hz || !hz->writer || name.isEmpty())
        return ZR_ARGS;
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return ZR_NOFILE;
    struct stat st {};
    // stat follows links, so a link is stored with the mode and content of its target. If it
    // fails, the mode is 0 and readers see none.
    const std::uint32_t mode = ::stat(QFile::encodeName(path).constData(), &st) == 0 ? std::uint32_t(st.st_mode) : 0;

    zip_fileinfo info {};
    const QDateTime modified = QFileInfo(path).lastModified();
    info.tmz_date.tm_sec = uInt(modified.time().second());
    info.tmz_date.tm_min = uInt(modified.time().minute());
    info.tmz_date.tm_hour = uInt(modified.time().hour());
    info.tmz_date.tm_mday = uInt(modified.date().day());
    // minizip counts months from 0 and Qt from 1, so March goes in as 2. The year is passed in
    // full.
    info.tmz_date.tm_mon = uInt(modified.date().month() - 1);
    info.tmz_date.tm_year = uInt(modified.date().year());
    // The reverse of modeOf(): 0x81A4 becomes 0x81A40000.
    info.external_fa = uLong(mode) << 16;
    const QByteArray entryName = name.toUtf8();
    // Bit 11 of the flags says the name is UTF-8.
    if (zipOpenNewFileInZip4_64(hz->writer, entryName.constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                Z_DEFAULT_STRATEGY, nullptr, 0, (kUnixHost << 8) | 20, 1 << 11,
                                in.size() >= 0xffffffffLL ? 1 : 0)
        != ZIP_OK)
        return ZR_WRITE;
    QByteArray buffer(kBufferBytes, Qt::Uninitialized);
    ZRESULT r = ZR_OK;
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0) {
            r = ZR_NOFILE;
            break;
        }
        if (n == 0)
            break;
        if (zipWriteInFileInZip(hz->writer, buffer.constData(), unsigned(n)) != ZIP_OK) {
            r = ZR_WRITE;
            break;
        }
    }
    // Runs after a failed read or write too, so the writer is not left with an open entry; the
    // first error is the one returned.
    if (zipCloseFileInZip(hz->writer) != ZIP_OK && r == ZR_OK)
        r = ZR_WRITE;
    return r;
}

ZRESULT CloseZip(HZIP hz)
{
    if (!hz)
        return ZR_ARGS;
    ZRESULT r = ZR_OK;
    if (hz->reader && unzClose(hz->reader) != UNZ_OK)
        r = ZR_CORRUPT;
    // zipClose writes the central directory, without which the archive cannot be opened as a zip.
    if (hz->writer && zipClose(hz->writer, nullptr) != ZIP_OK)
        r = ZR_WRITE;
    // The handle is freed even when closing failed, so it must not be used again whatever the
    // result.
    delete hz;
    return r;
}

} // namespace zipkit

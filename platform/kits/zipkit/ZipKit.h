#pragma once
// A zip archive reader and writer with the kit's six calls: OpenZip, GetZipItem, UnzipItem,
// CreateZip, ZipAdd, CloseZip. Entry names are relative paths joined with "/"; an entry keeps
// the permission bits it was stored with. Results are ZR_OK (0) or a non-zero ZR_* code. A handle
// is used by one thread at a time.
#include <QString>

#include <cstdint>

namespace zipkit {

using ZRESULT = std::uint32_t;
constexpr ZRESULT ZR_OK = 0x00000000;
constexpr ZRESULT ZR_NOFILE = 0x00000200;   // the archive or a file cannot be opened or written
constexpr ZRESULT ZR_NOALLOC = 0x00000300;
constexpr ZRESULT ZR_WRITE = 0x00000400;    // writing failed
constexpr ZRESULT ZR_NOTFOUND = 0x00000500; // no entry with that index
constexpr ZRESULT ZR_CORRUPT = 0x00000700;  // the archive's data is damaged (CRC, inflate)
constexpr ZRESULT ZR_ARGS = 0x00010000;     // a null handle or a bad argument
constexpr ZRESULT ZR_UNSAFE = 0x00020000;   // an entry that would land outside its folder, or a link

struct ZipKitHandle;
using HZIP = ZipKitHandle *;

struct ZIPENTRY
{
    int index = -1;       // for GetZipItem(-1): the number of entries
    QString name;         // "bin/plugins/a.so"
    std::uint32_t attr = 0; // permission and type bits as st_mode has them; 0 when the writer stored none
    qint64 compressedSize = 0;
    qint64 uncompressedSize = 0;
    bool isFolder = false;
};

// Opens an archive for reading; null when it cannot be opened or is no zip archive.
HZIP OpenZip(const QString &path);

// Index -1: ze->index is the number of entries. Index 0..n-1: that entry.
ZRESULT GetZipItem(HZIP hz, int index, ZIPENTRY *ze);

// Writes entry `index` to the file `path` (its folder must exist), with the entry's permission
// bits; a folder entry makes the folder. Entries whose names are absolute, hold "..", a backslash
// or a drive, and link entries, are refused with ZR_UNSAFE and write nothing. The file is written
// beside itself and renamed into place only when complete and its CRC matches.
ZRESULT UnzipItem(HZIP hz, int index, const QString &path);

// Creates a new archive (an existing file is replaced); null on failure.
HZIP CreateZip(const QString &path);

// Adds the file at `path` under the entry name `name` (deflated, with its permission bits).
ZRESULT ZipAdd(HZIP hz, const QString &name, const QString &path);

// Closes a handle of either kind; closing a created archive completes it.
ZRESULT CloseZip(HZIP hz);

// Whether an entry name stays below its destination folder: relative, no "." or ".." parts,
// no empty part, no backslash or drive letter.
bool isSafeEntryName(const QString &name);

} // namespace zipkit

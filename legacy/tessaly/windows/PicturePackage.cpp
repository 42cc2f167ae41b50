/*
 * Packs picture files into one file and computes a digest over a list of files. Packing is a chain
 * on `ok`: the first failure skips all later writes, and the common exit closes the package and
 * removes it unless it is complete. Both methods read blocks of at most 4096 bytes, so large
 * pictures need little memory.
 */
#include "PicturePackage.h"

#include "common/CLogger.h"
#include "common/MD5.h"

#include <QFile>
#include <QtEndian>

#include <cerrno>

namespace tessaly {

namespace {

// The type named by the caller fixes the width of the field in the file.
template <typename T>
bool putLittle(QFile &out, T value)
{
    const T le = qToLittleEndian(value);
    return out.write(reinterpret_cast<const char *>(&le), sizeof le) == qint64(sizeof le);
}

} // namespace

bool PicturePackage::write(const QStringList &pictures, const QString &packagePath, const QString &name)
{
    CLogger &log = CLogger::instance();
    QFile out(packagePath);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        log.logf(L"Error : upload image, open file(%s) failed, error code = %d", packagePath.toStdWString().c_str(), errno);
        return false;
    }
    // The system's 8-bit code page is UTF-8 here; the header's length counts the name's bytes.
    const QByteArray nameBytes = name.toUtf8() + '\0';
    // For the name "ab", nameBytes holds 3 bytes with the terminator, so the length written is 9.
    // The count has 16 bits, which limits a package to 65535 pictures.
    bool ok = out.write("tql", 3) == 3 && putLittle<quint32>(out, quint32(nameBytes.size() + 6))
              && putLittle<quint16>(out, quint16(pictures.size())) && out.write(nameBytes) == nameBytes.size();
    quint16 index = 0;
    for (const QString &path : pictures) {
        if (!ok)
            break;
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly)) {
            log.logf(L"Error : upload image, open file(%s) failed, error code = %d", path.toStdWString().c_str(), errno);
            ok = false;
            break;
        }
        // The size goes out ahead of the bytes, so it is a promise that the copy loop must meet
        // exactly.
        ok = putLittle<quint32>(out, quint32(in.size())) && putLittle<quint16>(out, ++index);
        qint64 copied = 0;
        char block[4096];
        while (ok && !in.atEnd()) {
            const qint64 n = in.read(block, sizeof block);
            if (n < 0) {
                log.logf(L"Error : upload image, read file(%s) failed, error code = %d", path.toStdWString().c_str(), errno);
                ok = false;
                break;
            }
            ok = out.write(block, n) == n;
            copied += n;
        }
        // A picture that changed size while it was copied would break the package's framing.
        ok = ok && copied == in.size();
    }
    // Flushing brings out a write error that buffering had hidden, such as a full disk, while the
    // package can still be reported as failed.
    ok = ok && out.flush();
    out.close();
    if (!ok) {
        log.logf(L"Error : upload image, package(%s) incomplete, deleted", packagePath.toStdWString().c_str());
        QFile::remove(packagePath);
    }
    return ok;
}

CString PicturePackage::digest(const QStringList &files)
{
    // Nothing marks where one file ends, so the order of the files changes the digest but the way
    // the bytes are split among them does not.
    MD5 md5;
    for (const QString &path : files) {
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly))
            return CString();
        while (!in.atEnd()) {
            const QByteArray block = in.read(4096);
            // An empty block before the end means the read failed; without this exit the loop
            // would not end.
            if (block.isEmpty() && !in.atEnd())
                return CString();
            md5.update(block.constData(), std::size_t(block.size()));
        }
    }
    return CString(QString::fromStdString(md5.hexDigest()));
}

} // namespace tessaly

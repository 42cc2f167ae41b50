// The transfers of class material: the one upload procedure with its table of materials, the
// object keys and local folders, and the downloads of a class's action and note files.
#include "Vantor.h"

#include "ArchiveCheck.h"
#include "OSSHelper.h"
#include "OssHttpHelper.h"

#include <JlCompress.h>

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace vantor {

struct Vantor::Material
{
    enum Source { File, Image, Folder };
    Source source;
    const char *name;        // the operation, for its first log line
    const char *word;        // the material in log lines ("" for action files)
    const char *missingLog;
    const char *zipFailed;   // events, each followed by the local path where it ends with ":"
    const char *byOss;
    const char *byHttp;
    const char *failed;
    QString (*key)(const Vantor &gateway, const QString &uploadPath);
};

namespace {

using Material = Vantor::Material;

const Material kAction{Material::File, "Vantor::uploadActionFile", "", "--file not exists", "zipfile-failed:",
                       "uploadFile-success-by-oss:", "uploadFile-success-by-http:", "uploadFile-failed",
                       [](const Vantor &, const QString &p) { return Vantor::createActionOssKey(p); }};
const Material kVirovovu{Material::File, "Vantor::uploadVirovovuFile", "virovovu ", "--virovovu file not exists",
                         "virovovu zipped-failed:", "upload virovovu File-success-by-oss:",
                         "upload virovovu File-success-by-http:", "upload virovovu File-failed",
                         [](const Vantor &, const QString &p) { return Vantor::createVirovovuOssKey(p); }};
const Material kNoteLog{Material::File, "Vantor::uploadNoteLogFile", "note log ", "--note log file not exists",
                        "note log zipped-failed:", "upload note log File-success-by-oss:",
                        "upload note log File-success-by-http:", "upload note log File-failed",
                        [](const Vantor &, const QString &p) { return Vantor::createNoteLogOssKey(p); }};
const Material kNote{Material::File, "Vantor::uploadNoteFile", "note ", "--file not exists", "zipfile-failed:",
                     "uploadNoteFile-success-by-oss:", "uploadFile-success-by-http:", "uploadFile-failed",
                     [](const Vantor &v, const QString &p) { return v.createNoteOssKey(p); }};
const Material kImageNote{Material::Image, "Vantor::uploadImageNoteFile", "image note ",
                          "--uploadImageNoteFile file not exists", "",
                          "upload uploadImageNoteFile File-success-by-oss:",
                          "upload uploadImageNoteFile File-success-by-http:", "upload uploadImageNoteFile File-failed",
                          [](const Vantor &v, const QString &p) { return v.createNoteImageOssKey(p); }};
const Material kBlackboard{Material::Folder, "Vantor::uploadBlackBoardWritingFile", "blackboard writing ",
                           "--blackboard writing file not exists", "blackboard writing zipped-failed:",
                           "upload note log File-success-by-oss:", "upload note log File-success-by-http:",
                           "upload note log File-failed",
                           [](const Vantor &, const QString &p) { return Vantor::createBlackboardWritingOssKey(p); }};

QString l1(const char *s)
{
    return QString::fromLatin1(s);
}

QString tKey(const char *prefix, const QString &path)
{
    return QStringLiteral("%1/%2").arg(l1(prefix), QFileInfo(path).fileName().replace(QStringLiteral("_t_"), QStringLiteral("/")));
}

bool isReadableSource(const QString &path, bool folder)
{
    const QFileInfo info(path);
    if (folder && info.isDir())
        return info.isReadable() && info.isExecutable();
    // A file given for a folder is read as a file: it cannot be zipped and goes up itself.
    QFile file(path);
    return info.isFile() && file.open(QIODevice::ReadOnly);
}

// The archives of a folder that the zip library may unpack: files named "*.zip", no links.
QStringList archivesIn(const QString &folder)
{
    QStringList archives;
    QDirIterator it(folder, {QStringLiteral("*.zip")}, QDir::Files | QDir::NoSymLinks);
    while (it.hasNext())
        archives.append(it.next());
    return archives;
}

// Unpacks every archive of the folder; an unsound one is deleted and reported, nothing of it
// written: kept, it would count as present and bar a mended object under its key for good.
// Archives that gave files go; one that gave nothing stays for the next try.
void unpackArchives(const QString &folder)
{
    for (const QString &archive : archivesIn(folder)) {
        switch (unpackChecked(archive, folder)) {
        case Unpack::Done:
            QFile::remove(archive);
            break;
        case Unpack::Bad:
            QFile::remove(archive);
            reportCommonTipChecked(QStringLiteral("archive-refused:") + QFileInfo(archive).fileName());
            break;
        case Unpack::Failed:
            qDebug().noquote() << QStringLiteral("archive not unpacked:") + archive;
            break;
        }
    }
}

} // namespace

QString Vantor::zipFileName(const QString &path)
{
    // Only the suffix changes, so a folder named with ".log" stays the archive's folder; a source
    // without ".log" gets ".zip" appended, never its own name.
    if (path.endsWith(QLatin1String(".log")))
        return path.left(path.size() - 4) + QStringLiteral(".zip");
    return path + QStringLiteral(".zip");
}

QString Vantor::createActionOssKey(const QString &path)
{
    return tKey("script", path);
}

QString Vantor::createVirovovuOssKey(const QString &path)
{
    return tKey("virovovulog", path);
}

QString Vantor::createNoteLogOssKey(const QString &path)
{
    return tKey("notelog", path);
}

QString Vantor::createBlackboardWritingOssKey(const QString &path)
{
    return tKey("blackboard_writing", path);
}

QString Vantor::noteKeyPart(const QString &fileName, bool nameMode)
{
    const QStringList sections = fileName.split(QLatin1Char('_'));
    auto section = [&](int i) { return i < sections.size() ? sections.at(i).trimmed() : QString(); };
    return nameMode ? section(1) + QLatin1Char('_') + section(2) : section(1);
}

QString Vantor::createNoteOssKey(const QString &path) const
{
    const QString name = QFileInfo(path).fileName();
    qDebug().noquote() << QStringLiteral("createNoteOssKey:") + name << path;
    const QString key = QStringLiteral("%1/%2/%3").arg(QStringLiteral("note/vector_data"), noteKeyPart(name, m_noteNameMode), name);
    qDebug().noquote() << QStringLiteral("createNoteOssKeyAA:") + key;
    return key;
}

QString Vantor::createNoteImageOssKey(const QString &path) const
{
    const QString name = QFileInfo(path).fileName();
    qDebug().noquote() << QStringLiteral("createNoteImageOssKey:") + name << path;
    const QString key =
        QStringLiteral("%1/%2/%3").arg(QStringLiteral("note/image_data"), noteKeyPart(name, m_imageNoteNameMode), name);
    qDebug().noquote() << QStringLiteral("createNoteImageOssKeyAA:") + key;
    return key;
}

QString Vantor::makeMaterialFolder(const QString &cacheName, const QString &kind, const QString &id) const
{
    QString data;
    if (!getMasterProcessDataDir(data)) {
        data = QCoreApplication::applicationDirPath();
        qCritical() << "Vantor::createClassPlayFolder:getMasterProcessDataDir failed";
    }
    const QString folder = QStringLiteral("%1/%2/%3/%4/").arg(data, cacheName, kind, id);
    qDebug().noquote() << QStringLiteral("Vantor::createClassPlayFolder:folderPath:") + folder;
    // The gateway makes the cache levels too: nothing else creates them before a first download.
    if (QFileInfo(folder).isDir() || QDir().mkpath(folder))
        return folder;
    return QString();
}

QString Vantor::createClassPlayFolder(const QString &classId) const
{
    return makeMaterialFolder(QStringLiteral("actioncache"), QStringLiteral("script"), classId);
}

QString Vantor::createNoteBfFolder(const QString &keyPart) const
{
    return makeMaterialFolder(QStringLiteral("notecache"), QStringLiteral("note/vector_data"), keyPart);
}

QString Vantor::objectUrl(const QString &objectKey) const
{
    QString endpoint = m_storage->endpoint();
    if (endpoint.contains(QLatin1String("https://")))
        endpoint.remove(QStringLiteral("https://"));
    else if (endpoint.contains(QLatin1String("http://")))
        endpoint.remove(QStringLiteral("http://"));
    const QString bucket = m_storage->bucket();
    // "http://./key" opens nothing: without a bucket or endpoint the reply takes its failure form.
    if (endpoint.isEmpty() || bucket.isEmpty())
        return QString();
    // The kit's addressing: path style for an IP endpoint, else the bucket's own host; the key
    // percent-encoded, so a name with spaces or non-ASCII letters still makes one valid address.
    osskit::oss_config_t address;
    address.endpoint = (QStringLiteral("http://") + endpoint).toStdString();
    return QString::fromStdString(osskit::oss_object_url(address, bucket.toStdString(), objectKey.toStdString()));
}

UploadResult Vantor::upload(const Material &m, const QString &source, bool httpMode, QString *keyOut)
{
    QString path = source;
    // A folder given with its trailing "/" would get its archive ".zip" inside itself, under the key
    // ".zip": the archive lies beside the folder and is named after it.
    if (m.source == Material::Folder && path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    qDebug().noquote() << l1(m.name) << path;
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) {
        qDebug() << m.missingLog;
        return UploadResult::NoSource;
    }
    if (!isReadableSource(path, m.source == Material::Folder)) {
        // It will not become readable by trying again: finished with its failure event.
        qDebug().noquote() << QStringLiteral("--source not readable:") + path;
        reportCommonTipChecked(l1(m.failed));
        return UploadResult::Unreadable;
    }
    QString uploadPath = path;
    if (m.source != Material::Image) {
        const QString archive = m.source == Material::Folder ? path + QStringLiteral(".zip") : zipFileName(path);
        QFile::remove(archive);
        const bool zipped = m.source == Material::Folder ? info.isDir() && JlCompress::compressDir(archive, path, true)
                                                         : JlCompress::compressFile(archive, path);
        if (zipped) {
            uploadPath = archive;
            qDebug().noquote() << QStringLiteral("-- file zip successed:") + archive;
        } else {
            qDebug().noquote() << QStringLiteral("-- file zip failed:") + path;
            reportCommonTipChecked(l1(m.zipFailed) + path);
        }
    }
    const QString key = m.key(*this, uploadPath);
    if (keyOut)
        *keyOut = key;
    qDebug().noquote() << QStringLiteral("--uploadFile: oss_key=") + key << QStringLiteral("oss_path=") + path;

    auto cleanUp = [&] {
        if (uploadPath != path && QFile::remove(uploadPath))
            qDebug().noquote() << QStringLiteral("--delete ") + l1(m.word) + QStringLiteral("zip file");
    };
    if (!httpMode && m_storage->uploadFile(key, uploadPath)) {
        qDebug().noquote() << QStringLiteral("-- upload ") + (l1(m.word).isEmpty() ? QString() : l1(m.word) + QStringLiteral("file ")) +
                                  QStringLiteral("by oss successed");
        cleanUp();
        reportCommonTipChecked(l1(m.byOss) + path);
        return UploadResult::Stored;
    }
    if (!OssHttpHelper::instance()->uploadFileByHttp(key, uploadPath)) {
        qDebug() << "-- upload failed";
        reportCommonTipChecked(l1(m.failed));
        return UploadResult::Failed;
    }
    qDebug().noquote() << QStringLiteral("-- upload ") + (l1(m.word).isEmpty() ? QString() : l1(m.word) + QStringLiteral("file ")) +
                              QStringLiteral("by http successed");
    cleanUp();
    reportCommonTipChecked(l1(m.byHttp) + path);
    return UploadResult::Stored;
}

UploadResult Vantor::uploadActionFile(const QString &path, bool httpMode)
{
    return upload(kAction, path, httpMode, nullptr);
}

UploadResult Vantor::uploadVirovovuFile(const QString &path, bool httpMode)
{
    return upload(kVirovovu, path, httpMode, nullptr);
}

UploadResult Vantor::uploadNoteLogFile(const QString &path, bool httpMode)
{
    return upload(kNoteLog, path, httpMode, nullptr);
}

UploadResult Vantor::uploadNoteFile(const QString &path, bool httpMode)
{
    return upload(kNote, path, httpMode, nullptr);
}

UploadResult Vantor::uploadImageNoteFile(const QString &path, bool httpMode)
{
    return upload(kImageNote, path, httpMode, nullptr);
}

UploadResult Vantor::uploadBlackBoardWritingFile(const QString &path, QString &address, bool httpMode)
{
    QString key;
    const UploadResult result = upload(kBlackboard, path, httpMode, &key);
    if (result == UploadResult::Stored)
        address = objectUrl(key);
    return result;
}

bool Vantor::cacheFolder(const QString &operation, const QString &id, const QString &cacheName, QString &cache) const
{
    qDebug().noquote() << operation + QLatin1Char(':') + id;
    QString data;
    if (!getMasterProcessDataDir(data)) {
        qCritical().noquote() << operation + QStringLiteral(":getMasterProcessDataDir failed");
        reportCommonTipChecked(QStringLiteral("get-dir-path-failed:") + id);
        return false;
    }
    cache = QStringLiteral("%1/%2/").arg(data, cacheName);
    return true;
}

bool Vantor::downloadClassActionFiles(const QString &classId)
{
    QString cache;
    if (!cacheFolder(QStringLiteral("Vantor::downloadClassActionFiles"), classId, QStringLiteral("actioncache"), cache))
        return true; // done: the command is finished as if it had worked
    qDebug().noquote() << QStringLiteral("Vantor::downloadClassActionFiles:forderpath:") + cache;
    const QString playFolder = createClassPlayFolder(classId);
    const QString prefix = QStringLiteral("%1/%2").arg(QStringLiteral("script"), classId);
    if (playFolder.isEmpty() || !m_storage->downloadActionFiles(prefix, classId, cache)) {
        reportCommonTipChecked(QStringLiteral("download-failed:") + classId);
        return false;
    }
    unpackArchives(playFolder);
    reportCommonTipChecked(QStringLiteral("download-success:") + classId);
    return true;
}

bool Vantor::downloadClassNoteFiles(const QString &keyPart)
{
    QString cache;
    if (!cacheFolder(QStringLiteral("Vantor::downloadClassNoteFiles"), keyPart, QStringLiteral("notecache"), cache))
        return true;
    qDebug().noquote() << cache;
    const QString backup = createNoteBfFolder(keyPart);
    const QString prefix = QStringLiteral("%1/%2").arg(QStringLiteral("note/vector_data"), keyPart);
    qDebug().noquote() << QStringLiteral("noteBfFolder") << backup << prefix;
    QString error;
    if (backup.isEmpty()) {
        m_noteDownloadError = QStringLiteral("noNoteBfFolder");
    } else if (m_storage->downloadNoteFiles(prefix, keyPart, cache, error)) {
        unpackArchives(backup);
        reportCommonTipChecked(QStringLiteral("download-load-success:") + keyPart);
        qDebug() << "down成功";
        return true;
    }
    m_noteDownloadError += error;
    reportCommonTipChecked(QStringLiteral("download-failed:") + keyPart);
    return false;
}

} // namespace vantor

#include "runner/UpgradeJournal.h"

#include "app/TestSeam.h"
#include "runner/FileSteps.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kOp = QStringLiteral("op");
const QString kKind = QStringLiteral("kind");
const QString kTarget = QStringLiteral("target");
const QString kBackup = QStringLiteral("backup");
const QString kExisted = QStringLiteral("existed");

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

using runner::pathExists;
using runner::removeIfThere;
using runner::renameOver;
using runner::restore;

// A product path as one stable text: the real folder and the file's own name.
QString canonicalProductPath(const QString &path)
{
    const QFileInfo info(path);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? info.absolutePath() : folder) + QLatin1Char('/') + info.fileName();
}

QList<QJsonObject> readRecords(int fd)
{
    QList<QJsonObject> records;
    QByteArray bytes;
    char buffer[65536];
    ::lseek(fd, 0, SEEK_SET);
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        bytes.append(buffer, int(n));
    }
    // A record cut by a kill has no line end and was never acted on.
    const QList<QByteArray> lines = bytes.split('\n');
    for (int i = 0; i + 1 < lines.size(); ++i) {
        const QJsonObject o = QJsonDocument::fromJson(lines.at(i)).object();
        if (!o.isEmpty())
            records.append(o);
    }
    return records;
}

} // namespace

UpgradeJournal &UpgradeJournal::live()
{
    static UpgradeJournal journal;
    return journal;
}

QString UpgradeJournal::journalDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/tovrin/journal");
}

QString UpgradeJournal::journalPathFor(const QString &productPath)
{
    const QByteArray key =
        QCryptographicHash::hash(canonicalProductPath(productPath).toUtf8(), QCryptographicHash::Sha1).toHex();
    return journalDir() + QLatin1Char('/') + QString::fromLatin1(key) + QStringLiteral(".journal");
}

bool UpgradeJournal::undoRecord(const QJsonObject &r, bool *movingBack)
{
    bool moving = false;
    const bool ok = [&] {
        const QString kind = r.value(kKind).toString();
        const QString target = r.value(kTarget).toString();
        const QString backup = r.value(kBackup).toString();
        const bool existed = r.value(kExisted).toBool();
        if (target.isEmpty() || backup.isEmpty())
            return false;
        moving = true;
        if (kind == QLatin1String("delete"))
            return !pathExists(backup) || restore(backup, target);
        removeIfThere(target + QStringLiteral(".new"));
        // A new file had no old one: what lies at its backup name was never this step's to keep.
        if (kind == QLatin1String("replace") && !existed) {
            moving = false;
            return removeIfThere(target);
        }
        if (pathExists(backup))
            return restore(backup, target);
        moving = false;
        return existed || removeIfThere(target);
    }();
    if (movingBack)
        *movingBack = !ok && moving;
    return ok;
}

bool UpgradeJournal::finishRecord(const QJsonObject &r, bool *movingBack)
{
    if (movingBack)
        *movingBack = false;
    const QString kind = r.value(kKind).toString();
    const QString target = r.value(kTarget).toString();
    const QString backup = r.value(kBackup).toString();
    if (target.isEmpty() || backup.isEmpty())
        return false;
    if (kind == QLatin1String("protect"))
        return undoRecord(r, movingBack); // the protected file goes back in place, new or old
    removeIfThere(target + QStringLiteral(".new"));
    if (kind == QLatin1String("replace") && !r.value(kExisted).toBool())
        return true; // no backup was made, so a file at that name is not removed
    return removeIfThere(backup);
}

bool UpgradeJournal::settleRecords(const QList<QJsonObject> &records, int *step, QList<Failure> *failures)
{
    bool committed = false;
    QList<QJsonObject> intents;
    for (const QJsonObject &r : records) {
        const QString op = r.value(kOp).toString();
        if (op == QLatin1String("intent"))
            intents.append(r);
        else if (op == QLatin1String("commit"))
            committed = true;
    }
    bool ok = true;
    const auto settleOne = [&](const QJsonObject &r) {
        bool movingBack = false;
        if (!(committed ? finishRecord(r, &movingBack) : undoRecord(r, &movingBack))) {
            ok = false;
            if (failures) {
                const QString kind = r.value(kKind).toString();
                failures->append({kind == QLatin1String("protect") ? Kind::Protect
                                  : kind == QLatin1String("delete") ? Kind::Delete : Kind::Replace,
                                  r.value(kTarget).toString(), r.value(kBackup).toString(), movingBack});
            }
        }
        testseam::recoveryStepDone(++*step);
    };
    if (committed) {
        // Commands first, the protected files last: the new product goes in place at the end.
        for (const QJsonObject &r : intents) {
            if (r.value(kKind).toString() != QLatin1String("protect"))
                settleOne(r);
        }
        for (const QJsonObject &r : intents) {
            if (r.value(kKind).toString() == QLatin1String("protect"))
                settleOne(r);
        }
    } else {
        for (int i = intents.size() - 1; i >= 0; --i)
            settleOne(intents.at(i));
    }
    return ok;
}

QString UpgradeJournal::recoverAll(const QString &selfPath)
{
    const QDir dir(journalDir());
    const QString self = canonicalProductPath(selfPath);
    QString standingFor;
    int step = 0;
    // A journal still under its temporary name was never used: its maker died before it began.
    for (const QString &name : dir.entryList({QStringLiteral("*.journal.tmp*")}, QDir::Files)) {
        const pid_t maker = pid_t(name.mid(name.lastIndexOf(QStringLiteral(".tmp")) + 4).toInt());
        if (maker > 0 && (::kill(maker, 0) == 0 || errno == EPERM))
            continue; // its maker may be about to lock it
        const int fd = ::open(native(dir.absoluteFilePath(name)).constData(), O_RDWR | O_CLOEXEC);
        if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(native(dir.absoluteFilePath(name)).constData());
        if (fd >= 0)
            ::close(fd);
    }
    const QStringList names = dir.entryList({QStringLiteral("*.journal")}, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        const QString path = dir.absoluteFilePath(name);
        const int fd = ::open(native(path).constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            continue;
        // A held lock is a live upgrade; a file replaced after we opened it is someone else's.
        struct stat opened {}, current {};
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &opened) != 0
            || ::stat(native(path).constData(), &current) != 0 || opened.st_ino != current.st_ino) {
            ::close(fd);
            continue;
        }
        const QList<QJsonObject> records = readRecords(fd);
        const QString product = records.isEmpty() ? QString() : records.first().value(QStringLiteral("product")).toString();
        qInfo() << QStringLiteral("upgrade journal recovery, product:%1, records:%2").arg(product, QString::number(records.size()));
        const bool ok = settleRecords(records, &step);
        if (ok)
            ::unlink(native(path).constData());
        else
            qCritical() << QStringLiteral("upgrade journal recovery incomplete, journal:%1").arg(path);
        ::close(fd);
        if (ok && !product.isEmpty() && canonicalProductPath(product) == self)
            standingFor = product;
    }
    return standingFor;
}

bool UpgradeJournal::begin(const QString &productPath)
{
    QMutexLocker lock(&mutex_);
    if (fd_ >= 0 || inMemory_)
        return fd_ >= 0;
    // Whatever the file's fate, this run's records are kept, so that its end puts back what it moved.
    inMemory_ = true;
    QDir().mkpath(journalDir());
    path_ = journalPathFor(productPath);
    // Made under a temporary name and locked before it appears, so no recovery sees it unlocked.
    const QString temporary = path_ + QStringLiteral(".tmp%1").arg(::getpid());
    const int fd = ::open(native(temporary).constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::rename(native(temporary).constData(), native(path_).constData()) != 0) {
        ::close(fd);
        ::unlink(native(temporary).constData());
        return false;
    }
    inMemory_ = false;
    fd_ = fd;
    lock.unlock();
    QJsonObject b;
    b.insert(kOp, QStringLiteral("begin"));
    b.insert(QStringLiteral("product"), canonicalProductPath(productPath));
    append(b);
    return true;
}

void UpgradeJournal::append(const QJsonObject &record)
{
    int number = 0;
    {
        QMutexLocker lock(&mutex_);
        if (fd_ < 0 && !inMemory_)
            return;
        if (fd_ >= 0) {
            const QByteArray line = QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n';
            qint64 written = 0;
            while (written < line.size()) {
                const ssize_t n = ::write(fd_, line.constData() + written, size_t(line.size() - written));
                if (n <= 0)
                    break;
                written += n;
            }
            ::fdatasync(fd_);
        }
        records_.append(record);
        number = ++written_;
    }
    testseam::journalRecordWritten(number);
}

int UpgradeJournal::intent(Kind kind, const QString &target, const QString &backup, bool existed)
{
    int id = 0;
    {
        QMutexLocker lock(&mutex_);
        if (fd_ < 0 && !inMemory_)
            return 0;
        id = nextId_++;
        backups_.insert(backup);
    }
    QJsonObject r;
    r.insert(kOp, QStringLiteral("intent"));
    r.insert(QStringLiteral("id"), id);
    r.insert(kKind, kind == Kind::Protect ? QStringLiteral("protect")
                    : kind == Kind::Replace ? QStringLiteral("replace") : QStringLiteral("delete"));
    r.insert(kTarget, target);
    r.insert(kBackup, backup);
    r.insert(kExisted, existed);
    append(r);
    return id;
}

void UpgradeJournal::done(int id)
{
    if (id <= 0)
        return;
    QJsonObject r;
    r.insert(kOp, QStringLiteral("done"));
    r.insert(QStringLiteral("id"), id);
    append(r);
}

void UpgradeJournal::commit()
{
    QJsonObject r;
    r.insert(kOp, QStringLiteral("commit"));
    append(r);
}

bool UpgradeJournal::backupInUse(const QString &backup) const
{
    QMutexLocker lock(&mutex_);
    return backups_.contains(backup);
}

void UpgradeJournal::releaseBackup(const QString &backup)
{
    QMutexLocker lock(&mutex_);
    backups_.remove(backup);
}

bool UpgradeJournal::settle(QList<Failure> *failures)
{
    QList<QJsonObject> records;
    {
        QMutexLocker lock(&mutex_);
        if (fd_ < 0 && !inMemory_)
            return true;
        records = records_;
    }
    int step = 0;
    const bool ok = settleRecords(records, &step, failures);
    QMutexLocker lock(&mutex_);
    if (fd_ >= 0) {
        if (ok)
            ::unlink(native(path_).constData());
        ::close(fd_); // a journal left behind is settled again at the next start
    }
    fd_ = -1;
    inMemory_ = false;
    records_.clear();
    backups_.clear();
    return ok;
}

// Part of the log module: it must not log through Qt's message functions.
#include "utils/log/FileLogRecorder.h"

#include "utils/crypto/StringCipher.h"
#include "utils/log/FileWriter.h"
#include "utils/standardpath/StandardPath.h"
#include "utils/utility/Utility.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QStringBuilder>

namespace {

// "app.ini" of the application folder as a JSON object; false when it cannot be read as one.
bool readAppIni(QJsonObject &object)
{
    QFile file(QStringLiteral("%1/%2").arg(getApplicationDirPath(), QStringLiteral("app.ini")));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    object = document.object();
    return true;
}

QString memberText(const QJsonObject &object, const QString &key)
{
    return object.value(key).toVariant().toString();
}

} // namespace

namespace {

// The local time of now as the sinks write it; worked out once a second per thread, since the
// conversion reads the zone data.
const QString &timeStamp()
{
    thread_local qint64 second = -1;
    thread_local QString stamp;
    const qint64 now = QDateTime::currentMSecsSinceEpoch() / 1000;
    if (now != second) {
        second = now;
        stamp = QDateTime::fromSecsSinceEpoch(now).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
    }
    return stamp;
}

} // namespace

QString logLineBody(const QString &msg, const QString &context)
{
    return QLatin1Char('[') % timeStamp() % QLatin1Char(']') % context % msg;
}

QString logFileLine(const QString &level, const QString &msg, const QString &context)
{
    return QLatin1Char('[') % level % QLatin1String("][") % timeStamp() % QLatin1Char(']') % context % msg;
}

FileLogRecorder::FileLogRecorder()
    : m_lock(std::make_shared<QRecursiveMutex>())
    , m_writer(std::make_shared<FileWriter>())
{
}

FileLogRecorder::~FileLogRecorder()
{
    close();
}

bool FileLogRecorder::openLogFile(const QString &fileName)
{
    QMutexLocker lock(m_lock.get());
    if (m_opened)
        return true;
    if (!m_writer)
        return false;
    QString dataLocation;
    if (!StandardPath::getDataLocationPath(dataLocation))
        return false;
    const QString folder = dataLocation + QStringLiteral("/logs/");
    if (!QDir(folder).exists() && !QDir().mkpath(folder))
        return false;
    QDir().mkpath(folder + QStringLiteral("zip/"));
    m_opened = m_writer->open(folder + fileName, isEncryptionOn(), cipherKey());
    return m_opened;
}

void FileLogRecorder::writeLines(const QVector<QString> &lines)
{
    QMutexLocker lock(m_lock.get());
    if (m_opened)
        m_writer->writeLines(lines);
}

void FileLogRecorder::flush()
{
    QMutexLocker lock(m_lock.get());
    if (m_writer)
        m_writer->flush();
}

void FileLogRecorder::close()
{
    QMutexLocker lock(m_lock.get());
    if (!m_opened)
        return;
    m_writer->close();
    m_writer.reset();
    m_opened = false;
}

bool FileLogRecorder::isEncryptionOn()
{
    QJsonObject ini;
    if (!readAppIni(ini))
        return false;
    return !(memberText(ini, QStringLiteral("evniornment")) == QLatin1String("test") &&
             memberText(ini, QStringLiteral("filelevel")) == QLatin1String("1"));
}

QByteArray FileLogRecorder::cipherKey()
{
    QJsonObject ini;
    if (readAppIni(ini)) {
        const QByteArray key = stringCipherKeyFromText(memberText(ini, QStringLiteral("stringCipherKey")));
        if (!key.isEmpty())
            return key;
    }
    return defaultStringCipherKey();
}

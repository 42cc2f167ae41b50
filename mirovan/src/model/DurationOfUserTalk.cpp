/*
 * Keeps the talk seconds in one nested map that is read from disk once, changed in memory, and
 * written back when saveRawData is called. The three editing methods turn an empty class id into
 * the current one, so setCurrentClassId has to come before calls that rely on it. A successful
 * load replaces the whole map, so it belongs before the first addDuration, whose seconds it would
 * otherwise drop.
 */
#include "model/DurationOfUserTalk.h"

#include "utils/standardpath/StandardPath.h"

#include <QByteArray>
#include <QDataStream>
#include <QDebug>
#include <QFile>
#include <QSaveFile>

DurationOfUserTalk *DurationOfUserTalk::instance()
{
    static DurationOfUserTalk *const store = new DurationOfUserTalk();
    return store;
}

QString DurationOfUserTalk::rawDataPath()
{
    // In the writable data folder, not the application folder: the programs never write into
    // their installation folder, which may be read-only.
    return getDataLocationPath() + QStringLiteral("/raw.data");
}

QByteArray DurationOfUserTalk::encode(const Durations &durations)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // encode and decode set the same stream version, so the bytes do not depend on the Qt version
    // that wrote them.
    stream.setVersion(QDataStream::Qt_5_5);
    stream << durations;
    return bytes;
}

bool DurationOfUserTalk::decode(const QByteArray &bytes, Durations &durations)
{
    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_5_5);
    Durations read;
    stream >> read;
    // A truncated or foreign file must not leave half a store behind.
    if (stream.status() != QDataStream::Ok || !stream.atEnd())
        return false;
    durations = read;
    return true;
}

void DurationOfUserTalk::load()
{
    if (m_loaded)
        return;
    // Set before the file is touched, so a failed read is not tried again by later calls.
    m_loaded = true;
    QFile file(rawDataPath());
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "DurationOfUserTalk::load: cannot open " + file.fileName();
        return;
    }
    if (!decode(file.readAll(), m_durations))
        qWarning().noquote() << "DurationOfUserTalk::load: " + file.fileName() + " is not a talk-time file, ignored";
}

void DurationOfUserTalk::saveRawData()
{
    const QString path = rawDataPath();
    // An empty store deletes the file; otherwise the next start would load the removed totals
    // again.
    if (m_durations.isEmpty()) {
        QFile::remove(path);
        qDebug() << "delete local raw data";
        return;
    }
    // Written aside and renamed, so an interrupted write never leaves a broken file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(encode(m_durations)) < 0 || !file.commit())
        qWarning().noquote() << "DurationOfUserTalk::saveRawData: writing " + path + " failed";
}

void DurationOfUserTalk::addDuration(const QString &userId, int secs, const QString &classId)
{
    const QString id = classId.isEmpty() ? m_currentClassId : classId;
    // Both lookups create missing entries at 0: a new user's first 30 seconds give 30, another 15
    // give 45. Being a reference, total also holds the new sum for the signal.
    qint32 &total = m_durations[id][userId];
    total += secs;
    if (id == m_currentClassId)
        emit sigDurationOfSpeekingTimeChanged(userId, total);
}

void DurationOfUserTalk::removeClass(const QString &classId)
{
    m_durations.remove(classId.isEmpty() ? m_currentClassId : classId);
}

void DurationOfUserTalk::removeUser(const QString &userId, const QString &classId)
{
    // Looked up with find, as operator[] would add an unknown class to the store.
    const auto found = m_durations.find(classId.isEmpty() ? m_currentClassId : classId);
    if (found != m_durations.end())
        found->remove(userId);
}

#include "plugins/LargeClassStudentInfo.h"

#include "utils/utility/Utility.h"

#include <QDebug>
#include <QMutex>

LargeClassStudentInfo *LargeClassStudentInfo::instance()
{
    static QMutex mutex;
    static LargeClassStudentInfo *info = nullptr;
    QMutexLocker lock(&mutex);
    if (!info)
        info = new LargeClassStudentInfo;
    return info;
}

void LargeClassStudentInfo::addStudent(const LargeClassStudent &record)
{
    m_students.insert(record.uid, record);
    m_order.append(record.uid);
}

bool LargeClassStudentInfo::getStudent(const QString &uid, LargeClassStudent &out) const
{
    auto it = m_students.constFind(uid);
    if (it == m_students.constEnd())
        return false;
    out = *it;
    return true;
}

void LargeClassStudentInfo::setOnline(const QString &uid, bool value)
{
    auto it = m_students.find(uid);
    if (it != m_students.end())
        it->online = value;
}

void LargeClassStudentInfo::setTalking(const QString &uid, bool value)
{
    auto it = m_students.find(uid);
    if (it != m_students.end())
        it->talking = value;
}

void LargeClassStudentInfo::setTalkNum(const QString &uid, int value)
{
    auto it = m_students.find(uid);
    if (it != m_students.end())
        it->talkNum = value;
}

void LargeClassStudentInfo::updateMuteState(const QString &uid, bool muted)
{
    auto it = m_students.find(uid);
    if (it == m_students.end())
        return;
    it->muted = muted;
    qInfo().noquote() << "LargeClassStudentInfo mute user:" << uid << muted;
}

void LargeClassStudentInfo::setAllMuteState(bool muted)
{
    for (LargeClassStudent &record : m_students)
        record.muted = muted;
}

template<typename Setter> void LargeClassStudentInfo::setEach(const QString &uid, Setter setter)
{
    if (!uid.isEmpty()) {
        auto it = m_students.find(uid);
        if (it != m_students.end())
            setter(*it);
        return;
    }
    for (const QString &id : qAsConst(m_order)) {
        LargeClassStudent &record = m_students[id];
        if (record.uid.isEmpty())
            record.uid = id;
        setter(record);
    }
}

void LargeClassStudentInfo::setHandup(const QString &uid, bool value)
{
    setEach(uid, [value](LargeClassStudent &record) { record.handup = value; });
}

void LargeClassStudentInfo::setCanTalk(const QString &uid, bool value)
{
    setEach(uid, [value](LargeClassStudent &record) { record.canTalk = value; });
}

int LargeClassStudentInfo::onlineCount() const
{
    int count = 0;
    for (const LargeClassStudent &record : m_students)
        count += record.online ? 1 : 0;
    return count;
}

void LargeClassStudentInfo::clear()
{
    m_students.clear();
    m_order.clear();
    m_displayOrder.clear();
}

namespace {
QString flag(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}
} // namespace

QString LargeClassStudentInfo::memberDataJs()
{
    m_displayOrder = m_order;
    int n = m_displayOrder.size();
    int i = 0;
    while (i < n) {
        const LargeClassStudent record = m_students.value(m_displayOrder.at(i));
        if (record.talking) {
            m_displayOrder.move(i, 0);
            ++i;
        } else if (record.canTalk || record.muted) {
            ++i;
        } else {
            m_displayOrder.move(i, m_displayOrder.size() - 1);
            --n;
        }
    }
    QStringList rows;
    rows.reserve(m_displayOrder.size());
    for (const QString &uid : qAsConst(m_displayOrder)) {
        auto it = m_students.constFind(uid);
        if (it == m_students.constEnd() || !it->online)
            continue;
        // One pass of arg(): a value holding "%5" is not filled in again.
        rows.append(QStringLiteral("{'uid':'%1', 'uname':'%2', 'avatar':'%3', 'muted':'%4','device':%5, "
                                   "'talkNum': %6, 'handup': %7, 'canTalk': %8, 'talking': %9}")
                        .arg(escapeScriptText(it->uid), base64EncodeText(it->uname), escapeScriptText(it->avatar),
                             it->muted ? QStringLiteral("true") : QStringLiteral("false"), QString::number(it->device),
                             QString::number(it->talkNum), flag(it->handup), flag(it->canTalk), flag(it->talking)));
    }
    return QStringLiteral("{'data':[%1]}").arg(rows.join(QLatin1Char(',')));
}

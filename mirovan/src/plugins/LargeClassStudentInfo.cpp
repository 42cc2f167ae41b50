/*
 * Holds the student records in a hash by uid and, beside it, a list of uids that gives the hash
 * its order of arrival. Setters change flags on records already there, and memberDataJs turns the
 * current flags into the rows for the member list page. The display order is worked out afresh
 * from the arrival order on each such call, so flag changes need no sorting of their own.
 */
#include "plugins/LargeClassStudentInfo.h"

#include "logtext/LoggedMessage.h"
#include "utils/utility/Utility.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

void LargeClassStudentInfo::addStudent(const LargeClassStudent &record)
{
    // A known uid keeps its place: listing it twice would give the page two rows of one student.
    if (!m_students.contains(record.uid))
        m_order.append(record.uid);
    m_students.insert(record.uid, record);
}

// The reference points into the hash and is valid only while the record stays there; clear ends
// it. An inserted record gets its uid at once, so its key and its own uid agree.
LargeClassStudent &LargeClassStudentInfo::student(const QString &uid)
{
    LargeClassStudent &record = m_students[uid];
    if (record.uid.isEmpty())
        record.uid = uid;
    return record;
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
    // find instead of the index operator, which would insert an empty record for an unknown uid.
    // The other single setters do the same.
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
    qInfo().noquote() << "LargeClassStudentInfo mute user:" << loggedMessage(uid) << muted;
}

// Touches the records present now; a student added later brings the muted value of his own record.
void LargeClassStudentInfo::setAllMuteState(bool muted)
{
    for (LargeClassStudent &record : m_students)
        record.muted = muted;
}

// Shared by setHandup and setCanTalk. A given uid changes that one record if it exists; an empty
// uid walks the arrival order, whose uids have records because addStudent fills both containers
// and clear empties both.
template<typename Setter> void LargeClassStudentInfo::setEach(const QString &uid, Setter setter)
{
    if (!uid.isEmpty()) {
        auto it = m_students.find(uid);
        if (it != m_students.end())
            setter(*it);
        return;
    }
    for (const QString &id : qAsConst(m_order))
        setter(student(id));
}

void LargeClassStudentInfo::setHandup(const QString &uid, bool value)
{
    setEach(uid, [value](LargeClassStudent &record) { record.handup = value; });
}

void LargeClassStudentInfo::setCanTalk(const QString &uid, bool value)
{
    setEach(uid, [value](LargeClassStudent &record) { record.canTalk = value; });
}

// Counted from the online flags at each call; the member count reported by the server is stored
// apart and plays no part here.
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

// Sorts in place in one pass. For A, B, C, D with B talking and C allowed to talk, A goes to the
// end (B, C, D, A), B and C stay, D goes to the end, giving B, C, A, D. Each talker is put in
// front of the earlier ones, so two talkers A and B come out as B, A.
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
            // The next uid slides into place i, so i stays; n shrinks so that those already moved
            // to the end are not looked at again.
            m_displayOrder.move(i, m_displayOrder.size() - 1);
            --n;
        }
    }
    QJsonArray rows;
    for (const QString &uid : qAsConst(m_displayOrder)) {
        auto it = m_students.constFind(uid);
        // An offline student keeps his record and his place in the order but gets no row.
        if (it == m_students.constEnd() || !it->online)
            continue;
        // muted goes out as the text true or false, while the other flags go out as the numbers 0
        // and 1.
        rows.append(QJsonObject{{QStringLiteral("uid"), it->uid},
                                {QStringLiteral("uname"), base64EncodeText(it->uname)},
                                {QStringLiteral("avatar"), it->avatar},
                                {QStringLiteral("muted"), it->muted ? QStringLiteral("true") : QStringLiteral("false")},
                                {QStringLiteral("device"), it->device},
                                {QStringLiteral("talkNum"), it->talkNum},
                                {QStringLiteral("handup"), it->handup ? 1 : 0},
                                {QStringLiteral("canTalk"), it->canTalk ? 1 : 0},
                                {QStringLiteral("talking"), it->talking ? 1 : 0}});
    }
    // Written as JSON, not as text in single quotes: a uid or picture address holding a quote
    // would end its string there and run as script. The page evaluates JSON as the same object
    // once the two line separators JSON leaves raw are escaped.
    QString text = QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("data"), rows}}).toJson(QJsonDocument::Compact));
    text.replace(QChar(0x2028), QStringLiteral("\\u2028"));
    text.replace(QChar(0x2029), QStringLiteral("\\u2029"));
    return text;
}

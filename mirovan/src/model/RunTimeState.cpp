/*
 * Answers the questions about the running client that need more than a stored flag: the entered
 * classes as text, the time spent in the room, and the changes in the teacher's presence, which it
 * passes to modelHost().
 */
#include "model/RunTimeState.h"

#include "ClientContext.h"
#include "model/ModelHost.h"
#include "model/User.h"

#include <QDebug>
#include <QStringList>
#include <algorithm>
#include <limits>

QString RunTimeState::enteredClassIdsText() const
{
    if (m_enteredClassIds.isEmpty())
        return QStringLiteral("undef");
    // The set has no fixed order, so the same ids may be joined in a different order.
    return QStringList(m_enteredClassIds.cbegin(), m_enteredClassIds.cend()).join(QLatin1Char('_'));
}

qint32 RunTimeState::msecsSinceEnterClassRoom() const
{
    if (!m_enterClassRoomTime.isValid())
        return 0;
    // Clamped rather than cut to 32 bits, so a very long stay never reads as a short one.
    const qint64 elapsed = m_enterClassRoomTime.msecsTo(QDateTime::currentDateTime());
    // The upper limit is about 24.8 days: a stay of 30 days, 2592000000 ms, gives 2147483647,
    // where a plain cut would give -1702967296.
    return static_cast<qint32>(std::clamp<qint64>(elapsed, std::numeric_limits<qint32>::min(),
                                                  std::numeric_limits<qint32>::max()));
}

void RunTimeState::setTimetableLoaded()
{
    m_timetableLoaded = true;
    qDebug() << "Timetable loaded";
}

void RunTimeState::setTeacherOnlineState(bool online, const QString &reason)
{
    ClientContext *context = ClientContext::instance();
    const User *user = context ? context->getCurrentUser() : nullptr;
    // A teacher's own client keeps the flag without announcing anything.
    const bool watcher = user && !user->isTeacher();
    // Announced only on a change, so repeating the same state stays silent.
    if (watcher && online && !m_teacherOnline) {
        modelHost().announceTeacher(ModelHost::TeacherNotice::Joined);
    } else if (watcher && !online && m_teacherOnline) {
        if (reason == QLatin1String("logout"))
            modelHost().announceTeacher(ModelHost::TeacherNotice::Left);
        else if (reason == QLatin1String("offline"))
            modelHost().announceTeacher(ModelHost::TeacherNotice::WentOffline);
    }
    // Stored last, as the tests above compare with the previous state.
    m_teacherOnline = online;
}

#pragma once
// Facts about the running client that several subsystems test: in a classroom or not, the
// teacher's presence, when the current classroom was entered and which classes were entered
// since start. Owned by ClientContext; main thread only.
#include <QDateTime>
#include <QSet>
#include <QString>

class RunTimeState
{
public:
    bool isInRoom() const { return m_inRoom; }
    void setInRoom(bool inRoom) { m_inRoom = inRoom; }

    void addEnteredClassId(const QString &classUniqueId) { m_enteredClassIds.insert(classUniqueId); }
    // The entered ids joined with "_"; "undef" before the first class.
    QString enteredClassIdsText() const;

    void setClassUniqueId(const QString &id) { m_classUniqueId = id; }
    QString classUniqueId() const { return m_classUniqueId; }

    void setEnterClassRoomTime(const QDateTime &time) { m_enterClassRoomTime = time; }
    // Milliseconds since the classroom was entered; 0 before the first one.
    qint32 msecsSinceEnterClassRoom() const;

    void setTimetableLoaded();
    bool isTimetableLoaded() const { return m_timetableLoaded; }

    // Announces the teacher's arrival and departure to a non-teacher client.
    void setTeacherOnlineState(bool online, const QString &reason);
    bool isTeacherOnline() const { return m_teacherOnline; }

private:
    bool m_inRoom = false;
    QSet<QString> m_enteredClassIds;
    QString m_classUniqueId;
    QDateTime m_enterClassRoomTime;
    bool m_teacherOnline = false;
    bool m_timetableLoaded = false;
};

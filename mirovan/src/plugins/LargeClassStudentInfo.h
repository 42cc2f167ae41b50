#pragma once
// The process-wide model of a large class's students as the member list shows them: one record
// per student, the order of arrival, the member count the server reported, and what the member
// list page was last told about talking and chatting. GUI thread only.
#include "utils/SafeSingleton.h"

#include <QHash>
#include <QString>
#include <QStringList>

struct LargeClassStudent
{
    QString uid;
    QString uname;
    QString avatar;
    bool muted = false;
    bool online = true;
    bool talking = false;
    bool handup = false;
    int talkNum = 0;
    bool canTalk = false;
    int device = 0;
};

class LargeClassStudentInfo : public SafeSingleton<LargeClassStudentInfo>
{
public:
    // Stores the record under its uid, replacing an earlier one; a new uid joins the order.
    void addStudent(const LargeClassStudent &record);
    // The record of the uid, an empty one inserted when absent.
    LargeClassStudent &student(const QString &uid);
    bool contains(const QString &uid) const { return m_students.contains(uid); }
    bool getStudent(const QString &uid, LargeClassStudent &out) const;
    QStringList order() const { return m_order; }

    // Setters of one known uid; unknown uids are ignored.
    void setOnline(const QString &uid, bool value);
    void setTalking(const QString &uid, bool value);
    void setTalkNum(const QString &uid, int value);
    void updateMuteState(const QString &uid, bool muted);
    void setAllMuteState(bool muted);
    // An empty uid sets the flag of every student in the order.
    void setHandup(const QString &uid, bool value);
    void setCanTalk(const QString &uid, bool value);

    bool isTalking(const QString &uid) const { return m_students.value(uid).talking; }
    bool isHandup(const QString &uid) const { return m_students.value(uid).handup; }
    bool canTalk(const QString &uid) const { return m_students.value(uid).canTalk; }
    int talkNum(const QString &uid) const { return m_students.value(uid).talkNum; }
    int onlineCount() const;

    void setMemberCount(int count) { m_memberCount = count; }
    int memberCount() const { return m_memberCount; }
    void setChatBlocked(bool blocked) { m_chatBlocked = blocked; }
    bool isChatBlocked() const { return m_chatBlocked; }
    void setTalkBlocked(bool blocked) { m_talkBlocked = blocked; }
    bool isTalkBlocked() const { return m_talkBlocked; }

    // Records and orders go; the member count and the two switches stay.
    void clear();
    // {"data":[rows]} of the online students, written as JSON: talking first, then those who may
    // talk or are muted in arrival order, then the rest. Names are Base64.
    QString memberDataJs();

private:
    friend class SafeSingleton<LargeClassStudentInfo>;
    LargeClassStudentInfo() = default;
    template<typename Setter> void setEach(const QString &uid, Setter setter);

    QHash<QString, LargeClassStudent> m_students;
    QStringList m_order;
    QStringList m_displayOrder;
    int m_memberCount = 0;
    bool m_chatBlocked = false;
    bool m_talkBlocked = false;
};

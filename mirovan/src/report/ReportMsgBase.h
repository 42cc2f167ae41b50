#pragma once
// The common part of every report beacon: who, on what machine, in which class. A message is
// made on the heap by a report function or module, filled, and handed to
// ReportManager::reportMessage, which stamps id and time, builds base + channel + "?" + query
// and deletes it. Subclasses extend the query by overriding toQueryString.
#include <QString>

class ReportMsgBase
{
public:
    virtual ~ReportMsgBase() = default;

    // id, time, guid, uid, os, instid, utype, cv, platform, framework, uname, uphone, osv,
    // uemail, instid_type, category, course_id, lid, lessonType, lesson_state, in that order.
    virtual QString toQueryString() const;

    void setId(int id) { m_id = id; }
    void setTime(const QString &time) { m_time = time; }
    void setGuid(const QString &guid) { m_guid = guid; }
    void setUid(const QString &uid) { m_uid = uid; }
    void setUname(const QString &uname) { m_uname = uname; }
    void setUphone(const QString &uphone) { m_uphone = uphone; }
    void setUtype(const QString &utype) { m_utype = utype; }
    void setInstId(int instId) { m_instId = instId; }
    void setInstIdText(const QString &text) { m_instIdText = text; }
    void setOs(const QString &os) { m_os = os; }
    void setOsv(const QString &osv) { m_osv = osv; }
    void setCv(const QString &cv) { m_cv = cv; }
    void setChannel(const QString &channel) { m_channel = channel; }
    QString channel() const { return m_channel; }
    void setPlatform(const QString &platform) { m_platform = platform; }
    void setUemail(const QString &uemail) { m_uemail = uemail; }
    void setCategory(const QString &category) { m_category = category; }
    void setCourseId(const QString &courseId) { m_courseId = courseId; }
    void setLid(const QString &lid) { m_lid = lid; }
    void setLessonType(const QString &lessonType) { m_lessonType = lessonType; }
    void setLessonState(const QString &lessonState) { m_lessonState = lessonState; }

private:
    int m_id = 0;
    QString m_time;
    QString m_guid;
    QString m_uid;
    QString m_uname;
    QString m_uphone;
    QString m_utype;
    int m_instId = 0;
    QString m_instIdText;
    QString m_os;
    QString m_osv;
    QString m_cv;
    QString m_channel;
    QString m_platform;
    QString m_uemail;
    QString m_category;
    QString m_courseId;
    QString m_lid;
    QString m_lessonType;
    QString m_lessonState;
};

#pragma once
// The record of the one class the client is in: parsed from the class JSON text, refreshed from
// the server's replies, and owner of the two class actions that start and end the lesson.
#include "model/ModelHost.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

class Json;

class ClassEntry : public QObject
{
    Q_OBJECT
public:
    // Result of start(): started or start requested, refused or failed, refused for a future date.
    enum StartClassResult {
        StartClassOk = 0,
        StartClassFailed = 1,
        StartClassDateRefused = 2,
    };

    explicit ClassEntry(const QString &classJson);

    // The light-weight keys: actual start and end times, the student list, backup slide urls.
    void dealLiteWeight(Json &json);
    bool isValid() const { return !m_id.isEmpty(); }

    QString getId() const { return m_id; }
    void setId(const QString &id) { m_id = id; }
    QString getRoomId() const { return m_roomId; }
    void setRoomId(const QString &roomId) { m_roomId = roomId; }
    QString getType() const { return m_type; }
    void setType(const QString &type) { m_type = type; }
    QString getTitle() const { return m_title; }
    QDateTime startTime() const { return m_startTime; }
    QDateTime getEndTime() const { return m_endTime; }
    QDateTime getActualStartTime() const { return m_actualStartTime; }
    void setActualStartTime(const QDateTime &time) { m_actualStartTime = time; }
    QDateTime getActualEndTime() const { return m_actualEndTime; }
    void setActualEndTime(const QDateTime &time) { m_actualEndTime = time; }
    int getInitialStatus() const { return m_initialStatus; }
    void setInitialStatus(int status) { m_initialStatus = status; }
    // 1 not started, 2 in class, 3 ended, 4 the server's fourth state, 0 unknown.
    int getStatus() const { return m_status; }
    void setStatus(int status) { m_status = status; }
    QString getCategory() const { return m_category; }
    // Also moves the client's class mode to the new category.
    void setCategory(const QString &category);
    int getElapsedSeconds() const { return m_elapsedSeconds; }
    void setElapsedSeconds(int seconds) { m_elapsedSeconds = seconds; }
    int section() const { return m_section; }
    QString getTeacherId() const { return m_teacherId; }
    void setTeacherId(const QString &id) { m_teacherId = id; }
    QString getTeacherName() const { return m_teacherName; }
    void setTeacherName(const QString &name) { m_teacherName = name; }
    QDateTime getLocalStartTime() const { return m_localStartTime; }
    QDateTime getLocalEndTime() const { return m_localEndTime; }
    int getInstitutionId() const { return m_institutionId; }
    QString getLessonSlideUrl() const { return m_lessonSlideUrl; }
    QStringList getBackupSlideUrls() const { return m_backupSlideUrls; }
    int getLessonType() const { return m_lessonType; }
    QString command() const { return m_command; }
    void setCommand(const QString &command) { m_command = command; }
    bool isSpeedClass() const { return m_isSpeedClass; }
    bool needLianMai() const { return m_needLianMai; }
    int getRecordMode() const { return m_recordMode; }
    void setRecordMode(int mode) { m_recordMode = mode; }
    bool isSameCityClass() const { return m_isSameCityClass; }
    void setSameCityClass(bool sameCity) { m_isSameCityClass = sameCity; }

    // Institution classes are light-weight: the start page's web side starts and ends them.
    bool hasInstitution() const { return m_institutionId > 0; }
    bool isExperienceLesson() const { return m_lessonType == 2; }
    bool isCommandLesson() const { return m_lessonType == 4; }
    void markCommandLesson() { m_lessonType = 4; }
    bool isNotEnded() const { return m_status == 1 || m_status == 2; }

    // The id, joined with the institution id for a light-weight class.
    QString getClassUniqueId() const;
    int getClassType() const;
    int getClassMode() const;
    // Inline so the business replies' reader shares the table without linking the class record.
    static int statusFromServer(int serverStatus)
    {
        return serverStatus >= 0 && serverStatus <= 3 ? serverStatus + 1 : 0;
    }
    QString getDisplayTime() const;
    static QString getExperienceTitle(const QString &category);

    // Moves a server-clock time onto the local clock, given the server's current time.
    void setLocalStartTime(const QDateTime &start, const QDateTime &serverNow);
    void setLocalEndTime(const QDateTime &end, const QDateTime &serverNow);
    void setLocalEndTime(const QDateTime &end);
    void setServerTime(const QString &serverTime);

    // err receives the business result status, or 1 for a light-weight request.
    StartClassResult start(int &err);
    bool end(int &err);

signals:
    void signal_classActionException(QString message);

public slots:
    void classActionReturned(const ModelHost::ClassAnswer &result);
    void classStatusReturned(const ModelHost::ClassAnswer &result);
    void onLightWeightStartClassResponse(QString classId, bool success, QString message);
    void onLightWeightEndClassResponse(QString classId, bool success, QString message);

private:
    bool isOwnResult(const ModelHost::ClassAnswer &result) const;
    // A reply without a known class status keeps the last known one: a refusal must not leave the
    // class neither startable nor endable.
    void applyServerStatus(int classStatus);

    QString m_id;
    QString m_roomId;
    QString m_type;
    QString m_title;
    QDateTime m_startTime;
    QDateTime m_endTime;
    QDateTime m_actualStartTime;
    QDateTime m_actualEndTime;
    int m_initialStatus = 0;
    int m_status = 0;
    QString m_category;
    int m_elapsedSeconds = 0;
    int m_section = 0;
    QString m_teacherId;
    QString m_teacherName;
    QDateTime m_localStartTime;
    QDateTime m_localEndTime;
    int m_institutionId = 0;
    QString m_lessonSlideUrl;
    QStringList m_backupSlideUrls;
    int m_lessonType = 0;
    QString m_command;
    bool m_isSpeedClass = false;
    bool m_needLianMai = false;
    int m_recordMode = 0;
    bool m_isSameCityClass = false;
};

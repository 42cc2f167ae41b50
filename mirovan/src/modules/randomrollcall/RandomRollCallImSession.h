#pragma once
// The random roll call's tool session: turns the received "randomrollcall" commands into
// signals and sends the teacher's picks and close with the student list of the teacher's page.
// Only the teacher's or an assistant's commands reach it (the classroom session's check).
#include "adapter/imsession/ImSessionToolBase.h"

#include <QJsonArray>

class RandomRollCallImSession : public ImSessionToolBase
{
    Q_OBJECT
public:
    RandomRollCallImSession();

    QString apiName() const override;
    void dealRecvMessage(const QString &message, const QString &senderId) override;

    void setStudentList(const QJsonArray &list) { m_studentList = list; }
    QJsonArray studentList() const { return m_studentList; }
    void sendStart(const QString &studentId);
    void sendClose();

signals:
    void signal_randomRollCallShow();
    // studentlist: the list as indented JSON text.
    void signal_randomRollCallStart(QString rollcallid, QString studentlist);
    void signal_randomRollCallClose();

private:
    QJsonArray m_studentList;
};

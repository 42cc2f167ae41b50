#pragma once
// Entry point for small text values kept locally, bound to the current user (never expiring)
// or to the current class (expiring a day after their last write), and the load chain that
// brings a class's values and documents back when the class is entered.
#include "utils/SafeSingleton.h"

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QVector>

class User;

class StateLocalSaver : public QObject, public ns_utils::SafeSingletonEx<StateLocalSaver>
{
    Q_OBJECT
public:
    void init();
    void uninit();

    static void saveDataBindCourse(const QString &key, const QString &value, bool neverExpire);
    static QString getDataBindCourse(const QString &key);
    // Refused until the user's values are loaded.
    static void saveDataBindUser(const QString &key, const QString &value, bool neverExpire);
    static QString getDataBindUser(const QString &key);
    static bool isUserDataReady() { return userDataReady; }

    // Loads the current class's values, then its documents; signal_classSaveDataReadFinished
    // follows. Nothing without a current class.
    void initClassSaveData();
    void resetClassSaveData();
    QString institutionId() const { return m_institutionId; }
    QString classId() const { return m_classId; }

signals:
    void signal_classSaveDataReadFinished();

private slots:
    void slot_onUserLogIn(QString userId);
    void slot_onUserLogOut();
    void slot_onCommondata_read_finished();
    void slot_onClassCommonData_read_finished();
    void slot_onClassDocData_read_finished();

private:
    friend class ns_utils::SafeSingletonEx<StateLocalSaver>;
    StateLocalSaver() = default;
    static const User *readyUser(const char *operation, const QString &key);

    static bool userDataReady;
    QString m_institutionId;
    QString m_classId;
    QVector<QMetaObject::Connection> m_connections;
};

#pragma once
// Entry point for small per-user and per-class values kept locally; remembers which class its
// per-class values belong to. Values are held in memory until the databases exist.
#include "utils/SafeSingleton.h"

#include <QHash>
#include <QMetaObject>
#include <QObject>
#include <QString>

class StateLocalSaver : public QObject, public SafeSingletonEx<StateLocalSaver>
{
    Q_OBJECT
public:
    void init();
    void uninit();

    QString getDataBindCourse(const QString &key) const;
    void saveDataBindCourse(const QString &key, const QString &value, int flag = 0);
    QString getDataBindUser(const QString &key) const;
    void saveDataBindUser(const QString &key, const QString &value);

    // Binds the per-class values to the current class; signal_classSaveDataReadFinished follows
    // from the event loop once they are read.
    void initClassSaveData();
    QString institutionId() const { return m_institutionId; }
    QString classId() const { return m_classId; }

signals:
    void signal_classSaveDataReadFinished();

private:
    friend class SafeSingletonEx<StateLocalSaver>;
    StateLocalSaver() = default;
    void onUserLogin(const QString &userId);
    QString courseKey(const QString &key) const;
    QString userKey(const QString &key) const;

    QString m_institutionId;
    QString m_classId;
    QHash<QString, QString> m_values;
    QMetaObject::Connection m_loginConnection;
};

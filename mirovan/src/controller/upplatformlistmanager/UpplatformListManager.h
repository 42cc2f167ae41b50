#pragma once
// On a student's client, the set of users whose seats the teacher has taken on stage (into
// floating video windows); for each of their remote streams the teacher is asked for the
// stream's geometry. Inert in one-to-many classes.
#include "model/StreamTypes.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class User;

// A stream holder of the student board as the on-stage list reads it.
struct UpplatformStreamHolder
{
    QPointer<User> user; // null once the member left
    QString streamUrl;
    StreamType streamType = StreamTypeNone;
    VideoSourceType sourceType = VideoSourceRemotePlayer;
};

class UpplatformListManager : public QObject
{
    Q_OBJECT
public:
    // Borrows the board's holder list: the board owns it and destroys this manager first.
    explicit UpplatformListManager(const QList<UpplatformStreamHolder> &streamHolders, QObject *parent = nullptr);

    void start();
    void stop();
    bool isUpPlatform(const QString &userId) const;
    void changUpPlatform(const QString &userId, bool up);

public slots:
    void slot_teacherJoined(const QString &message);
    void slot_teacherJoinedAck(const QString &message);
    void slot_userLeft(const QString &message);
    // Replaces the set with the list of a "floatstream" message; only the class's teacher or an
    // assistant may send one.
    void slot_uploadPlatformList(const QString &message, const QString &senderId = QString());

private:
    bool isInert() const;
    bool isOldTeacherVersion() const;
    void requestGeometries();
    void disconnectAll();

    const QList<UpplatformStreamHolder> &m_streamHolders;
    QHash<QString, bool> m_onStage;
    QString m_teacherVersion = QStringLiteral("2");
};

#pragma once
// What a teacher does with a seat's bar buttons, for code that only knows user ids (the web-page
// dialogs): switch a student's microphone or camera, reward students. It acts only on the
// teacher's client, only on students present in the class, and rewards a bounded count.
#include <QObject>
#include <QString>

class ControlDevice : public QObject
{
    Q_OBJECT
public:
    // The most stars one reward may give, and the most students one reward may name.
    static constexpr int kMaxRewardCount = 100;
    static constexpr int kMaxRewardStudents = 200;

    ControlDevice() = default;

    void toggleMic(const QString &userId);
    void toggleCamera(const QString &userId);
    void reward(const QString &userIds, int count, bool flag);
};

#pragma once
// What a teacher does with a seat's bar buttons, for code that only knows user ids (the web-page
// dialogs): switch a student's microphone or camera, reward students. The dialogs decide whether
// the page may ask and whether a switch is wanted; each call reads the class's current state.
#include <QObject>
#include <QString>

class ControlDevice : public QObject
{
    Q_OBJECT
public:
    ControlDevice() = default;

    void toggleMic(const QString &userId);
    void toggleCamera(const QString &userId);
    // userIds: comma-separated; count and flag go to the class reward unchanged.
    void reward(const QString &userIds, int count, bool flag);
};

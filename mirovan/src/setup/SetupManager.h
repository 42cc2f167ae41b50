#pragma once
// The per-user video options of the client, and a teacher's options kept in step with the
// teacher's account on the business server: mirroring of the own and of the students' video,
// automatic rewards, the camera rotation per camera and the preview's render mode. A teacher's
// change applies only once the server confirmed it; every client takes the class teacher's
// options when its message channel logs in (a student only the students' mirror). Main thread.
#include "utils/SafeSingleton.h"

#include <QObject>
#include <QString>

class SetupManager : public QObject, public SafeSingleton<SetupManager>
{
    Q_OBJECT
public:
    bool isMirrorOn() const;
    bool isStudentMirrorOn() const;
    bool isBeautyOn() const;
    // The class controller's switch, not the stored text.
    bool isAutoRewardOn() const;
    int cameraRotation(const QString &cameraId) const;
    int localRenderMode() const;
    bool isMirrorPending() const { return mirrorPending; }
    bool isStudentMirrorPending() const { return studentMirrorPending; }
    bool isAutoRewardPending() const { return autoRewardPending; }

    // A teacher's change: sent to the server; applied by its answer.
    void setMirror(bool on);
    void setStudentMirror(bool on);
    void setAutoReward(bool on);
    void rotateCamera(const QString &cameraId);
    void setLocalRenderMode(int mode);
    // The user's own choice, kept locally; the server never sets it.
    void setBeauty(bool on);
    void requestTeacherSetting();

signals:
    void signals_updateMirrorUI(bool on);
    void signals_updateMirrorStudentUI(bool on);
    void signals_updateBeautyUI(bool on);
    void signals_updateAutoRewardUI(bool on);
    void signals_updateRenderMode();

public slots:
    void slot_getTeacherSetting(QString text);
    void slot_sendTeacherSetting(bool success, QString key, QString value);
    void slot_mirrorCommand(bool on);
    void slot_studentMirrorCommand(bool on);
    void slot_streamConnected();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    friend class SafeSingleton<SetupManager>;
    SetupManager();

    // The business service of the moment, its answers connected to this manager once.
    class BusinessService *business();
    void applyConfirmed(const QString &key, const QString &value);

    bool mirrorPending = false;
    bool studentMirrorPending = false;
    bool autoRewardPending = false;
    bool teacherSettingRequested = false;
    bool streamConnectDeferred = false;
    int timerId = 0;
};

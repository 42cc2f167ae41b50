#pragma once
// The narrow column of class-wide buttons at the left end of each 32-seat layout: switch the
// seat layout, mute, authorise and reward all students. It only sends requests and keeps each
// button's face in line with the class.
#include <QFrame>

class ClassEntry;
class QToolButton;
class QVBoxLayout;

class ActorsSmall32ClassTeacherBtnFrame : public QFrame
{
    Q_OBJECT
public:
    explicit ActorsSmall32ClassTeacherBtnFrame(QWidget *parent = nullptr);

    virtual void setup();
    void setLayoutSwitchVisible(bool visible);
    void setLayoutSwitchFace(bool sixSeats);
    QToolButton *button(const QString &name) const;

public slots:
    void slot_muteAllAudio();
    void slot_updateMuteAllAudio();
    void slot_authorizeAll();
    void slot_rewardAll();
    void slot_classStatusUpdated(const ClassEntry *classEntry);
    void slot_classStarted(const ClassEntry *classEntry);
    void slot_classEnd(const ClassEntry *classEntry);

private:
    QToolButton *addButton(const QString &name, const QString &icon, const QString &tipKey);
    void setFace(const QString &name, const QString &icon, const QString &tipKey);
    void updateMuteFace();
    void updateAuthorizeFace();
    void followClass(const ClassEntry *classEntry);

    QVBoxLayout *layout_ = nullptr;
    bool setUp_ = false;
};

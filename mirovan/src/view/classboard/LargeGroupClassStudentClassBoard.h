#pragma once
// The student's board of a large group class: a group-rank button that opens the group ranking
// page, the name plate of the student's own group (its name comes from the group join request
// through the group registry), and the registry cleared when the student leaves. Main thread only.
#include "view/classboard/StudentClassBoard.h"

#include <QPointer>

class LargeGroupClassGroupNameButton;
class QPushButton;
class WebUIDialog;

class LargeGroupClassStudentClassBoard : public StudentClassBoard
{
    Q_OBJECT
public:
    explicit LargeGroupClassStudentClassBoard(QWidget *parent);

    QPushButton *rankButton() const;
    LargeGroupClassGroupNameButton *groupNamePlate() const;
    // The open group ranking page; null while none is open.
    WebUIDialog *rankPage() const;
    // The address of the group ranking page for the current class and user.
    static QString groupRankUrl();

public slots:
    void joinClassRoom(QString roomId) override;
    void exitClassRoom(eLeaveFrom leaveMode = eLeaveFrom(0)) override;
    void onStudentRankButtonClicked();
    void onAudioSettionButtonClicked();

protected slots:
    void classStatusUpdated(const ClassEntry *classEntry) override;
    void contentFrameResized() override;
    void classStarted(const ClassEntry *classEntry) override;
    void classEnd(const ClassEntry *classEntry) override;

protected:
    QFrame *createContentFrame() override;
    void maskContentFrame(const QString &textKey, bool classInfo) override;
    void unmaskContentFrame() override;

    QPushButton *createStudentRankButton();
    QPushButton *createAudioSettingButton();

private:
    QPushButton *createBoardButton(const QString &name, const QString &picture);

    QPointer<QPushButton> m_rankButton;
    // Never made in this client; every use is guarded.
    QPointer<QPushButton> m_audioSettingButton;
    QPointer<LargeGroupClassGroupNameButton> m_groupNamePlate;
    QPointer<WebUIDialog> m_rankPage;
};

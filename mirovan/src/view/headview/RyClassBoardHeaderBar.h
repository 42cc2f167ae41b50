#pragma once
// The edition's 44-pixel classroom header bar: course information, the class name with its id
// (a click copies the id), the class clock, the teacher's start/end button, the action frame,
// minimise and exit. Disabled until the class controller's command controller enables it.
#include "view/headview/ClassBoardHeaderBar.h"

#include <QPointer>

class ClassStatusFrame;
class QFrame;
class QPushButton;
class RyClassBoardActionFrame;

class RyClassBoardHeaderBar : public ClassBoardHeaderBar
{
    Q_OBJECT
public:
    explicit RyClassBoardHeaderBar(QWidget *parent = nullptr);

    QWidget *networkStatusButton() override;
    QPoint startButtonPosition() override;
    void setup() override;
    void resetup() override;
    void reset() override;
    void setCurrentClass(const ClassEntry *classEntry) override;
    void classStarted(const ClassEntry *classEntry) override;
    void classEnd(const ClassEntry *classEntry) override;
    void classStatusUpdated(const ClassEntry *classEntry) override;
    ClassBoardActionFrame *actionFrame() override;
    void setRecording(bool recording) override;

    ClassStatusFrame *statusFrame() const { return statusFrame_; }
    QString classId() const { return classId_; }

protected slots:
    void toggleClass();
    void updateStartButtonStatus(const ClassEntry *classEntry, int result);
    void exitClassRoom() override;
    void slot_courseInfo();
    void SetClassBtnSheet(bool bStartClass);
    void slot_classNameLabelClicked();

protected:
    void enterEvent(QEvent *event) override;

private:
    void updateClassStatusLabel(const ClassEntry *classEntry);

    ClassStatusFrame *statusFrame_ = nullptr;
    RyClassBoardActionFrame *actionFrame_ = nullptr;
    QFrame *startButtonContainer_ = nullptr;
    QPushButton *startButton_ = nullptr;
    QString classId_;
};

#pragma once
// The teacher's class-wide actions from the floating tool bar's user-tool button: authorise all
// students, withdraw every authorisation, reward all. Which appear is configured per class mode
// ("ui.controlBar.buttons"); each is announced for the class board to carry out.
#include "view/common/basepopupview/BasePopupView.h"

class QStringList;
class QToolButton;
class TeacherClassController;

class UserToolCasePopup : public BasePopupView
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 34;

    explicit UserToolCasePopup(QWidget *parent = nullptr);

    // Rows of buttons the popup holds for the bar's button list, in class or not.
    static int rowsHeld(const QStringList &buttons, bool inClass);

    // The base popup's content builder, which initPopupStyle calls once with its centre frame.
    void initContent(QWidget *centerFrame) override;

private slots:
    void slot_onMuteAllAudioBtnClicked();
    void slot_onAuthorizeAllBtnClicked();
    void slot_onUnAuthorizeAllBtnClicked();
    void slot_onRewardAllBtnClicked();

private:
    QToolButton *createToolButton(const QString &name, const QString &textKey);

    TeacherClassController *teacherController_ = nullptr;
};

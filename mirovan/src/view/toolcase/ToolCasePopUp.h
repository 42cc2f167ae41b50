#pragma once
// The teacher's popup list of classroom tools under the explore bar's "toolcase" button. A
// click closes it and announces the tool on the signal hub; which tools exist follows the class
// mode, the class, the user's role, the settings and the class-mode profile at creation.
#include "view/common/basepopupview/BasePopupView.h"

class QAbstractButton;

class ToolCasePopUp : public BasePopupView
{
    Q_OBJECT
public:
    static constexpr int buttonHeight = 34;

    explicit ToolCasePopUp(QWidget *parent = nullptr);

    void initContent(QWidget *centerFrame) override;
    virtual QAbstractButton *createToolButton(const QString &objectName, const QString &iconName,
                                              const QString &textKey, bool checkable);

protected:
    // Shared by both tool cases.
    static bool diceShown();
    static bool responderShown();
    static bool profileLists(const char *button);

private slots:
    void slot_onDiceBtnClicked();
    void slot_onResponderBtnClicked();
    void slot_onTimerBtnClicked();
    void slot_onOnlineTestBtnClicked();
    void slot_onOpenLocalMediaBtnClicked();
    void slot_onOpenNormalRedPacketBtnClicked();

    friend class SmallClassToolcasePopup;
};

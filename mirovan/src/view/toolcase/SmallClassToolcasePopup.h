#pragma once
// The tool case of the small class's docked explore bar: X space, gather, quiz, red packet,
// dice, responder, timer and random roll call, with icons; it sizes itself to its buttons and
// stays open while the X-space popup it opened has the focus.
#include "view/toolcase/ToolCasePopUp.h"

#include <QPointer>

class QVBoxLayout;
class XRoomPopUp;

class SmallClassToolcasePopup : public ToolCasePopUp
{
    Q_OBJECT
public:
    explicit SmallClassToolcasePopup(QWidget *parent = nullptr);

    void initContent(QWidget *centerFrame) override;
    QAbstractButton *createToolButton(const QString &objectName, const QString &iconName, const QString &textKey,
                                      bool checkable) override;
    void addRandomRollCallButton(QVBoxLayout *layout, int &count);

    bool isXRoomShown() const { return xRoomShown; }
    XRoomPopUp *xRoomPopup() const { return xRoom_; }

protected:
    bool event(QEvent *event) override;

private slots:
    void slot_xSpaceClicked();
    void slot_massClicked();
    void slot_XRoomClosed();
    void slot_redPacketClicked();
    void slot_onRandomRollCallBtnClicked();

private:
    bool xRoomShown = false;
    QPointer<XRoomPopUp> xRoom_;
};

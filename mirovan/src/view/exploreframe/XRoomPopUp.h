#pragma once
// The popup from which a small-class teacher opens one of the two shared web spaces, the stage
// room and the rostrum room, as an online document for the class. The addresses come from the
// "xSpaceList" setting.
#include "view/common/basepopupview/BasePopupView.h"

#include <QPushButton>

class QLabel;

// A room tile: the room's picture over its name; the name turns white under the pointer.
class XRoomButton : public QPushButton
{
public:
    XRoomButton(const QString &imagePath, const QString &text, QWidget *parent);
    QLabel *textLabel() const { return textLabel_; }

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QLabel *textLabel_ = nullptr;
};

class XRoomPopUp : public BasePopupView
{
    Q_OBJECT
public:
    enum RoomType {
        StageRoom = 0,
        RostrumRoom = 1,
    };

    explicit XRoomPopUp(QWidget *parent = nullptr);

    // The content builder under the name the popup base gives it (initContent, not setupContent).
    void initContent(QWidget *centerFrame) override;
    virtual void openRoom(int roomType);

private slots:
    void slot_onStageBtnClicked();
    void slot_onRostrumBtnClicked();
};

#pragma once
// The popup under the chat input's snapshot button: a normal snapshot or the QR-code picture
// upload. Its buttons stay disabled once one was used; the chat input creates a new menu for
// the next use.
#include "view/common/basepopupview/BasePopupView.h"

class QPushButton;

class SnappopupMenu : public BasePopupView
{
    Q_OBJECT
public:
    explicit SnappopupMenu(QWidget *parent = nullptr);

protected:
    void initContent(QWidget *centreFrame) override;

private slots:
    void slot_onNormalSnapBtnClicked();
    void slot_onScanUploadBtnClicked();

private:
    void disableButtons();

    QPushButton *normalSnap_ = nullptr;
    QPushButton *scanUpload_ = nullptr;
};

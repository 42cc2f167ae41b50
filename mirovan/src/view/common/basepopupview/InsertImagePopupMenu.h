#pragma once
// The whiteboard frame's insert-image popup: insert a picture from a local file, or upload one by
// scanning a code.
#include "view/common/basepopupview/BasePopupView.h"

class QPushButton;

class InsertImagePopupMenu : public BasePopupView
{
    Q_OBJECT
public:
    explicit InsertImagePopupMenu(QWidget *parent = nullptr);

    void initContent(QWidget *centerFrame) override;

signals:
    void signal_virovovuLocalInsertImage();
    void signal_virovovuScanInsertImage();

public slots:
    void slot_onLocalInsertBtnClicked();
    void slot_onScanInsertBtnClicked();

private:
    QPushButton *localInsertButton_ = nullptr;
    QPushButton *scanUploadButton_ = nullptr;
};

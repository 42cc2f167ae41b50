#pragma once
// The frameless web dialog of the large class's student invitation: the share page with a
// client web bridge of its own.
#include "view/dialog/webuidialog/CefWebUIDialog.h"

class SpeedClassShareDialog : public CefWebUIDialog
{
    Q_OBJECT
public:
    explicit SpeedClassShareDialog(QWidget *parent = nullptr);

protected:
    void initViewResetWebadapter() override;
};

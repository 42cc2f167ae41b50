#pragma once
// A frameless, translucent tool window whose whole background is one nine-patch picture. The
// device-test dialogs keep one as a backdrop window 7 pixels larger on every side (their drop
// shadow) instead of deriving from it; a subclass would place its controls on it.
#include "view/common/NinePatchBackground.h"

#include <QDialog>

class BackgroundDialog : public QDialog
{
    Q_OBJECT
public:
    explicit BackgroundDialog(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setupForm();

    NinePatchBackground background_;
};

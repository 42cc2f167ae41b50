#pragma once
// Base of the device-test dialogs: a frameless, translucent tool window whose whole background
// is one nine-patch picture; subclasses place their controls on it.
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

#pragma once
// A plain frame whose whole background is one nine-patch picture stretched to its size.
#include "view/common/NinePatchBackground.h"

#include <QFrame>

class NinePatchFrame : public QFrame
{
    Q_OBJECT
public:
    explicit NinePatchFrame(QWidget *parent = nullptr);

    // A picture path (usually ":/bkg/images/....9.png"); an empty path removes the background.
    void setImage(const QString &path);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    NinePatchBackground background_;
};

#pragma once
// The small hint bubble that follows the cursor over the selection mask: how to select and
// how to leave, on a nine-patch background.
#include "view/common/NinePatchBackground.h"

#include <QDialog>

class SnapPopupView : public QDialog
{
    Q_OBJECT
public:
    // Created with the mask as parent; a window of its own.
    explicit SnapPopupView(QWidget *parent);

    // Frameless, translucent, hidden, 121 x 73, with its two labels.
    void initUi();
    // Moves the bubble to the global point plus (7, 7).
    void moveToPoint(const QPoint &point);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    NinePatchBackground background_;
};

#pragma once
// The chat input's snapshot button outside one-to-one classes: it opens the small-class
// snapshot bubble when the cursor enters it or shortly after a click; the space bar does not
// click it.
#include <QPointer>
#include <QPushButton>

#include "view/chatviews/SmallClassChatView.h"

class CSnapshotButton : public QPushButton
{
    Q_OBJECT
public:
    static constexpr int kReopenDelayMs = 200;

    explicit CSnapshotButton(QWidget *parent = nullptr);

    void showPopupView();
    SmallclassChatPopView *popupView() const { return m_popupView; }

protected:
    void enterEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPointer<SmallclassChatPopView> m_popupView;
};

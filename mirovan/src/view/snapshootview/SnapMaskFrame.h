#pragma once
// The screenshot tool's selection mask: a new selection once the pointer has moved more than
// twice the pen width, edge and corner resizing, and the tool bar's save, cancel and send.
#include "view/common/maskframe/MaskFrameBase.h"
#include "view/snapshootview/SnapPopupView.h"

class SnapMaskFrame : public MaskFrameBase
{
    Q_OBJECT
public:
    using MaskFrameBase::MaskFrameBase;

signals:
    // The selection's corners; (0,0) and (0,0) for a cancel.
    void selectedSnap(QPoint start, QPoint end);
    void savepicture(QPoint start, QPoint end);

private slots:
    void sendsnap();
    void savesnap();
    void cancelsnap();

protected:
    void initToolBar() override;
    bool checkCursorMode(const QPoint &point) override;
    bool applyDrag() override;
    void cancelSelect() override;

private:
    void resizeEdge();
    void resizeCorner();
    void reportClick(const QString &button);
};

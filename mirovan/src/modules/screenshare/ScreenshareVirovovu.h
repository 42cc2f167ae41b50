#pragma once
// The transparent full-screen layer of a screen share: the whiteboard area of the share and the
// share's windows (share frame, tool bar, seat strip, chat button) live on it. The user cannot
// close it; the share control destroys it at the end. In mouse-through mode pointer input falls
// through it to the shared desktop.
#include <QFrame>

class ScreenshareVirovovu : public QFrame
{
    Q_OBJECT
public:
    explicit ScreenshareVirovovu(QWidget *parent);

    // Drawing mode takes the mouse for the whiteboard; otherwise input passes through.
    void setVirovovuMode(bool virovovu);
    bool isMouseThrough() const;

signals:
    void signal_close();

protected:
    void closeEvent(QCloseEvent *event) override;
};

#pragma once
// A one-line bubble shown next to a point on the screen (for example under the network
// indicator) that deletes itself after a given time. Clicking it hides it at once.
#include <QWidget>

class QFrame;
class QLabel;

class CommonBubbleTips : public QWidget
{
    Q_OBJECT
public:
    // Placement flag: the bubble ends at the point instead of starting there.
    static constexpr int kEndAtPoint = 4;

    // Creates, places and shows a bubble over the main window; the bubble owns itself. The
    // text is shown as plain text.
    static void showBubble(const QString &text, const QPoint &globalPoint, int flags, int durationMs);

protected:
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    explicit CommonBubbleTips(QWidget *parent);
    void setupUi();
    void setText(const QString &text);

    bool setupDone_ = false;
    QLabel *label_ = nullptr;
    QString text_;
    QFrame *background_ = nullptr;
    int flags_ = 0;
};

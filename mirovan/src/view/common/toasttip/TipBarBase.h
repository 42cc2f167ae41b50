#pragma once
// One toast: a dark rounded bar with an information icon and one line of white text, a window of
// its own centred over its anchor at a vertical position. With a manual action it also has an
// optional action button and a close button. Created, placed and deleted by the ToastTipManager.
#include "view/common/FrameBase.h"

#include <QPointer>

class ManualToastAction;
class QLabel;

class TipBarBase : public FrameBase
{
    Q_OBJECT
public:
    // The anchor is also the parent, so the toast goes with it. Starts hidden.
    TipBarBase(QWidget *anchor, int posY, int horizontalOffset, ManualToastAction *action);

    // A UI text key shows the key's text in the current language, any other text itself.
    void setText(const QString &text);
    QString text() const;
    void showTip(bool show, const QString &text);
    void setPosY(int posY);
    void setHorizontalOffset(int offset);
    void clearTip();

private slots:
    void onDoAction();
    void onClose();

private:
    void setupUi();
    void placeTip();

    QWidget *anchor_;
    QLabel *textLabel_ = nullptr;
    QString displayText_;
    QString rawText_;
    int posY_;
    int horizontalOffset_;
    QPointer<ManualToastAction> action_;
};

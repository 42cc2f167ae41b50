#pragma once
// The reduced seat bar: the seat user's name and reward count; while the teacher points at the
// seat it lends its holder, authorisation state and state updates to a full bar of a seat
// control frame.
#include "view/previewframe/PreviewControlBar.h"

class SimplePreviewControlBar : public PreviewControlBar
{
    Q_OBJECT
public:
    SimplePreviewControlBar(QWidget *parent, PreviewVideoHolder *holder);

    void setupUi() override;
    void updateUserState(const UserState *state) override;
    void attachControlBar(PreviewControlBar *bar);
    void detachControlBar();
    PreviewControlBar *attachedBar() const { return attachedBar_.data(); }
    void setRewardCount(int count);
    QLabel *rewardCountLabel() const { return rewardCountLabel_; }
    QLabel *rewardIconLabel() const { return rewardIconLabel_; }

protected slots:
    void onClassStatusUpdated(const ClassEntry *entry) override;
    void previewReseted() override;
    void previewRendered() override;
    void streamDeviceStatusUpdated(StreamType streamType, StreamDeviceStatus status) override;
    virtual void onStreamAuthorizeStateChanged(PreviewVideoHolder *holder);
    virtual void onRewardedChanged(QString userid, int all_cnt, int user_cnt);

protected:
    void enterEvent(QEvent *) override {}
    void leaveEvent(QEvent *) override {}
    // The white name and count style at a pixel size.
    static QString labelStyle(int pixelSize);
    void buildBar(const QString &objectName, int countPixelSize, bool elideFirstName);

    QLabel *rewardIconLabel_ = nullptr;
    QLabel *rewardCountLabel_ = nullptr;
    QPointer<PreviewControlBar> attachedBar_;
};

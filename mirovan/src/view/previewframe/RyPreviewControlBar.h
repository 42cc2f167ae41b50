#pragma once
// The full teacher bars that the seat control frames lend to the seat under the pointer:
// reward, authorisation, camera, microphone and, in the partial small class, the stage button.
// They follow no holder signals themselves; the borrowing seat's reduced bar drives them.
#include "view/previewframe/PreviewControlBar.h"

class RyPreviewControlBar : public PreviewControlBar
{
    Q_OBJECT
public:
    RyPreviewControlBar(QWidget *parent, PreviewVideoHolder *holder);

    void setupUi() override;
    void setPreviewHolder(PreviewVideoHolder *holder) override { holder_ = holder; }
    void refreshButtons();
    void updateStageButton();
    int iconSize() const { return iconSize_; }

signals:
    void signal_widthChanged(int width);

protected slots:
    void previewRendered() override;
    void onClassStatusUpdated(const ClassEntry *entry) override;
    void toggleAuthorizeStream();

private slots:
    void updateWidth();
    bool isAuthorizeBtnNeedShow();
    bool isRewardBtnNeedShow();

protected:
    QPushButton *createButton(const QString &name, const QSize &size, const QString &normalImage,
                              const QString &hoverImage, const QString &tooltip) override;
    void updateCameraButton() override;
    void updateMicButton() override;
    void updateAuthorizeButton() override;
    void paintEvent(QPaintEvent *event) override;
    // The button row; the Ex bar adds its own picture set.
    void buildRow(int spacing);
    // The style of a button showing the picture of the name ("bar_mic_open", ...).
    virtual QString buttonStyle(const char *name) const;

    QPushButton *stageButton_ = nullptr;
    int iconSize_ = 23;
};

class RyPreviewControlBarEx : public RyPreviewControlBar
{
    Q_OBJECT
public:
    using RyPreviewControlBar::RyPreviewControlBar;

    void setupUi() override;

public slots:
    void previewRendered() override;
    // The courseware button is lent with the bar but grants nothing from here.
    void slot_authorizeCoursewareOperation() {}

protected:
    QPushButton *createButton(const QString &name, const QSize &size, const QString &normalImage,
                              const QString &hoverImage, const QString &tooltip) override;
    QString buttonStyle(const char *name) const override;
    // No empty extension hook follows the base's operations: nothing overrides or calls one.

private:
    QPushButton *coursewareButton_ = nullptr;
};

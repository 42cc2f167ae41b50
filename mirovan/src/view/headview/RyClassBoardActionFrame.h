#pragma once
// The edition's action buttons at the right of the header bar: stream quality, stream line,
// refresh classroom, volume, device check, help and screenshot while a class runs; the replay
// line choice and help after it. It follows class state, stream quality, the teacher's
// presence in large classes and the large-class line manager.
#include "model/StreamTypes.h"
#include "view/headview/ClassBoardActionFrame.h"

class QPushButton;

class RyClassBoardActionFrame : public ClassBoardActionFrame
{
    Q_OBJECT
public:
    explicit RyClassBoardActionFrame(QWidget *parent = nullptr);

    // Overridden under the names the base declares them with (setup, classEnd, activateClassButtons,
    // setReplayAvailable, fillActiveFrame, createToolButton, createVolumePopup), which the board
    // calls; the edition's older names for them (initialize, classEnded, enableHelp, ...) are not kept.
    void setup() override;
    void classStatusUpdated(const ClassEntry *classEntry) override;
    void classStarted(const ClassEntry *classEntry) override;
    void classEnd(const ClassEntry *classEntry) override;
    void teacherLeft() override;
    void teacherJoined() override;
    void activateClassButtons() override;
    void setReplayAvailable(bool available) override;
    void fillActiveFrame(QHBoxLayout *layout) override;
    void fillInactiveFrame(QHBoxLayout *layout) override;
    QToolButton *createToolButton(const QString &objectName, const QString &toolTipKey, const QString &image,
                                  const QString &hoverImage, const QString &pressedImage) override;
    VolumePopupView *createVolumePopup() override;
    virtual QToolButton *createTextButton(const QString &objectName, int width);

    QToolButton *networkStatusButton() const { return networkStatusButton_; }
    bool isVoiceWatchEnabled() const { return voiceWatchEnabled_; }

protected slots:
    void setVolumButtonState(bool highlight) override;
    void refreshClassroom();
    void playbackChangeChannel();
    void toggleVoiceWatchStatus();
    void onStreamQualityChanged(StreamQuality quality);
    void onStreamQosChanged(QString streamUrl, QString qosJson);
    void onLargeClassPlayStatus(int status, int line);
    void slot_screenshot();
    void slot_screenshotFinished();

private:
    QToolButton *createHelpButton(const QString &objectName);
    void addRowWidget(QHBoxLayout *layout, QWidget *widget);
    void setStreamButtonsVisible(bool visible);
    bool replayLinesAvailable(const ClassEntry *classEntry) const;

    QToolButton *networkStatusButton_ = nullptr;
    QToolButton *lineButton_ = nullptr;
    QToolButton *refreshButton_ = nullptr;
    QToolButton *helpButton_ = nullptr;
    QToolButton *inactiveHelpButton_ = nullptr;
    QToolButton *screenshotButton_ = nullptr;
    QPushButton *replayLineButton_ = nullptr;
    QToolButton *voiceWatchButton_ = nullptr;
    bool voiceWatchEnabled_ = false;
};

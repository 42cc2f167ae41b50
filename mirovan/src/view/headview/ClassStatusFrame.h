#pragma once
// The frame in the middle of the class header bar: how long the class has run ("hh : mm : ss")
// and, while the class is recorded, a blinking red dot. The clock keeps its text when stopped,
// so the final duration stays visible after the class ends.
#include <QFrame>
#include <QPointer>

class ClassEntry;
class QLabel;
class QTimer;

class ClassStatusFrame : public QFrame
{
    Q_OBJECT
public:
    explicit ClassStatusFrame(QWidget *parent = nullptr);

    virtual void setup();
    virtual void reset();

    void startClock(const ClassEntry *classEntry);
    void stopClock(const ClassEntry *classEntry);
    void updateVisibility(const ClassEntry *classEntry);
    void showRecording();
    void hideRecording();
    void setRecordingDotVisible(bool visible);

    QString clockText() const;
    bool isClockRunning() const;
    bool isRecordingShown() const { return recordingShown_; }
    int elapsedSeconds() const { return elapsedSeconds_; }

private slots:
    void updateClockLabel();

private:
    // Guarded: a class deleted while its clock runs stops the clock instead of being written.
    QPointer<const ClassEntry> classEntry_;
    QTimer *clockTimer_ = nullptr;
    QLabel *clockLabel_ = nullptr;
    int elapsedSeconds_ = 0;
    bool recordingShown_ = false;
    QLabel *recordingDot_ = nullptr;
};

#pragma once
// The document recorder: pushes the classroom's document area as a live stream without a
// recorder program. One implementation exists (QorDocRecorder); the accessor makes it on first
// use and it lives until the process ends. Main thread.
#include "controller/classcontroller/ClassController.h"

#include <QObject>
#include <QString>

class QWidget;

class DocRecorder : public QObject
{
    Q_OBJECT
public:
    static DocRecorder *instance();
    // Neither makes the recorder: false / nothing before the first instance().
    static bool isRecording();
    static void stopIfRecording();

    // Named as the one recorder and the recording manager call them; the instance's state is
    // isRunning because isRecording is the static query above.
    virtual void setMicrophone(const QString &id) = 0;
    virtual void setSpeaker(const QString &id) = 0;
    // target: whose repaints trigger a capture and whose window is copied; area: the rectangle
    // recorded (the target's when null).
    virtual void setRecordWindow(QWidget *target, QWidget *area) = 0;
    // The ";"-separated push servers and the address to use when the list holds it.
    virtual void setRecordServerUrls(const QString &urls, const QString &current) = 0;
    virtual void setVideoParams(int fps, int bitrate) = 0;
    virtual void start(const QString &streamName) = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    virtual void enableMicrophone(bool on) = 0;

signals:
    void signal_recordStarted(RecordMode mode);
    void signal_recordStopped(RecordMode mode);
    // 1 every push server was tried; 2 the microphone or speaker failed.
    void signal_recordError(int code, QString text);
    void signal_recordSeverChanged(QString url);
};

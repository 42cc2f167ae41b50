#pragma once
// The life of a class recording as key events, each once per transition: start request,
// start confirmation, stop and error. Owned by the recording control; main thread.
#include <QObject>
#include <QString>

class RecordStateReporter : public QObject
{
public:
    explicit RecordStateReporter(QObject *parent = nullptr) : QObject(parent) {}

    void startRecordReset();
    void startRecord(int mode);
    void onRecordStart(int mode);
    void stopRecord();
    void onRecordStop(int mode);
    void onRecordError(int code, const QString &message);

    // 0 idle, 1 start requested, 2 started, 3 stopped or failed.
    int state() const { return m_state; }

private:
    void reportStopped(int mode);

    int m_state = 0;
    int m_mode = 0;
};

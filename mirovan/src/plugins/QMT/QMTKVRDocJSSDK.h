#pragma once
// The native object of an interactive lesson's courseware page: beside the courseware messages
// of every page, the page asks the teacher-side lesson logic for the final scores (answered
// through the page's callback) and for a latency test, and reads the latency clock. On a client
// without that logic the requests do nothing. Main thread only.
#include "adapter/webadapter/KVRDocJSSDK.h"

class QMTTeacherClassBoard;

class QMTKVRDocJSSDK : public KVRDocJSSDK
{
    Q_OBJECT
public:
    using KVRDocJSSDK::KVRDocJSSDK;

    QString finalScoreCallback() const { return m_finalScoreCallback; }

public slots:
    // Sends every student its final standing, then hands the page the first ten groups and
    // students through the function of that name.
    void getFinalScore(QString callback);
    void startLantencyTest();
    // The current tick count in units of 100 ms.
    QString currentLatencyTime();

private:
    QMTTeacherClassBoard *teacherLogic() const;

    QString m_finalScoreCallback;
};

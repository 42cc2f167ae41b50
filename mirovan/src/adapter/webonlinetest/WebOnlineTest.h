#pragma once
// The class's online test and the relay of its red packets. Each call decides by the current
// user: a teacher's client starts, stops and closes tests and collects the answers, a student's
// client opens the answer page on a start and reports its answer. Commands travel as "onlineTest"
// and "redPacket" classroom messages; received ones are judged by the sender the server names.
// Created by the class board, which keeps it for its life; it owns no page and no widget.
#include <QObject>
#include <QString>

class QNetworkAccessManager;
class DefaultImSession;

class WebOnlineTest : public QObject
{
    Q_OBJECT
public:
    explicit WebOnlineTest(QObject *parent = nullptr);
    ~WebOnlineTest() override;

    // The session's two command signals to this object, as the class board wires them.
    void connectSession(DefaultImSession *session);

    // Teacher page: the next process-wide test id, −1 when refused.
    int startOnlineTest(const QString &json, const QString &callback);
    void reportOnlineTest(const QString &result);
    void stopOnlineTest(int testId, const QString &args);
    void closeDialog(int testId);
    void RegisterTestCallback(const QString &callback);
    void RegisterStopTestCallback(const QString &callback);
    void RegisterRPReportCallback(const QString &callback);
    void RegisterRpStopCallback(const QString &callback);
    void ForciblyStopRPInteraction();
    // A red-packet command to everyone, dropped while the session has not joined.
    void sendRedPacketCmd(const QString &command);
    // A snatched red packet's interaction record ("avg" type 5, "random" type 4).
    void http_report_redpacket_result(const QString &json);
    void onReceivedRedReport(const QString &callback, const QString &json);
    void reset();

    int currentTestId() const { return m_currentTestId; }
    QString testCallback() const { return m_testCallback; }
    QString stopCallback() const { return m_stopCallback; }
    QString testTid() const { return m_testTid; }
    QString testType() const { return m_testType; }
    bool startedFromApp() const { return m_startedFromApp; }
    QString redPacketReportCallback() const { return m_rpReportCallback; }
    QString redPacketStopCallback() const { return m_rpStopCallback; }

    // One interaction beacon (level, module, event, value, content, result).
    static void reportInteraction(int level, const QString &module, const QString &event, const QString &value,
                                  const QString &content, const QString &result);

public slots:
    // senderId: the member the server names as the sender.
    void onRecivedOnlineTestCmd(const QString &command, const QString &version, const QString &senderId = QString());
    void onReceivedRedPacketCmd(const QString &strCommand, const QString &strVersion,
                                const QString &senderId = QString());

signals:
    void onSignal_Callback(int test_id, QString callback, QString content);
    void signal_startTest(int test_id, QString url, QString args);
    void signal_stopTest(int test_id, QString args);
    void signal_closeDialog(int test_id, QString args);
    void signal_delayCloseDialog(int test_id, QString args);
    void onSignal_StopTestCallback(QString callback);
    void signal_onRecievedRedPacketCmdPro(QString, QString);
    void signal_ReportRedPacketCallback(QString callback, QString strResult);
    void signal_ReadyNty();
    void signal_closeDialog_from_web(int test_id, QString args);
    void signal_ForciblyStopRPInteraction();
    // An interaction record went out (body as sent) and its answer came (text as received).
    void signal_interactionRecorded(QString body, QString answer);

private:
    void clearCurrentTest();
    void http_report_answer_result(const QString &answer);
    void postInteractionRecord(const QByteArray &body, const QString &logName);
    void onStudentCommand(const QString &cmd, const QString &command, const QString &args, int id,
                          const QString &senderId);
    void onTeacherCommand(const QString &cmd, const QString &command, const QString &args, int id,
                          const QString &senderId);

    int m_currentTestId = -1;
    QString m_testCallback;
    QString m_stopCallback;
    QString m_testTid;
    QString m_testType;
    int m_interactionId = -1;
    QString m_rpReportCallback;
    QString m_rpStopCallback;
    bool m_startedFromApp = false;
    int m_reportLevel = 0;
    int m_answerInteractionId = 0;
    QNetworkAccessManager *m_network = nullptr;
};

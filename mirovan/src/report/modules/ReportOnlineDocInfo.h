#pragma once
// Measures opening a document that lives on a web server, from the request to the page's
// loaded notice: the request, the result with its duration, or one time-out report when no
// result comes within 20 s. Each document item or web presentation adapter owns one; main thread.
#include <QObject>
#include <QString>

class ReportOnlineDocInfo : public QObject
{
    Q_OBJECT
public:
    // Status of an open result; 2 is the time-out.
    enum REPORT_DOCOP_STATUS { DocOpSuccess = 0, DocOpFailed = 1, DocOpTimeout = 2 };

    explicit ReportOnlineDocInfo(QObject *parent = nullptr);
    ~ReportOnlineDocInfo() override;

    void startOpenDoc(const QString &docId, const QString &docUrl, int docType);
    void reportOpenDocResult(const QString &docId, REPORT_DOCOP_STATUS status, const QString &reason, int docType);
    void sendOpenDocMsg(const QString &docId, const QString &docUrl, int docType);
    static void reportUploadDocResult(const QString &docId, const QString &docUrl, const QString &docName,
                                      int docType, int status, const QString &reason);

    // The GB2312 bytes of the text, percent-encoded.
    static QString gb2312Encoded(const QString &text);
    // Tests shorten the 20 s wait.
    void setTimeOutMs(int ms) { m_timeOutMs = ms; }

public slots:
    void checkTimeOut();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void sendOpenDocResult(const QString &docId, int status, const QString &reason, int docType);
    void stopTimer();

    QString m_docId;
    QString m_encodedUrl;
    int m_docType = 0;
    bool m_resultReported = false;
    qint64 m_openTime = 0;
    int m_timerId = 0;
    int m_timeOutMs = 20000;
};

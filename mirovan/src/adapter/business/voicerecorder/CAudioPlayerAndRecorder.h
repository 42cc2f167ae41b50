#pragma once
// Records a short voice answer with the local microphone for a classroom web page, plays it
// back and uploads it under the teacher's and the lesson's ids; the page hears of the upload
// through its window.agent.getMessageFromClient callback.
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class BasicFileUploader;
class QAudioRecorder;
class QMediaPlayer;
class WebAdapter;

class CAudioPlayerAndRecorder : public QObject
{
    Q_OBJECT
public:
    // The process-wide recorder, created on first use and never deleted.
    static CAudioPlayerAndRecorder *instance();

    explicit CAudioPlayerAndRecorder(QObject *parent = nullptr);
    ~CAudioPlayerAndRecorder() override;

    // Only the first call counts: it stores the path and deletes a file left there.
    void setFilePath(const QString &path);
    // The teacher and lesson ids used when no user or class is current.
    void setUserInfo(const QString &userId, const QString &classId);
    // Starts a new recording over the previous one. False, with a logged reason, when there is
    // no file path, no recording service, no microphone or no AMR encoder.
    bool startRecord();
    // How long the running or last recording is.
    qint64 recordedMs() const;
    void stopRecord();
    void startPlay();
    void stopPlay();
    QString getFilePath() const;
    QString getRecordBase64() const;
    // Uploads the recording and reports to the adapter's page while the adapter exists; the
    // two ids are not used (the current user and class, or the setUserInfo ids, are).
    void startUpload(WebAdapter *adapter, const QString &userId, const QString &classId);

public slots:
    void slot_upload_uploadProgress(qlonglong bytesReceived, qlonglong bytesTotal);
    void slot_upload_finished();
    void slot_upload_error(QNetworkReply::NetworkError e);
    void slot_openFileFailed();

private:
    // Runs "window.agent.getMessageFromClient(JSON.stringify({'notify':..., 'body':...}))" while
    // the page adapter exists; returns the script either way.
    QString notifyPage(const QString &notify, const QString &body);
    void deleteRecorder();

    QString m_filePath;
    bool m_initialised = false;
    std::unique_ptr<QAudioRecorder> m_recorder;
    std::unique_ptr<QMediaPlayer> m_player;
    std::unique_ptr<BasicFileUploader> m_uploader;
    QPointer<WebAdapter> m_adapter;
    QString m_userId;
    QString m_classId;
};

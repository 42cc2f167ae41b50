#pragma once
// Uploads one local file with a set of text fields as one multipart form-data POST to a full
// address, optionally with a bearer token, and passes the reply's progress, completion and
// errors on as its own signals. One uploader performs one upload.
#include <QMap>
#include <QNetworkReply>
#include <QObject>
#include <QString>

class QFile;
class QHttpMultiPart;
class QNetworkAccessManager;

class BasicFileUploader : public QObject
{
    Q_OBJECT
public:
    explicit BasicFileUploader(QObject *parent = nullptr);
    ~BasicFileUploader() override;

    // Posts the form items (in ascending key order) and then the file; emits openFileFailed()
    // instead, posting nothing, when the file cannot be opened.
    void upload(QString url, QMap<QString, QString> formItems, QString contentType, QString filePath,
                QString token);
    // The whole reply body as UTF-8, for a slot connected to finished().
    QString readReplyText();

signals:
    void uploadProgress(qlonglong bytesSent, qlonglong bytesTotal);
    void finished();
    void openFileFailed();
    void error(QNetworkReply::NetworkError e);

private:
    QString m_url;
    QString m_token;
    QMap<QString, QString> m_formItems;
    QString m_contentType;
    QString m_filePath;
    QNetworkAccessManager *m_manager;     // child
    QHttpMultiPart *m_form;               // child until posted, then the reply's
    QNetworkReply *m_reply = nullptr;     // child of the manager
    QFile *m_file = nullptr;              // child of the form
};

// Picture uploads of the business service: the start notice with the picture in Base64, the
// streamed upload, its progress and its result under the caller's tag and file name.
#include "adapter/business/DefaultBusinessService.h"

#include "report/ReportFunctions.h"

#include "logtext/LoggedMessage.h"

#include <QDebug>
#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>

// Announces a picture before its upload. The whole file is read into memory and encoded, three
// bytes becoming four characters, so a 3 MB picture travels through the signal as 4 MB of text. An
// unreadable file is only logged: the signal still goes out, with empty data.
void DefaultBusinessService::emitSendPicStart(const UploadPicInfo &info)
{
    QByteArray data;
    QFile file(info.localPath);
    if (file.open(QIODevice::ReadOnly))
        data = file.readAll().toBase64();
    else
        qDebug() << "API:SendPicStart:read file failed";
    emit signal_UploadpicStart(info.sendertag, info.filename, info.width, info.height, data);
}

// Builds the form, posts it and returns without waiting for the server. The outcome arrives later
// through signal_UploadpicFinished, where the caller recognises its picture by sendertag and
// filename.
UploadPicResult DefaultBusinessService::uploadPicture(const QString &provider, const UploadPicInfo &info,
                                                      const QString &institutionId, const QString &userId,
                                                      const QString &lessonId, const QString &token)
{
    qDebug() << "Snap:DefaultBusinessService::uploadPicture:";
    emitSendPicStart(info);
    const QNetworkRequest request = createRequest(QStringLiteral("/file/upload"), token);
    auto body = createFormBody();
    addFormPart(body.get(), QStringLiteral("provider"), provider);
    addFormPart(body.get(), QStringLiteral("version"), clientVersion());
    addFormPart(body.get(), QStringLiteral("institution_id"), institutionId);
    addFormPart(body.get(), QStringLiteral("user_id"), userId);
    addFormPart(body.get(), QStringLiteral("lesson_id"), lessonId);
    addFormPart(body.get(), QStringLiteral("lesson_type"), QStringLiteral("0"));
    addFormPart(body.get(), QStringLiteral("third_token"), token);

    UploadPicResult result;
    // Without the image part there is nothing worth sending, so the upload ends here: no request
    // is posted and no m_uploads entry is made. The finished signal still answers the start notice
    // already emitted above.
    if (!addImageFilePart(body.get(), info.filename, info.localPath)) {
        emit signal_UploadpicFinished(info.sendertag, info.filename, QString(), 0, 0);
        result.code = ResultRefused;
        return result;
    }
    // The body changes hands here and must not be touched afterwards.
    QNetworkReply *reply = postFormAsync(request, std::move(body));
    // The slots learn only which reply called them, so the picture's details are kept under the
    // reply pointer. This also keeps uploads that run side by side apart.
    m_uploads.insert(reply, info);
    connect(reply, &QNetworkReply::uploadProgress, this, &DefaultBusinessService::OnUploadPicProgress);
    connect(reply, &QNetworkReply::finished, this, &DefaultBusinessService::onUploadPicFinished);
    connect(reply, &QNetworkReply::errorOccurred, this, &DefaultBusinessService::onUploadError);
    // A reply that goes with a replaced manager takes its entry along.
    connect(reply, &QObject::destroyed, this, [this, reply] { m_uploads.remove(reply); });
    // Code 0 says that the request was posted, not that the server took the picture.
    result.code = 0;
    return result;
}

void DefaultBusinessService::OnUploadPicProgress(qlonglong bytesSent, qlonglong bytesTotal)
{
    QNetworkReply *reply = senderReply();
    if (!reply) {
        qCritical() << "DefaultBusinessService::OnUploadPicProgress:reply-is-null";
        return;
    }
    // Reads a copy and leaves the entry in place, since further progress calls and the final slot
    // still need it.
    const UploadPicInfo info = m_uploads.value(reply);
    // Whole percent, rounded down: 512 of 2048 bytes gives 25, and 1999 of 2000 gives 99. Qt
    // passes a total of -1 when the size is unknown, which gives 0 here, as does a total of 0.
    const qint64 percent = bytesTotal > 0 ? bytesSent * 100 / bytesTotal : 0;
    // Completion is reported by the finished signal alone.
    if (percent < 100)
        emit signal_UploadpicProcess(info.sendertag, info.filename, int(percent));
}

void DefaultBusinessService::onUploadPicFinished()
{
    qDebug() << "Snap:DefaultBusinessService::onUploadPicFinished";
    QNetworkReply *reply = senderReply();
    if (!reply) {
        qCritical() << "Snap:DefaultBusinessService::onUploadPicFinished-reply-is-NULL";
        return;
    }
    const UploadPicInfo info = m_uploads.take(reply);
    QString text;
    const int code = readReply(reply, text);
    if (code != 0) {
        qDebug().noquote() << QStringLiteral("Snap:API:uploadPicture Finished with Error [%1] %2")
                                  .arg(code)
                                  .arg(reply->errorString());
        // A manager left in a failed state would fail later requests too; the one this reply
        // came from may already have been replaced by the error slot.
        if (reply->manager() == networkManager())
            resetNetworkManager();
        emit signal_UploadpicFinished(info.sendertag, info.filename, QString(), info.width, info.height);
        return;
    }
    qDebug().noquote() << "Snap:-- result:" + loggedMessage(text);
    UploadPicResult result;
    // A body that is not a JSON object comes back as ResultRefused with the message "parse error",
    // so it takes the same branch as a refusal by the server.
    result.parse(text);
    if (result.code == ResultAccepted) {
        emit signal_UploadpicFinished(info.sendertag, info.filename, result.oss, info.width, info.height);
    } else {
        emit signal_UploadpicFinished(info.sendertag, info.filename, QString(), info.width, info.height);
        reportUploadTip(QStringLiteral("upload_pic_api_error:") + result.message);
    }
    // Deferred deletion, because the reply is still emitting the signal that led here.
    reply->deleteLater();
}

void DefaultBusinessService::onUploadError(QNetworkReply::NetworkError err)
{
    qDebug() << "DefaultBusinessService::onUploadError";
    QNetworkReply *reply = senderReply();
    if (!reply) {
        qCritical() << "DefaultBusinessService::onUploadError-reply-is-NULL";
        return;
    }
    // The details are copied out first, so the signal at the end needs neither the map nor the
    // reply, which may go with its manager in the reset.
    const UploadPicInfo info = m_uploads.take(reply);
    qDebug().noquote() << QStringLiteral("--error [%1] %2").arg(int(err)).arg(reply->errorString());
    // When two uploads fail on the same manager, the first failure replaces it and the second no
    // longer matches, so the new manager survives.
    if (reply->manager() == networkManager())
        resetNetworkManager();
    emit signal_UploadpicFinished(info.sendertag, info.filename, QString(), info.width, info.height);
}

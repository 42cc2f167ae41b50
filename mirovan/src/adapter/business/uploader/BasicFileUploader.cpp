#include "adapter/business/uploader/BasicFileUploader.h"

#include "adapter/business/FormData.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUrl>

BasicFileUploader::BasicFileUploader(QObject *parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this))
    , m_form(new QHttpMultiPart(QHttpMultiPart::FormDataType, this))
{
}

BasicFileUploader::~BasicFileUploader() = default;

void BasicFileUploader::upload(QString url, QMap<QString, QString> formItems, QString contentType, QString filePath,
                               QString token)
{
    m_url = url;
    m_formItems = formItems;
    m_contentType = contentType;
    m_filePath = filePath;
    m_token = token;
    // The one form body now belongs to the posted reply: a second post would send it again.
    if (m_reply) {
        qWarning() << "BasicFileUploader::upload: this uploader has sent its file already";
        return;
    }

    QNetworkRequest request(QUrl(m_url, QUrl::TolerantMode));
    if (!m_token.isEmpty())
        request.setRawHeader("Authorization", (QStringLiteral("Bearer ") + m_token).toUtf8());
    for (auto it = m_formItems.cbegin(); it != m_formItems.cend(); ++it) {
        QHttpPart part;
        part.setRawHeader("Content-Disposition", formdata::disposition(it.key()));
        part.setBody(it.value().toUtf8());
        m_form->append(part);
    }

    auto *file = new QFile(m_filePath, m_form);
    if (!file->open(QIODevice::ReadOnly)) {
        delete file;
        emit openFileFailed();
        return;
    }
    m_file = file;
    QHttpPart filePart;
    filePart.setRawHeader("Content-Type", m_contentType.toUtf8());
    filePart.setRawHeader("Content-Disposition",
                          formdata::fileDisposition(QStringLiteral("file"), QFileInfo(m_filePath).fileName()));
    filePart.setBodyDevice(m_file);
    m_form->append(filePart);

    m_reply = m_manager->post(request, m_form);
    m_form->setParent(m_reply);
    connect(m_reply, &QNetworkReply::uploadProgress, this, &BasicFileUploader::uploadProgress);
    connect(m_reply, &QNetworkReply::finished, this, &BasicFileUploader::finished);
    connect(m_reply, &QNetworkReply::errorOccurred, this, &BasicFileUploader::error);
}

QString BasicFileUploader::readReplyText()
{
    return m_reply ? QString::fromUtf8(m_reply->readAll()) : QString();
}

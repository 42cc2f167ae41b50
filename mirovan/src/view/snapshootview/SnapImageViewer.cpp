#include "view/snapshootview/SnapImageViewer.h"

#include <QDebug>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPixmap>
#include <QVBoxLayout>

SnapImageViewer::SnapImageViewer(QWidget *parent, const QString &url)
    : FrameBase(parent)
    , network_(new QNetworkAccessManager(this))
{
    setObjectName(QStringLiteral("SnapImageViewer"));
    setTopLevelWindow(true, false);
    setWindowTitle(url);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    picture_ = new QLabel(this);
    picture_->setScaledContents(true);
    layout->addWidget(picture_);
}

bool SnapImageViewer::isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool SnapImageViewer::isSafeFileName(const QString &fileName)
{
    return !fileName.contains(QLatin1Char('/')) && !fileName.contains(QLatin1Char('\\')) &&
           !fileName.contains(QLatin1String(".."));
}

bool SnapImageViewer::hasPicture() const
{
    return picture_->pixmap() && !picture_->pixmap()->isNull();
}

void SnapImageViewer::showImage(const QString &url, const QString &fileName, int width, int height)
{
    const QUrl address(url);
    if (!isWebAddress(address)) {
        qWarning() << "SnapImageViewer::showImage: not a web address, nothing shown:" << address.scheme();
        emit signal_loaded(false);
        return;
    }
    if (!isSafeFileName(fileName)) {
        qWarning().noquote() << "SnapImageViewer::showImage: a file name with a folder part, refused:" + fileName;
        emit signal_loaded(false);
        return;
    }
    setWindowTitle(fileName);
    if (width > 0 && height > 0)
        resize(width, height);
    QNetworkReply *reply = network_->get(QNetworkRequest(address));
    connect(reply, &QNetworkReply::finished, this, [this, reply, width, height] {
        reply->deleteLater();
        QPixmap pixmap;
        const bool ok = reply->error() == QNetworkReply::NoError && pixmap.loadFromData(reply->readAll());
        if (!ok) {
            qWarning() << "SnapImageViewer::showImage: the picture did not load:" << reply->errorString();
            emit signal_loaded(false);
            return;
        }
        picture_->setPixmap(pixmap);
        if (width <= 0 || height <= 0)
            resize(pixmap.size());
        show();
        emit signal_loaded(true);
    });
}

#include "docmanager/image/ImageAdapter.h"

#include <QImageReader>
#include <QLabel>
#include <QPixmap>

ImageAdapter::ImageAdapter(const QString &docId, QWidget *container) : SlideAdapter(docId, container)
{
    label_ = new QLabel;
    label_->setBackgroundRole(QPalette::Base);
    label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    label_->setAlignment(Qt::AlignCenter);
}

ImageAdapter::~ImageAdapter()
{
    // The container's layout adopts the label; one never attached is still ours.
    if (label_ && !label_->parent())
        delete label_;
}

bool ImageAdapter::openPresentation(const QString &path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) {
        emit signal_exception(5, QStringLiteral("initialize"), reader.errorString(),
                              QStringLiteral("check if put valid image format"));
        return false;
    }
    image_ = image;
    updateLayout(false);
    return true;
}

QWidget *ImageAdapter::widget()
{
    return label_;
}

void ImageAdapter::updateLayout(bool)
{
    if (!label_ || image_.isNull())
        return;
    // A label with no size yet would get a null picture: it shows at its own size until laid out.
    const QSize size = label_->size().isEmpty() ? image_.size() : label_->size();
    label_->setPixmap(QPixmap::fromImage(image_.scaled(size, Qt::KeepAspectRatio, Qt::FastTransformation)));
}

void ImageAdapter::show()
{
    if (label_)
        label_->show();
}

void ImageAdapter::hide()
{
    if (label_)
        label_->hide();
}

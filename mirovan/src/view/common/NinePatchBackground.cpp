#include "view/common/NinePatchBackground.h"

#include "kits/ninepatch/NinePatch.h"

#include <QDebug>
#include <QImage>
#include <QPainter>

NinePatchBackground::NinePatchBackground(const QString &path)
{
    load(path);
}

void NinePatchBackground::load(const QString &path)
{
    clear();
    if (path.isEmpty())
        return;
    auto image = std::make_shared<QImage>(path);
    if (image->isNull()) {
        qWarning().noquote() << QStringLiteral("NinePatchBackground::load:cannot read image:") + path;
        return;
    }
    try {
        renderer_ = std::make_shared<NinePatch>(image.get());
        image_ = image;
    } catch (const NinePatchException &e) {
        // Uncaught, a picture without guides would end the program; it only leaves no background.
        qWarning().noquote() << QStringLiteral("NinePatchBackground::load:%1:%2").arg(path, QString::fromUtf8(e.what()));
    }
}

void NinePatchBackground::clear()
{
    // The renderer refers to the picture, so it goes first.
    renderer_.reset();
    image_.reset();
}

bool NinePatchBackground::isNull() const
{
    return !renderer_;
}

void NinePatchBackground::paint(QPainter &painter, const QSize &size, const char *context) const
{
    if (!renderer_)
        return;
    try {
        renderer_->setTargetSize(size.width(), size.height());
        renderer_->draw(painter, 0, 0);
    } catch (const NinePatchException &e) {
        // The caller's name leads the kit's text, so the line tells which frame lost its background.
        qDebug().noquote() << QString::fromLatin1(context) + QString::fromUtf8(e.what());
    }
}

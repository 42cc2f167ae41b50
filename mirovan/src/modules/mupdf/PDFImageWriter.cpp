#include "modules/mupdf/PDFImageWriter.h"

#include <QDebug>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

PDFImageWriter::PDFImageWriter(QObject *parent) : QObject(parent) {}

PDFImageWriter::~PDFImageWriter()
{
    close();
}

bool PDFImageWriter::open(const QString &path)
{
    if (writer_)
        return true;
    auto file = std::make_unique<QFile>(path);
    // Checked so that the board's export reports an unwritable path instead of an empty file.
    if (!file->open(QIODevice::WriteOnly)) {
        qWarning().noquote() << "PDFImageWriter::open: cannot write" << path;
        return false;
    }
    file_ = std::move(file);
    writer_ = std::make_unique<QPdfWriter>(file_.get());
    writer_->setTitle(QStringLiteral("PDF"));
    writer_->setPageSize(QPageSize(QPageSize::A4));
    painter_ = std::make_unique<QPainter>(writer_.get());
    return true;
}

qreal PDFImageWriter::fitFactor(const QSize &page, const QSize &picture)
{
    if (page.isEmpty() || picture.isEmpty())
        return 0;
    const int whole = page.width() / picture.width();
    if (whole >= 1)
        return whole;
    // A picture wider than the page: the whole-number factor 0 would leave the page blank.
    return qMin(qreal(page.width()) / picture.width(), qreal(page.height()) / picture.height());
}

void PDFImageWriter::addImage(const QImage &image)
{
    // A null picture has no width to scale by and would add an empty page.
    if (!painter_ || !writer_ || image.isNull())
        return;
    // By this document's pages, not pageCount: a reopened writer's first picture would follow a blank page.
    if (documentPages_ > 0)
        writer_->newPage();
    if (!scaled_) {
        const qreal factor = fitFactor(painter_->viewport().size(), image.size());
        painter_->scale(factor, factor);
        scaled_ = true;
    }
    painter_->drawImage(QPointF(0, 0), image);
    ++pageCount_;
    ++documentPages_;
}

void PDFImageWriter::addImageFile(const QString &path)
{
    const QImage image(path);
    if (image.isNull()) {
        qWarning().noquote() << "PDFImageWriter::addImageFile: no picture" << path;
        return;
    }
    addImage(image);
}

void PDFImageWriter::addImages(const QList<QImage> &images)
{
    for (const QImage &image : images)
        addImage(image);
}

void PDFImageWriter::addImageFiles(const QStringList &paths)
{
    for (const QString &path : paths)
        addImageFile(path);
}

void PDFImageWriter::close()
{
    painter_.reset();
    writer_.reset();
    if (file_)
        file_->close();
    file_.reset();
    scaled_ = false;
    documentPages_ = 0;
}

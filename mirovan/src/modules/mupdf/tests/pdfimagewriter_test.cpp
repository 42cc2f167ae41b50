// Pictures into an A4 PDF, read back with the page engine: one page per picture, no leading
// empty page, a picture wider than the page still drawn (scaled down to fit), unreadable
// pictures skipped and an unwritable file refused.
#include "modules/mupdf/MuPdfRender.h"
#include "modules/mupdf/PDFImageWriter.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QImage filled(const QSize &size, const QColor &colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The box of the pixels near a colour on a rendered page, as fractions of the page.
QRectF areaOf(const QImage &page, const QColor &colour)
{
    QRect box;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) < 40 && qAbs(c.green() - colour.green()) < 40
                && qAbs(c.blue() - colour.blue()) < 40)
                box |= QRect(x, y, 1, 1);
        }
    return QRectF(qreal(box.x()) / page.width(), qreal(box.y()) / page.height(), qreal(box.width()) / page.width(),
                  qreal(box.height()) / page.height());
}

TEST(PdfImageWriter, EachPictureIsOnePageAndAWidePictureIsScaledDownToFit)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("board.pdf"));
    const QString missing = dir.filePath(QStringLiteral("missing.png"));
    const QString junk = dir.filePath(QStringLiteral("junk.png"));
    {
        QFile file(junk);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    }
    const QString blue = dir.filePath(QStringLiteral("blue.png"));
    ASSERT_TRUE(filled(QSize(400, 225), Qt::blue).save(blue));

    PDFImageWriter writer;
    ASSERT_TRUE(writer.open(pdf));
    // Wider than the page's viewport: a whole-number factor would be 0 and the page blank.
    writer.addImage(filled(QSize(12000, 600), Qt::red));
    writer.addImageFiles({missing, junk, blue});
    writer.addImages({filled(QSize(16, 9), Qt::green)});
    EXPECT_EQ(writer.pageCount(), 3);
    writer.close();

    ASSERT_EQ(MuPdfPages::pageCount(pdf), 3);
    const QSizeF a4 = MuPdfPages::pageSize(pdf, 1);
    EXPECT_NEAR(a4.width(), 595, 2);
    EXPECT_NEAR(a4.height(), 842, 2);
    const QRectF red = areaOf(MuPdfPages::renderPage(pdf, 1, QSize(595, 842)), Qt::red);
    EXPECT_GT(red.width(), 0.8) << "drawn across the page's width";
    EXPECT_LT(red.bottom(), 0.2);
    // Later pictures keep the first one's scale: the smaller picture covers a corner only.
    const QRectF second = areaOf(MuPdfPages::renderPage(pdf, 2, QSize(595, 842)), Qt::blue);
    EXPECT_GT(second.width(), 0.0);
    EXPECT_LT(second.right(), 0.2);
    EXPECT_LT(second.left(), 0.1);
    EXPECT_GT(areaOf(MuPdfPages::renderPage(pdf, 3, QSize(595, 842)), Qt::green).width(), 0.0);
}

TEST(PdfImageWriter, AReopenedWriterStartsItsNewDocumentOnThePictureNotOnABlankPage)
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first.pdf"));
    const QString second = dir.filePath(QStringLiteral("second.pdf"));
    PDFImageWriter writer;
    ASSERT_TRUE(writer.open(first));
    writer.addImages({filled(QSize(16, 9), Qt::red), filled(QSize(16, 9), Qt::red)});
    writer.close();
    ASSERT_TRUE(writer.open(second));
    writer.addImage(filled(QSize(16, 9), Qt::green));
    writer.close();
    EXPECT_EQ(writer.pageCount(), 3) << "counted over both documents";
    EXPECT_EQ(MuPdfPages::pageCount(first), 2);
    ASSERT_EQ(MuPdfPages::pageCount(second), 1);
    EXPECT_GT(areaOf(MuPdfPages::renderPage(second, 1, QSize(595, 842)), Qt::green).width(), 0.0);
}

TEST(PdfImageWriter, AFileThatCannotBeWrittenIsRefusedAndNothingIsDrawn)
{
    QTemporaryDir dir;
    PDFImageWriter writer;
    EXPECT_FALSE(writer.open(dir.filePath(QStringLiteral("no/such/folder/x.pdf"))));
    EXPECT_FALSE(writer.isOpen());
    writer.addImage(filled(QSize(10, 10), Qt::red));
    EXPECT_EQ(writer.pageCount(), 0);
}

TEST(PdfImageWriter, TheFitFactorIsTheWholeWidthRatioUnlessThePictureIsWider)
{
    struct Case { QSize page; QSize picture; qreal factor; };
    const Case cases[] = {
        {QSize(340, 1000), QSize(100, 50), 3.0}, // 3.4 times as wide: enlarged by the whole factor
        {QSize(1000, 100), QSize(100, 50), 10.0}, // only the width decides
        {QSize(100, 100), QSize(400, 100), 0.25}, // wider than the page: scaled down to fit
        {QSize(100, 100), QSize(400, 800), 0.125},
        {QSize(100, 100), QSize(), 0.0},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(PDFImageWriter::fitFactor(c.page, c.picture), c.factor)
            << c.page.width() << "x" << c.page.height() << " " << c.picture.width() << "x" << c.picture.height();
}

} // namespace

// One page of a PDF into a PNG picture: size by the 1.335 scale, white under the page, the
// rotation, and the failures that write nothing.
#include "TestSupport.h"
#include "modules/mupdf/MuPdfRender.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A 100 x 50 mm page with a red square in its top-left corner and nothing else drawn.
QString writePdf(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("doc.pdf"));
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QSizeF(100, 50), QPageSize::Millimeter));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(72);
    QPainter painter(&writer);
    painter.fillRect(QRect(0, 0, 40, 40), Qt::red);
    painter.end();
    return path;
}

TEST(PdfRender, RendersPageOneAtTheFixedScaleOnWhite)
{
    QTemporaryDir dir;
    const QString pdf = writePdf(dir);
    const QString png = dir.filePath(QStringLiteral("page.png"));
    ASSERT_EQ(pdfRenderToJPG(pdf.toUtf8().constData(), png.toLocal8Bit().constData(), 1, 100, 0), 0);
    const QImage image(png);
    ASSERT_FALSE(image.isNull());
    // 100 mm = 283.46 pt and 50 mm = 141.73 pt, times 1.335.
    EXPECT_NEAR(image.width(), 378, 1);
    EXPECT_NEAR(image.height(), 189, 1);
    EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(300, 150), QColor(Qt::white));

    const QString turned = dir.filePath(QStringLiteral("turned.png"));
    ASSERT_EQ(pdfRenderToJPG(pdf.toUtf8().constData(), turned.toLocal8Bit().constData(), 1, 100, 90), 0);
    const QImage rotated(turned);
    EXPECT_NEAR(rotated.width(), 189, 1);
    EXPECT_NEAR(rotated.height(), 378, 1);
}

TEST(PdfRender, FailuresWriteNoPicture)
{
    QTemporaryDir dir;
    const QString pdf = writePdf(dir);
    const QString garbage = dir.filePath(QStringLiteral("garbage.pdf"));
    ASSERT_TRUE(qortest::writeFile(garbage, "not a pdf at all"));
    struct Case { QString pdf; int page; };
    const Case cases[] = {{pdf, 2}, {pdf, 0}, {garbage, 1}, {dir.filePath(QStringLiteral("missing.pdf")), 1}};
    const QString png = dir.filePath(QStringLiteral("out.png"));
    for (const Case &c : cases) {
        qortest::LogCapture log;
        EXPECT_EQ(pdfRenderToJPG(c.pdf.toUtf8().constData(), png.toLocal8Bit().constData(), c.page, 100, 0), -1);
        EXPECT_FALSE(QFile::exists(png)) << c.pdf.toStdString() << " page " << c.page;
        EXPECT_EQ(log.messagesWith(QStringLiteral("fun=pdfRenderToJPG  line=57 error ") + png).size(), 1)
            << log.text().toStdString();
    }
    EXPECT_EQ(pdfRenderToJPG(nullptr, "x.png", 1, 100, 0), -1);
}

} // namespace

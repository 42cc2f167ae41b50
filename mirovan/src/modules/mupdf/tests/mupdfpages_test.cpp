// The page engine of the documents: page count, page size and a page drawn to fit a box.
#include "modules/mupdf/MuPdfRender.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Two 200 x 100 pt pages: the first green, the second with a blue left half.
QString twoPages(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("two.pdf"));
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QSizeF(200, 100), QPageSize::Point));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // At 72 dots per inch one painter unit is one point, so the rectangles below are in page
    // points.
    writer.setResolution(72);
    QPainter painter(&writer);
    painter.fillRect(QRect(0, 0, 200, 100), Qt::green);
    writer.newPage();
    painter.fillRect(QRect(0, 0, 100, 100), Qt::blue);
    // Ending the painter completes the PDF, which the tests then open by its path.
    painter.end();
    return path;
}

TEST(PdfPages, CountSizeAndAPageFittedToItsBox)
{
    QTemporaryDir dir;
    const QString pdf = twoPages(dir);
    EXPECT_EQ(MuPdfPages::pageCount(pdf), 2);
    const QSizeF size = MuPdfPages::pageSize(pdf, 2);
    EXPECT_NEAR(size.width(), 200, 1);
    EXPECT_NEAR(size.height(), 100, 1);

    // The scale is min(400 / 200, 400 / 100) = 2, so the height is 200 and not the box's 400.
    const QImage first = MuPdfPages::renderPage(pdf, 1, QSize(400, 400));
    EXPECT_NEAR(first.width(), 400, 1);
    EXPECT_NEAR(first.height(), 200, 1);
    EXPECT_EQ(first.pixelColor(200, 100), QColor(Qt::green));

    // Here the scale is 0.5 and the picture 100 x 50. Pixel (20, 25) lies at point (40, 50) in the
    // blue half, pixel (80, 25) at (160, 50), where nothing was drawn.
    const QImage second = MuPdfPages::renderPage(pdf, 2, QSize(100, 100));
    EXPECT_NEAR(second.width(), 100, 1);
    EXPECT_EQ(second.pixelColor(20, 25), QColor(Qt::blue));
    EXPECT_EQ(second.pixelColor(80, 25), QColor(Qt::white));
}

TEST(PdfPages, FailuresAnswerTheirEmptyValues)
{
    QTemporaryDir dir;
    const QString pdf = twoPages(dir);
    const QString junk = dir.filePath(QStringLiteral("junk.pdf"));
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Starts like a PDF but has no page to render.
    file.write("%PDF-1.4 nothing more");
    file.close();

    EXPECT_EQ(MuPdfPages::pageCount(dir.filePath(QStringLiteral("absent.pdf"))), -1);
    // Page 3 passes the early check and fails inside MuPDF; page 0 and the empty box below return
    // before the file is opened.
    EXPECT_TRUE(MuPdfPages::renderPage(pdf, 3, QSize(100, 100)).isNull());
    EXPECT_TRUE(MuPdfPages::renderPage(pdf, 0, QSize(100, 100)).isNull());
    EXPECT_TRUE(MuPdfPages::renderPage(pdf, 1, QSize()).isNull());
    EXPECT_TRUE(MuPdfPages::pageSize(pdf, 5).isEmpty());
    EXPECT_TRUE(MuPdfPages::renderPage(junk, 1, QSize(100, 100)).isNull());
}

} // namespace

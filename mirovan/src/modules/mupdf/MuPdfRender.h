#pragma once
// The PDF page renderer of the documents: one page of a PDF file into a PNG picture.

// Renders page `page` (from 1) of the PDF at scale 1.335, rotated by `rotation` degrees, in RGB
// on white, into a PNG file at outputPath. `value` is not used. Returns 0 on success, -1 when
// the document, the page or the picture file fails (nothing is written then). The result spares
// callers that only check the rendering the loading of the picture; the snapshot ignores it.
int pdfRenderToJPG(const char *pdfPath, const char *outputPath, int page, int value, int rotation);

#include <QImage>
#include <QSizeF>
#include <QString>

// The pages of one PDF file for the document views: page count, page size and a page drawn
// into a picture. Each call opens the file itself, so an object is cheap and holds no handle.
namespace MuPdfPages {
// Pages of the file; -1 when it cannot be opened.
int pageCount(const QString &pdfPath);
// Size of page `page` (from 1) in points; empty on failure.
QSizeF pageSize(const QString &pdfPath, int page);
// Page `page` (from 1) drawn in RGB on white to fit `bounds` with its proportions; null on failure.
QImage renderPage(const QString &pdfPath, int page, const QSize &bounds);
}

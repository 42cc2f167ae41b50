#pragma once
// The PDF page renderer of the documents: one page of a PDF file into a PNG picture.

// Renders page `page` (from 1) of the PDF at scale 1.335, rotated by `rotation` degrees, in RGB
// on white, into a PNG file at outputPath. `value` is not used. Returns 0 on success, -1 when
// the document, the page or the picture file fails (nothing is written then).
int pdfRenderToJPG(const char *pdfPath, const char *outputPath, int page, int value, int rotation);

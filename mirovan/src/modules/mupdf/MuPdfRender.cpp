/*
 * Reads PDF files through MuPDF, either writing one page to a PNG file or answering page count,
 * page size and a page as a QImage. Each call creates its own context, opens the file, works and
 * drops everything again, so calls share no state. MuPDF reports errors by a long jump to the
 * nearest fz_catch, which is why cleanup sits in fz_always and failures become return values. The
 * MuPdfPages functions hand their work to withDocument, which owns the context and the document.
 */
#include "modules/mupdf/MuPdfRender.h"

#include <QDebug>

extern "C" {
#include <mupdf/fitz.h>
}

int pdfRenderToJPG(const char *pdfPath, const char *outputPath, int page, int, int rotation)
{
    const auto logFailure = [outputPath] {
        // One text: the stream's own separators would change the line's spacing.
        qWarning().noquote() << QStringLiteral("fun=pdfRenderToJPG  line=57 error ")
                                    + QString::fromLocal8Bit(outputPath ? outputPath : "");
    };
    // Pages count from 1 here and from 0 in MuPDF, so page 0 would become -1 below.
    if (!pdfPath || !outputPath || page < 1) {
        logFailure();
        return -1;
    }
    fz_context *ctx = fz_new_context(nullptr, nullptr, FZ_STORE_UNLIMITED);
    if (!ctx)
        return -1;
    int result = -1;
    fz_document *doc = nullptr;
    fz_pixmap *pixmap = nullptr;
    // fz_var keeps these pointers valid after the long jump; without it the cleanup could see
    // stale register copies.
    fz_var(doc);
    fz_var(pixmap);
    fz_try(ctx)
    {
        fz_register_document_handlers(ctx);
        doc = fz_open_document(ctx, pdfPath);
        // The scale sets the pixel size: a page 200 pt wide becomes 267 pixels wide before
        // rotation.
        const fz_matrix ctm = fz_pre_rotate(fz_scale(1.335f, 1.335f), static_cast<float>(rotation));
        pixmap = fz_new_pixmap_from_page_number(ctx, doc, page - 1, ctm, fz_device_rgb(ctx), 0);
        fz_save_pixmap_as_png(ctx, pixmap, outputPath);
        // Set last, so an error in any step above leaves -1.
        result = 0;
    }
    fz_always(ctx)
    {
        // The fz_drop functions accept null, so this also holds when opening or rendering failed.
        fz_drop_pixmap(ctx, pixmap);
        fz_drop_document(ctx, doc);
    }
    fz_catch(ctx)
    {
        logFailure();
    }
    fz_drop_context(ctx);
    return result;
}

namespace {

// Runs `work` on the opened document inside MuPDF's error frame; false when anything failed.
template <typename Work>
bool withDocument(const QString &pdfPath, Work work)
{
    fz_context *ctx = fz_new_context(nullptr, nullptr, FZ_STORE_UNLIMITED);
    if (!ctx)
        return false;
    bool ok = false;
    fz_document *doc = nullptr;
    const QByteArray path = pdfPath.toUtf8();
    fz_var(doc);
    fz_try(ctx)
    {
        fz_register_document_handlers(ctx);
        doc = fz_open_document(ctx, path.constData());
        work(ctx, doc);
        // Reached only when work returned normally; an error thrown inside it skips this line.
        ok = true;
    }
    fz_always(ctx)
    {
        fz_drop_document(ctx, doc);
    }
    fz_catch(ctx)
    {
        qWarning().noquote() << "MuPdfPages:" << pdfPath << fz_caught_message(ctx);
    }
    fz_drop_context(ctx);
    return ok;
}

} // namespace

int MuPdfPages::pageCount(const QString &pdfPath)
{
    int count = -1;
    if (!withDocument(pdfPath, [&count](fz_context *ctx, fz_document *doc) { count = fz_count_pages(ctx, doc); }))
        return -1;
    return count;
}

QSizeF MuPdfPages::pageSize(const QString &pdfPath, int page)
{
    QSizeF size;
    if (page < 1)
        return size;
    withDocument(pdfPath, [&](fz_context *ctx, fz_document *doc) {
        // A page past the end throws here, and withDocument catches it, so size stays empty.
        fz_page *p = fz_load_page(ctx, doc, page - 1);
        const fz_rect bounds = fz_bound_page(ctx, p);
        fz_drop_page(ctx, p);
        // The page box need not start at 0,0, so the size is the difference of its corners.
        size = QSizeF(bounds.x1 - bounds.x0, bounds.y1 - bounds.y0);
    });
    return size;
}

QImage MuPdfPages::renderPage(const QString &pdfPath, int page, const QSize &bounds)
{
    QImage image;
    if (page < 1 || bounds.isEmpty())
        return image;
    withDocument(pdfPath, [&](fz_context *ctx, fz_document *doc) {
        fz_page *p = fz_load_page(ctx, doc, page - 1);
        fz_pixmap *pixmap = nullptr;
        fz_var(pixmap);
        // An inner frame, because withDocument knows only the document: the page and the pixmap
        // must be dropped here before the error travels on.
        fz_try(ctx)
        {
            const fz_rect rect = fz_bound_page(ctx, p);
            const float w = rect.x1 - rect.x0;
            const float h = rect.y1 - rect.y0;
            if (w <= 0 || h <= 0)
                fz_throw(ctx, FZ_ERROR_GENERIC, "empty page");
            // The smaller ratio keeps the whole page inside: 200 x 100 pt in a 400 x 400 box gives
            // min(2, 4) = 2, a picture of 400 x 200.
            const float scale = qMin(bounds.width() / w, bounds.height() / h);
            pixmap = fz_new_pixmap_from_page(ctx, p, fz_scale(scale, scale), fz_device_rgb(ctx), 0);
            // This QImage only borrows the pixmap's memory. The stride is passed because QImage
            // otherwise expects rows aligned to 4 bytes, which packed RGB rows need not be.
            const QImage view(fz_pixmap_samples(ctx, pixmap), fz_pixmap_width(ctx, pixmap),
                              fz_pixmap_height(ctx, pixmap), fz_pixmap_stride(ctx, pixmap), QImage::Format_RGB888);
            // The deep copy must be made before fz_always drops the pixmap.
            image = view.copy();
        }
        fz_always(ctx)
        {
            fz_drop_pixmap(ctx, pixmap);
            fz_drop_page(ctx, p);
        }
        fz_catch(ctx)
        {
            // Passes the error to withDocument, which logs it and drops the document.
            fz_rethrow(ctx);
        }
    });
    return image;
}

#include "modules/mupdf/MuPdfRender.h"

#include <QDebug>

extern "C" {
#include <mupdf/fitz.h>
}

int pdfRenderToJPG(const char *pdfPath, const char *outputPath, int page, int, int rotation)
{
    if (!pdfPath || !outputPath || page < 1)
        return -1;
    fz_context *ctx = fz_new_context(nullptr, nullptr, FZ_STORE_UNLIMITED);
    if (!ctx)
        return -1;
    int result = -1;
    fz_document *doc = nullptr;
    fz_pixmap *pixmap = nullptr;
    fz_var(doc);
    fz_var(pixmap);
    fz_try(ctx)
    {
        fz_register_document_handlers(ctx);
        doc = fz_open_document(ctx, pdfPath);
        const fz_matrix ctm = fz_pre_rotate(fz_scale(1.335f, 1.335f), static_cast<float>(rotation));
        pixmap = fz_new_pixmap_from_page_number(ctx, doc, page - 1, ctm, fz_device_rgb(ctx), 0);
        fz_save_pixmap_as_png(ctx, pixmap, outputPath);
        result = 0;
    }
    fz_always(ctx)
    {
        fz_drop_pixmap(ctx, pixmap);
        fz_drop_document(ctx, doc);
    }
    fz_catch(ctx)
    {
        qWarning().noquote() << "pdfRenderToJPG:" << fz_caught_message(ctx);
    }
    fz_drop_context(ctx);
    return result;
}

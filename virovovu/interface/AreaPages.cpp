/*
 * Looks up the current page for host calls and keeps the area's size record. capture goes through
 * currentPage, so both apply the same checks, and their failure lines name the host's call through
 * the Caller passed along.
 */
#include "interface/AreaPages.h"

#include "control/PageManager.h"
#include "control/PageRender.h"
#include "interface/PageData.h"
#include "interface/VirovovuLog.h"
#include "view/VirovovuArea.h"

namespace AreaPages {

namespace {

void logFailure(const Caller &caller, const char *operation, const char *reason)
{
    // Built directly because qDebug() would record this helper's file and line as the message
    // context instead of the caller's.
    QMessageLogger(caller.file, caller.line, caller.function)
        .debug("[virovovu],%s,%d,%s:%s failed, %s", vlog::relativePath(caller.file), caller.line,
               vlog::qualifiedName(caller.function).constData(), operation, reason);
}

} // namespace

QSharedPointer<PageRender> currentPage(const PageData *data, PageManager *pages, const char *operation,
                                       const Caller &caller)
{
    if (!data) {
        logFailure(caller, operation, "m_pageData is NULL");
        return {};
    }
    if (data->pageId < 0) {
        logFailure(caller, operation, "pageid < 0");
        return {};
    }
    return pages ? pages->getPage(data->pageId, false) : QSharedPointer<PageRender>();
}

bool capture(const PageData *data, PageManager *pages, QPixmap *out, const Caller &caller)
{
    if (!out) {
        logFailure(caller, "capture", "outPixmap is NULL");
        return false;
    }
    const QSharedPointer<PageRender> page = currentPage(data, pages, "capture", caller);
    return page && page->capture(out);
}

void growArea(VirovovuArea *view, PageData *data, PageManager *pages, int width, int height)
{
    if (!view || !data)
        return;
    view->updateCanvasArea(width, height);
    // Each side grows on its own: with 1280 x 720 recorded, a resize to 800 x 900 gives the canvas
    // 800 x 900 and records 1280 x 900.
    data->areaWidth = qint16(qMax(int(data->areaWidth), width));
    data->areaHeight = qint16(qMax(int(data->areaHeight), height));
    if (pages)
        pages->refreshPainter();
}

} // namespace AreaPages

#pragma once
// What the drawing areas of both whiteboard libraries do alike with their pages: the current page
// looked up with the checks and log lines of the host's calls, and an area size that only grows.
#include <QSharedPointer>

class PageData;
class PageManager;
class PageRender;
class QPixmap;
class VirovovuArea;

namespace AreaPages {

// The host's call that asks: the check's log line carries its file, line and signature, as if the
// operation had written it itself.
struct Caller
{
    const char *file;
    int line;
    const char *function; // the signature, as Q_FUNC_INFO gives it
};
#define AREA_PAGES_CALLER() AreaPages::Caller{__FILE__, __LINE__, Q_FUNC_INFO}

// The area's current page, or null (logged as "<operation> failed, ...") without a page record,
// a current page or a page manager.
QSharedPointer<PageRender> currentPage(const PageData *data, PageManager *pages, const char *operation,
                                       const Caller &caller);
// The current page's picture into out; false without one.
bool capture(const PageData *data, PageManager *pages, QPixmap *out, const Caller &caller);
// The canvas takes the new size; the recorded area size only grows, so that strokes keep scaling
// against the largest size seen.
void growArea(VirovovuArea *view, PageData *data, PageManager *pages, int width, int height);

} // namespace AreaPages

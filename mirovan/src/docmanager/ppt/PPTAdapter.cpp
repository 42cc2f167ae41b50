/*
 * Turns a deck into a PDF once, then answers page commands by rendering one PDF page at a time
 * into a view inside the container. openPresentation fills the deck's state and calls startShow;
 * from then on page changes run through gotoPage, which clamps, resets the clicks, paints and
 * reports. Position is the pair page_ (from 1) and click_, and showing_ guards navigation and
 * painting, so a deck must be open before either has an effect.
 */
#include "docmanager/ppt/PPTAdapter.h"

#include "docmanager/ppt/LibreOfficeConverter.h"
#include "docmanager/ppt/PPTShowView.h"
#include "modules/mupdf/MuPdfRender.h"

#include <QDebug>

namespace {
const QSize kFallbackShowSize(1280, 720);
}

PPTAdapter::PPTAdapter(const QString &docId, QWidget *container)
    : SlideAdapter(docId, container), program_(LibreOfficeConverter::defaultProgram())
{
}

PPTAdapter::~PPTAdapter()
{
    // close() still uses view_, so the delete comes after it. The QPointer is null if the
    // container has already destroyed its child view, and deleting null does nothing.
    close();
    delete view_;
}

// The prefix match is case-sensitive: the same text beginning with a small "presentation" is still
// logged and emitted.
void PPTAdapter::throwException(int code, const QString &source, const QString &desc, const QString &help)
{
    // Closing a presentation the show program already dropped is no failure.
    if (desc.startsWith(QLatin1String("Presentation.Close : Object does not exist")))
        return;
    qWarning().noquote() << "PPTAdapter: exception" << code << source << desc;
    emit signal_exception(code, source, desc, help);
}

bool PPTAdapter::openPresentation(const QString &path)
{
    if (path.isEmpty())
        return false;
    if (!container()) {
        throwException(NoContainer, QStringLiteral("initialize"), QStringLiteral("containerFrame is null"),
                       QStringLiteral("check if put valid containerFrame parameter in the constuctor"));
        return false;
    }
    // The previous deck goes before the new one is tried, so a failed opening leaves nothing
    // loaded.
    close();
    converter_ = std::make_unique<LibreOfficeConverter>(program_);
    const QString pdf = converter_->convertToPdf(path);
    if (pdf.isEmpty()) {
        // The converter's error text is the only thing that tells a missing program (NoEngine)
        // from a failed conversion (OpenFailed). It must be read before the reset.
        const bool noEngine = converter_->errorText().startsWith(QLatin1String("converter program missing"));
        converter_.reset();
        if (noEngine)
            throwException(NoEngine, QStringLiteral("initialize"), QStringLiteral("presentations is null"),
                           QStringLiteral("check if your computer installed microsoft office PowerPoint."));
        else
            throwException(OpenFailed, QStringLiteral("presentations.Open"), QStringLiteral("presentation is null"),
                           QStringLiteral("check if ppt file exists or type is invalid. "));
        return false;
    }
    const int count = MuPdfPages::pageCount(pdf);
    if (count < 1) {
        converter_.reset();
        throwException(OpenFailed, QStringLiteral("presentations.Open"), QStringLiteral("slides is null"),
                       QStringLiteral("check if ppt file exists or type is invalid. "));
        return false;
    }
    pdfPath_ = pdf;
    pageCount_ = count;
    filePath_ = path;
    clickSteps_ = converter_->clickSteps();
    if (clickSteps_.size() != count)
        clickSteps_.clear(); // counts of another deck than the pages: trust neither
    qInfo().noquote() << "PPTAdapter: opened" << path << "slides:" << count << "click steps:" << clickSteps_;
    startShow();
    return true;
}

void PPTAdapter::startShow()
{
    if (!isLoaded())
        return;
    if (!view_) {
        view_ = new PPTShowView(container());
        view_->resize(container()->size());
    }
    // Set before paintPage, which returns early without a show.
    showing_ = true;
    page_ = 1;
    click_ = 0;
    paintPage();
    emit signal_slideOpened(true);
}

// The show is a view of ours, laid into the document area as the picture kinds' views are.
QWidget *PPTAdapter::widget()
{
    return view_;
}

void PPTAdapter::refresh() {}

void PPTAdapter::updateLayout(bool)
{
    if (!view_ || !container())
        return;
    // A layout on the parent places the view itself; only without one is the geometry set here.
    if (!view_->parentWidget() || !view_->parentWidget()->layout())
        view_->setGeometry(container()->rect());
    paintPage();
}

void PPTAdapter::show()
{
    // The area may have changed size while the show was hidden.
    updateLayout(false);
    if (view_)
        view_->show();
}

void PPTAdapter::hide()
{
    if (view_)
        view_->hide();
}

void PPTAdapter::close()
{
    // The show ends with its deck, so navigation answers false rather than drive a released show.
    showing_ = false;
    filePath_.clear();
    pdfPath_.clear();
    pageCount_ = 0;
    clickSteps_.clear();
    click_ = 0;
    converter_.reset();
    if (view_)
        view_->setSlide(QImage());
}

bool PPTAdapter::gotoPage(int page)
{
    if (!showing_)
        return false;
    // With three slides, 0 becomes 1 and 9 becomes 3. A running show implies at least one page, so
    // the bounds are valid.
    page_ = qBound(1, page, pageCount_);
    click_ = 0;
    paintPage();
    // Told, not left to be read: the page bar learns a document's pages from its reports alone.
    emit signal_updateCurrentPage(page_, 0);
    return true;
}

bool PPTAdapter::toFirstPage()
{
    return gotoPage(1);
}

bool PPTAdapter::toPreviousPage()
{
    if (!showing_)
        return false;
    // Back over a played click first; the slide before comes back with its clicks played.
    if (click_ > 0) {
        --click_;
        return true;
    }
    if (page_ <= 1)
        return gotoPage(1);
    const bool moved = gotoPage(page_ - 1);
    // gotoPage has zeroed click_ and moved page_, so this reads the earlier slide's count: with
    // steps {2, 0, 1}, going back from slide 2 lands on slide 1, click 2.
    click_ = clickCount();
    return moved;
}

bool PPTAdapter::toNextPage()
{
    if (!showing_) {
        qInfo() << "SlideControlBar::this->slideShowView == NULL";
        return false;
    }
    const int clicks = clickCount();
    qInfo() << "PPT current page index:" << page_ << ", clickIndex" << click_ << ", clickCount" << clicks;
    // Both must be exhausted: with one click on slide 3 of 3, the first step plays it and the next
    // announces the end, leaving the position unchanged.
    if (page_ >= pageCount_ && click_ >= clicks) {
        qInfo() << "PPTAdapter: slide arrived at the last page";
        emit signal_slideWillEnd();
        return false;
    }
    if (click_ < clicks) {
        ++click_;
        return true;
    }
    return gotoPage(page_ + 1);
}

bool PPTAdapter::toLastPage()
{
    return gotoPage(pageCount_);
}

// The step is ignored; the slide starts with no clicks played.
bool PPTAdapter::toPage(int pageIndex, int)
{
    return gotoPage(pageIndex);
}

QImage PPTAdapter::currentSlideImage() const
{
    return view_ && showing_ ? view_->slide() : QImage();
}

void PPTAdapter::paintPage()
{
    if (!view_ || !showing_)
        return;
    // A view without an area would give the renderer empty bounds.
    const QSize bounds = view_->size().isEmpty() ? kFallbackShowSize : view_->size();
    const QImage slide = MuPdfPages::renderPage(pdfPath_, page_, bounds);
    if (slide.isNull())
        qWarning().noquote() << "PPTAdapter: slide" << page_ << "could not be drawn";
    // A null image is passed on too, so a failed page shows black instead of the previous slide.
    view_->setSlide(slide);
}

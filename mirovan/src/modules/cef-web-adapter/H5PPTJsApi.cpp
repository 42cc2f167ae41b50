/*
 * Turns each move or query into script text through named() and runs none of it. Slide indexes
 * inside the scripts count from 0, while gotoPageCmd takes pages counted from 1.
 */
#include "modules/cef-web-adapter/H5PPTJsApi.h"

QString H5PPTJsApi::firstPageCmd() const
{
    return named("if(%1.gotoFirstSlide) {  %1.gotoFirstSlide();} else {   %1.gotoSlide(0, 0);}");
}

QString H5PPTJsApi::previousStepCmd() const
{
    return named("%1.gotoPreviousStep()");
}

QString H5PPTJsApi::nextStepCmd() const
{
    return named("%1.gotoNextStep()");
}

QString H5PPTJsApi::lastPageCmd() const
{
    return named("if(%1.gotoLastSlide) {  %1.gotoLastSlide();} else {   %1.gotoSlide(%1.slidesCount() - 1, 0);}");
}

// Page 3, step 2 becomes gotoSlide(2, 2): only the page is shifted. The role is ignored, so
// teacher and student get the same script.
QString H5PPTJsApi::gotoPageCmd(int page, int step, bool) const
{
    return named("%1.gotoSlide(%2, %3)")
        .replace(QLatin1String("%2"), QString::number(page - 1))
        .replace(QLatin1String("%3"), QString::number(step));
}

QString H5PPTJsApi::currentPageCmd() const
{
    return named("%1.currentSlideIndex()");
}

QString H5PPTJsApi::currentStepCmd() const
{
    return named("%1.currentSlideStep()");
}

QString H5PPTJsApi::pageCountCmd() const
{
    return named("%1.slidesCount()");
}

QString H5PPTJsApi::pageAndMaxStepCmd() const
{
    return named("%1.currentSlideIndex()+'_'+window.currentSlideStepMax");
}

// Keeps the answer in three fields parted by '_', with blanks for both step fields: index 4 gives
// '4_ _ '.
QString H5PPTJsApi::pageStepStateCmd() const
{
    return named("%1.currentSlideIndex()+'_ _ '");
}

QString H5PPTJsApi::pagesInfoCmd() const
{
    return named("if(typeof %1.slidesInfo == 'function'){  %1.slidesInfo();}");
}

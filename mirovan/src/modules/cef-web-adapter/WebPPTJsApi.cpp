/*
 * Builds script text for the playback controller and runs none of it. The four step moves go
 * through guarded(), which lets the page's own click handler take precedence; gotoPageCmd and the
 * queries bypass that handler.
 */
#include "modules/cef-web-adapter/WebPPTJsApi.h"

#include "utils/utility/Utility.h"

QString WebPPTJsApi::guarded(const char *word, const char *call) const
{
    QString fallback = QStringLiteral("if(window.clickToGoToSlide) {window.clickToGoToSlide('%1');}else{%2}");
    // The word is filled in before the call is inserted, so this replacement cannot touch text
    // that belongs to the call.
    return fallback.replace(QLatin1String("%1"), QLatin1String(word)).replace(QLatin1String("%2"), named(call));
}

QString WebPPTJsApi::firstPageCmd() const
{
    return guarded("first", "if(%1.playbackState() != 'playingTransition'){    %1.gotoFirstSlide(); }");
}

QString WebPPTJsApi::previousStepCmd() const
{
    return guarded("previous", "if(%1.playbackState() != 'playingTransition'){   %1.gotoPreviousStep(); }");
}

QString WebPPTJsApi::nextStepCmd() const
{
    // If the controller throws, the catch branch first returns it to the slide and step the window
    // remembers, then steps on, this time without the transition test.
    return guarded("next", "try {  if(%1.playbackState() != 'playingTransition') {     %1.gotoNextStep(); }} catch (e) "
                           "{  %1.gotoSlide(window.currentSlideIndex, window.currentSlideStep);  %1.gotoNextStep();}");
}

QString WebPPTJsApi::lastPageCmd() const
{
    return guarded("last", "if(%1.playbackState() != 'playingTransition'){   %1.gotoLastSlide(); }");
}

// For page 3, step 2 the teacher's script is gotoSlide(2) on the controller and drops the step;
// the other sets enableGotoSlide first and calls window.gotoSlide(2,2).
QString WebPPTJsApi::gotoPageCmd(int page, int step, bool teacher) const
{
    if (teacher)
        return named("%1.gotoSlide(%2)").replace(QLatin1String("%2"), QString::number(page - 1));
    return QStringLiteral("window.enableGotoSlide = true;window.gotoSlide(%1,%2);").arg(page - 1).arg(step);
}

QString WebPPTJsApi::currentPageCmd() const
{
    return named("%1.currentSlideIndex()");
}

QString WebPPTJsApi::currentStepCmd() const
{
    return QStringLiteral("window.currentSlideStep");
}

QString WebPPTJsApi::pageCountCmd() const
{
    return QStringLiteral("window.slidesCount");
}

QString WebPPTJsApi::pageAndMaxStepCmd() const
{
    return named("%1.currentSlideIndex()+'_'+window.currentSlideStepMax");
}

// Index 2 with four animation steps, standing at step 1, gives '2_3_1'. The brackets matter:
// without them the subtraction would apply to the joined text and give NaN.
QString WebPPTJsApi::pageStepStateCmd() const
{
    return named("%1.currentSlideIndex()+'_'+(%1.currentSlide().animationSteps().count() - 1)+'_'+window.currentSlideStep");
}

QString WebPPTJsApi::pageStepChangedCmd(QString command) const
{
    // The command lands inside a single-quoted literal, which a bare quote would end early, hence
    // the escaping.
    return QStringLiteral("window.pageStepChanged('") + escapeScriptText(command) + QStringLiteral("')");
}

QString WebPPTJsApi::jsStatusCmd() const
{
    return QStringLiteral("window.getJsStatusCmd()");
}

// The H5 courseware scripts of each page kind, compared exactly: the page contract is these texts.
#include "modules/cef-web-adapter/WebSlideJsApi.h"

#include <QString>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The two object names that select a page kind. createWebSlideJsApi() compares them exactly, as
// the last test shows, so a changed character here would yield the plain builder.
const char kPlayback[] = "window.playbackController";
const char kSlide[] = "window.slideAPI";

// One operation with the text expected from each page kind. The build function takes the common
// base type, so the same call runs against both builders and only the expected text differs.
struct ScriptCase
{
    // Names the failing row in the output, with the arguments where they matter.
    const char *operation;
    std::function<QString(const WebSlideJsApi &)> build;
    // An empty text in either column means that this page kind has no script for the operation,
    // not that the row is unchecked.
    const char *playback; // WebPPTJsApi
    const char *slide;    // H5PPTJsApi
};

// Spaces and semicolons count as well: a harmless-looking reformatting of a script in the builders
// fails here and needs the same change in the table.
TEST(SlideJsApi, EveryScriptOfEachPageKindIsTheContractText)
{
    // Pages count from 1 and slides from 0, so page 3 becomes slide 2, and page 0 becomes -1
    // without being clamped. On a playback page the teacher's call drops the step, while the
    // student's sets enableGotoSlide first and passes the step on; slideAPI pages take the step
    // for both. The pageStepStateCmd text joins page, last step and current step with underscores,
    // and slideAPI pages put blanks for the two steps. The pageStepChangedCmd row shows the
    // escaping: quotes of both kinds and the backslash each get a backslash in front, so the text
    // cannot end its string literal early.
    const ScriptCase cases[] = {
        {"firstPageCmd", [](const WebSlideJsApi &a) { return a.firstPageCmd(); },
         "if(window.clickToGoToSlide) {window.clickToGoToSlide('first');}else{if(window.playbackController.playbackState() != "
         "'playingTransition'){    window.playbackController.gotoFirstSlide(); }}",
         "if(window.slideAPI.gotoFirstSlide) {  window.slideAPI.gotoFirstSlide();} else {   window.slideAPI.gotoSlide(0, 0);}"},
        {"previousStepCmd", [](const WebSlideJsApi &a) { return a.previousStepCmd(); },
         "if(window.clickToGoToSlide) {window.clickToGoToSlide('previous');}else{if(window.playbackController.playbackState() "
         "!= 'playingTransition'){   window.playbackController.gotoPreviousStep(); }}",
         "window.slideAPI.gotoPreviousStep()"},
        {"nextStepCmd", [](const WebSlideJsApi &a) { return a.nextStepCmd(); },
         "if(window.clickToGoToSlide) {window.clickToGoToSlide('next');}else{try {  if(window.playbackController.playbackState() "
         "!= 'playingTransition') {     window.playbackController.gotoNextStep(); }} catch (e) {  "
         "window.playbackController.gotoSlide(window.currentSlideIndex, window.currentSlideStep);  "
         "window.playbackController.gotoNextStep();}}",
         "window.slideAPI.gotoNextStep()"},
        {"lastPageCmd", [](const WebSlideJsApi &a) { return a.lastPageCmd(); },
         "if(window.clickToGoToSlide) {window.clickToGoToSlide('last');}else{if(window.playbackController.playbackState() != "
         "'playingTransition'){   window.playbackController.gotoLastSlide(); }}",
         "if(window.slideAPI.gotoLastSlide) {  window.slideAPI.gotoLastSlide();} else {   "
         "window.slideAPI.gotoSlide(window.slideAPI.slidesCount() - 1, 0);}"},
        {"gotoPageCmd teacher 1 0", [](const WebSlideJsApi &a) { return a.gotoPageCmd(1, 0, true); },
         "window.playbackController.gotoSlide(0)", "window.slideAPI.gotoSlide(0, 0)"},
        {"gotoPageCmd student 3 2", [](const WebSlideJsApi &a) { return a.gotoPageCmd(3, 2, false); },
         "window.enableGotoSlide = true;window.gotoSlide(2,2);", "window.slideAPI.gotoSlide(2, 2)"},
        {"gotoPageCmd teacher 3 2", [](const WebSlideJsApi &a) { return a.gotoPageCmd(3, 2, true); },
         "window.playbackController.gotoSlide(2)", "window.slideAPI.gotoSlide(2, 2)"},
        {"gotoPageCmd page 0", [](const WebSlideJsApi &a) { return a.gotoPageCmd(0, 0, false); },
         "window.enableGotoSlide = true;window.gotoSlide(-1,0);", "window.slideAPI.gotoSlide(-1, 0)"},
        {"currentPageCmd", [](const WebSlideJsApi &a) { return a.currentPageCmd(); },
         "window.playbackController.currentSlideIndex()", "window.slideAPI.currentSlideIndex()"},
        {"currentStepCmd", [](const WebSlideJsApi &a) { return a.currentStepCmd(); }, "window.currentSlideStep",
         "window.slideAPI.currentSlideStep()"},
        {"pageCountCmd", [](const WebSlideJsApi &a) { return a.pageCountCmd(); }, "window.slidesCount",
         "window.slideAPI.slidesCount()"},
        {"pageAndMaxStepCmd", [](const WebSlideJsApi &a) { return a.pageAndMaxStepCmd(); },
         "window.playbackController.currentSlideIndex()+'_'+window.currentSlideStepMax",
         "window.slideAPI.currentSlideIndex()+'_'+window.currentSlideStepMax"},
        {"pageStepStateCmd", [](const WebSlideJsApi &a) { return a.pageStepStateCmd(); },
         "window.playbackController.currentSlideIndex()+'_'+(window.playbackController.currentSlide().animationSteps().count() "
         "- 1)+'_'+window.currentSlideStep",
         "window.slideAPI.currentSlideIndex()+'_ _ '"},
        {"pagesInfoCmd", [](const WebSlideJsApi &a) { return a.pagesInfoCmd(); }, "",
         "if(typeof window.slideAPI.slidesInfo == 'function'){  window.slideAPI.slidesInfo();}"},
        {"scrollToCmd -40", [](const WebSlideJsApi &a) { return a.scrollToCmd(-40); }, "window.slideAPI.scrollTo(-40);",
         "window.slideAPI.scrollTo(-40);"},
        {"pageStepChangedCmd", [](const WebSlideJsApi &a) { return a.pageStepChangedCmd(QStringLiteral("it's \"x\"\\")); },
         "window.pageStepChanged('it\\'s \\\"x\\\"\\\\')", ""},
        {"jsStatusCmd", [](const WebSlideJsApi &a) { return a.jsStatusCmd(); }, "window.getJsStatusCmd()", ""},
    };
    // The factory hands over ownership, so each builder is held by a unique_ptr.
    std::unique_ptr<WebSlideJsApi> playback(createWebSlideJsApi(kPlayback));
    std::unique_ptr<WebSlideJsApi> slide(createWebSlideJsApi(kSlide));
    for (const ScriptCase &c : cases) {
        // Converted to std::string so that a failure prints both scripts as readable text.
        EXPECT_EQ(c.build(*playback).toStdString(), std::string(c.playback)) << c.operation;
        EXPECT_EQ(c.build(*slide).toStdString(), std::string(c.slide)) << c.operation;
    }
    // The flags go with the scripts: the playback kind has an empty pagesInfoCmd text and reports
    // no support for it. The two kinds are opposites in both flags.
    EXPECT_FALSE(playback->supportsPagesInfo());
    EXPECT_TRUE(playback->supportsMouseSimulation());
    EXPECT_TRUE(slide->supportsPagesInfo());
    EXPECT_FALSE(slide->supportsMouseSimulation());
}

// An unknown name still gives a usable object and not null, so callers can ask it for scripts
// without a check and get empty ones.
TEST(SlideJsApi, AnyOtherObjectNameGivesThePlainBuilder)
{
    // A different letter case, a leading blank, a trailing blank and no name at all: the name is
    // neither trimmed nor compared without regard to case.
    for (const char *name : {"window.slideapi", " window.slideAPI", "window.playbackController ", ""}) {
        std::unique_ptr<WebSlideJsApi> plain(createWebSlideJsApi(QString::fromLatin1(name)));
        EXPECT_TRUE(plain->scriptName().isEmpty()) << name;
        // Every operation of the table above except scrollToCmd, which is checked on its own below
        // because it is not empty.
        for (const QString &script : {plain->firstPageCmd(), plain->previousStepCmd(), plain->nextStepCmd(),
                                      plain->lastPageCmd(), plain->gotoPageCmd(3, 2, true), plain->currentPageCmd(),
                                      plain->currentStepCmd(), plain->pageCountCmd(), plain->pageAndMaxStepCmd(),
                                      plain->pageStepStateCmd(), plain->pagesInfoCmd(),
                                      plain->pageStepChangedCmd(QStringLiteral("x")), plain->jsStatusCmd()})
            EXPECT_TRUE(script.isEmpty()) << name;
        // The plain builder answers both questions as the playback kind does.
        EXPECT_FALSE(plain->supportsPagesInfo());
        EXPECT_TRUE(plain->supportsMouseSimulation());
        // Scrolling does not depend on the page kind: all three builders give the same text, even
        // this one without an object name.
        EXPECT_EQ(plain->scrollToCmd(120), QStringLiteral("window.slideAPI.scrollTo(120);"));
    }
}

} // namespace

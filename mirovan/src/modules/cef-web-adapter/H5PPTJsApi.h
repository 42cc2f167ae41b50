/*
 * Declares a script builder whose commands only return text; the constructor fixes the page object
 * they address.
 */
#pragma once
// Scripts of the platform's own courseware pages, driven through window.slideAPI.
#include "modules/cef-web-adapter/WebSlideJsApi.h"

class H5PPTJsApi : public WebSlideJsApi
{
public:
    H5PPTJsApi() : WebSlideJsApi(QStringLiteral("window.slideAPI")) {}

    QString firstPageCmd() const override;
    QString previousStepCmd() const override;
    QString nextStepCmd() const override;
    QString lastPageCmd() const override;
    QString gotoPageCmd(int page, int step, bool teacher) const override;
    QString currentPageCmd() const override;
    QString currentStepCmd() const override;
    QString pageCountCmd() const override;
    QString pageAndMaxStepCmd() const override;
    QString pageStepStateCmd() const override;
    QString pagesInfoCmd() const override;
    // True does not promise that a given page has the function: pagesInfoCmd tests for slidesInfo
    // in the page itself, and a page without it yields undefined instead of an error.
    bool supportsPagesInfo() const override { return true; }
    bool supportsMouseSimulation() const override { return false; }
};

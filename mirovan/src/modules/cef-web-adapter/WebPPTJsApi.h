#pragma once
// Scripts of pages driven through window.playbackController: navigation through the page's
// window.clickToGoToSlide when it has one, else the controller outside slide transitions.
#include "modules/cef-web-adapter/WebSlideJsApi.h"

class WebPPTJsApi : public WebSlideJsApi
{
public:
    WebPPTJsApi() : WebSlideJsApi(QStringLiteral("window.playbackController")) {}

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
    bool supportsMouseSimulation() const override { return true; }
    QString pageStepChangedCmd(QString command) const override;
    QString jsStatusCmd() const override;

private:
    // The guarded controller call in the place of the fallback's %1.
    QString guarded(const char *word, const char *call) const;
};

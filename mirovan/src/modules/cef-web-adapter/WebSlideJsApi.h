#pragma once
// The scripts that drive an H5 courseware page, by the page object the page offers
// ("window.playbackController" or "window.slideAPI"). The H5 bridges never compose page scripts
// themselves: every command and query is the text a builder returns. This base answers for a
// page that offers neither: empty scripts, no slides info, mouse simulation allowed.
#include <QString>

class WebSlideJsApi
{
public:
    explicit WebSlideJsApi(const QString &scriptName = QString()) : m_scriptName(scriptName) {}
    virtual ~WebSlideJsApi() = default;

    virtual QString firstPageCmd() const { return QString(); }
    virtual QString previousStepCmd() const { return QString(); }
    virtual QString nextStepCmd() const { return QString(); }
    virtual QString lastPageCmd() const { return QString(); }
    // page is 1-based; the script gets the slide index page - 1, unclamped.
    virtual QString gotoPageCmd(int page, int step, bool teacher) const;
    virtual QString currentPageCmd() const { return QString(); }
    virtual QString currentStepCmd() const { return QString(); }
    virtual QString pageCountCmd() const { return QString(); }
    virtual QString pageAndMaxStepCmd() const { return QString(); }
    virtual QString pageStepStateCmd() const { return QString(); }
    virtual QString pagesInfoCmd() const { return QString(); }
    virtual bool supportsPagesInfo() const { return false; }
    virtual bool supportsMouseSimulation() const { return true; }
    // Names window.slideAPI whatever the page object.
    virtual QString scrollToCmd(int offset) const;
    // command comes from another participant: it goes in as an escaped string literal.
    virtual QString pageStepChangedCmd(QString command) const;
    virtual QString jsStatusCmd() const { return QString(); }

    QString scriptName() const { return m_scriptName; }

protected:
    // The format with every %1 replaced by the script name.
    QString named(const char *format) const;

private:
    QString m_scriptName;
};

// The builder for the page object named exactly as given; any other name: the plain base.
// The caller owns the result.
WebSlideJsApi *createWebSlideJsApi(const QString &scriptName);

/*
 * Picks the script builder for a page object and holds the base's fallback answers: page and step
 * commands give an empty script, whereas scrolling is scripted even here.
 */
#include "modules/cef-web-adapter/WebSlideJsApi.h"

#include "modules/cef-web-adapter/H5PPTJsApi.h"
#include "modules/cef-web-adapter/WebPPTJsApi.h"

QString WebSlideJsApi::named(const char *format) const
{
    QString text = QString::fromLatin1(format);
    text.replace(QLatin1String("%1"), m_scriptName);
    return text;
}

QString WebSlideJsApi::gotoPageCmd(int, int, bool) const
{
    return QString();
}

QString WebSlideJsApi::scrollToCmd(int offset) const
{
    // An offset of 120 gives "window.slideAPI.scrollTo(120);", with m_scriptName left out.
    return QStringLiteral("window.slideAPI.scrollTo(%1);").arg(offset);
}

QString WebSlideJsApi::pageStepChangedCmd(QString) const
{
    return QString();
}

WebSlideJsApi *createWebSlideJsApi(const QString &scriptName)
{
    if (scriptName == QLatin1String("window.playbackController"))
        return new WebPPTJsApi;
    if (scriptName == QLatin1String("window.slideAPI"))
        return new H5PPTJsApi;
    return new WebSlideJsApi;
}

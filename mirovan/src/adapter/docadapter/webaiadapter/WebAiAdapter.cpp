#include "adapter/docadapter/webaiadapter/WebAiAdapter.h"

#include <QDebug>
#include <QWidget>

WebAiAdapter::WebAiAdapter(const QString &docId, QWidget *frame) : m_docId(docId), m_frame(frame)
{
}

WebAiAdapter::~WebAiAdapter()
{
    qInfo() << "WebAiAdapter::~WebAiAdapter()";
}

bool WebAiAdapter::openPresentation(const QString &url)
{
    qInfo().noquote() << "WebAiAdapter::openPresentation:" + url;
    m_url = url;
    return true;
}

void WebAiAdapter::updateLayout(bool)
{
}

void WebAiAdapter::show()
{
    qInfo() << "WebAiAdapter::show()";
}

void WebAiAdapter::hide()
{
    qInfo() << "WebAiAdapter::hide()";
}

#pragma once
// What browser views were asked to load, read from their log: each view writes
// "CefWebView::load <address without its query>", whether or not it has a browser.
#include "TestSupport.h"

#include <QStringList>

namespace browsertest {

inline QStringList loadedAddresses(const qortest::LogCapture &log)
{
    QStringList loads;
    const QString prefix = QStringLiteral("CefWebView::load ");
    for (const QString &line : log.messages()) {
        if (line.startsWith(prefix))
            loads << line.mid(prefix.size());
    }
    return loads;
}

} // namespace browsertest

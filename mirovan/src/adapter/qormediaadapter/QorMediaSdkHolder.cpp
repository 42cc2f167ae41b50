#include "adapter/qormediaadapter/QorMediaSdkHolder.h"

#include "utils/standardpath/StandardPath.h"

#include <media/qormedia/QorMediaSdk.h>

#include <QDebug>
#include <QDir>

namespace {
int g_refCount = 0;
}

bool QorMediaSdkHolder::initialize()
{
    qDebug().nospace() << "FUN:" << "QorMediaSdkHolder::initialize" << " LINE:" << __LINE__ << " refCount:" << g_refCount;
    if (g_refCount > 0) {
        ++g_refCount;
    } else {
        setLogFile();
        // No COM apartment to enter here: nothing this engine calls is a COM object, so CoInitialize is not called.
        if (QorMediaSdk::InitMediaSdk())
            ++g_refCount;
    }
    qDebug().nospace() << "FUN:" << "QorMediaSdkHolder::initialize" << " LINE:" << __LINE__ << " refCount:" << g_refCount;
    return g_refCount > 0;
}

void QorMediaSdkHolder::uninitialize()
{
    qDebug().nospace() << "FUN:" << "QorMediaSdkHolder::uninitialize" << " LINE:" << __LINE__ << " refCount:" << g_refCount;
    if (g_refCount > 0) {
        // No COM apartment was entered at the start, so there is no CoUninitialize to balance it.
        if (--g_refCount == 0)
            QorMediaSdk::UnInitMediaSdk();
    }
    qDebug().nospace() << "FUN:" << "QorMediaSdkHolder::uninitialize" << " LINE:" << __LINE__ << " refCount:" << g_refCount;
}

void QorMediaSdkHolder::setLogFile()
{
    QString folder;
    StandardPath::getDataLocationPath(folder);
    folder += QStringLiteral("/kmlog/");
    if (QDir().mkpath(folder))
        QorMediaSdk::SetMediaSdkLogPath(folder.toUtf8().constData());
    else
        qWarning() << "QorMediaSdkHolder::setLogFile: failed to create log directory";
}

int QorMediaSdkHolder::refCount()
{
    return g_refCount;
}

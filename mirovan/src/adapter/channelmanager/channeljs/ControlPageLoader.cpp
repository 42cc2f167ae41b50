/*
 * Copies the control page's files to disk and drives one page load at a time in an attached view,
 * from loadPage through loadPageInner to signal_loadFinished. A load ends in pageLoadFinished when
 * the frame reports, or in timerEvent when the attempt has run too long. Time-outs use up the
 * remaining attempts here, whereas a load the frame reports as failed goes straight to the
 * listener, who may ask for another with tryReload. mLoading decides whether a frame report
 * counts, mFinished whether the check timer still has work.
 */
#include "adapter/channelmanager/channeljs/ControlPageLoader.h"

#include "adapter/webadapter/webkit/WebKitFrame.h"
#include "adapter/webadapter/webkit/WebKitPage.h"
#include "adapter/webadapter/webkit/WebKitView.h"
#include "utils/utility/Utility.h"

#include <QDebug>
#include <QFile>
#include <QTimerEvent>
#include <QUrl>

namespace {

// The file name begins with a slash and is appended to the folder as it stands, so the folder
// needs no trailing one. The required flag matters to verify alone; release fails on a failed copy
// of any entry.
struct PageFile
{
    const char *resource;
    const char *file;
    bool required;
};

const PageFile kPageFiles[] = {
    {":/html/chatscript/webroot-dev/assets/namespace/control.html", "/control.html", true},
    {":/js/chatscript/webroot-dev/assets/namespace/controlchannel.js", "/controlchannel.js", true},
    {":/js/chatscript/webroot-dev/assets/namespace/mainentry.js", "/mainentry.js", true},
    {":/js/chatscript/webroot-dev/assets/namespace/socket.io.js", "/socket.io.js", true},
    {":/js/chatscript/webroot-dev/assets/namespace/channelutils.js", "/channelutils.js", false},
};

} // namespace

bool ControlPageFiles::release(const QString &folder)
{
    // An empty folder would put the files at the root of the file system.
    if (folder.isEmpty())
        return false;
    for (const PageFile &page : kPageFiles) {
        if (!copyTextFile(QString::fromLatin1(page.resource), folder + QLatin1String(page.file)))
            return false;
    }
    return true;
}

bool ControlPageFiles::verify(const QString &folder)
{
    for (const PageFile &page : kPageFiles) {
        if (page.required && !QFile::exists(folder + QLatin1String(page.file)))
            return false;
    }
    return true;
}

void ControlPageFiles::removeAll(const QString &folder)
{
    // An empty folder would name files at the root of the file system.
    if (folder.isEmpty())
        return;
    // Only our own files: the watermark, dice and device-test pages release theirs into the
    // same folder and load them later, so wiping the folder would break those pages.
    for (const PageFile &page : kPageFiles)
        QFile::remove(folder + QLatin1String(page.file));
}

void ControlPageLoader::attacheView(WebKitView *view)
{
    if (!view) {
        // If the view was already destroyed, the QPointer is null and there are no connections
        // left to cut.
        if (mView)
            disconnect(mView->page()->mainFrame(), nullptr, this, nullptr);
        mView = nullptr;
        return;
    }
    if (mView) {
        qWarning().noquote() << "ControlPageLoader::attacheView already attached";
        return;
    }
    mView = view;
    connect(view->page()->mainFrame(), &WebKitFrame::loadFinished, this, &ControlPageLoader::pageLoadFinished);
}

bool ControlPageLoader::loadPage(const QString &page, bool isLocal, int maxAttempts)
{
    if (!mView) {
        qCritical().noquote() << "ControlPageLoader::loadPage attachView is null";
        return false;
    }
    // The first load counts as attempt 1, so maxAttempts 1 means no reload and 2 means one.
    mAttempt = 1;
    mMaxAttempts = maxAttempts;
    if (page.isEmpty()) {
        qCritical().noquote() << "ControlPageLoader::loadPage url is empty.";
        return false;
    }
    qInfo().noquote() << "channellog:loadPage:" + page;
    mPage = page;
    mIsLocal = isLocal;
    mTimeoutSeconds = kFirstTimeoutSeconds;
    loadPageInner();
    return true;
}

void ControlPageLoader::setTimeUnitMs(int milliseconds)
{
    // The lower bound of 1 keeps timerEvent from dividing by zero. With 10, checks come every 3000
    // * 10 / 1000 = 30 ms and a first attempt is too old once 21 units, 210 ms, have passed.
    mTimeUnitMs = qMax(1, milliseconds);
}

void ControlPageLoader::loadPageInner()
{
    if (!mView || mPage.isEmpty()) {
        qWarning().noquote() << "ControlPageLoader::loadPageInner:attachView or pageUrlStr is null";
        return;
    }
    mStartTime = QDateTime::currentDateTime();
    if (mCheckTimerId == 0)
        mCheckTimerId = startTimer(qMax(1, kCheckIntervalMs * mTimeUnitMs / 1000));
    const QUrl url = mIsLocal ? QUrl::fromLocalFile(mPage) : QUrl::fromUserInput(mPage);
    qInfo().noquote() << "channellog:ControlPageLoader :" + mPage;
    // Stopping the old load may report it finished; that report must not end the new attempt.
    mLoading = false;
    mFinished = true;
    mView->stop();
    mLoading = true;
    mFinished = false;
    mView->load(url);
}

// At attempt 1 of 2 one reload is left, at 2 of 2 none. After reset the counts are 0 of 1, so one
// more load of the remembered mPage is possible.
bool ControlPageLoader::tryReload()
{
    if (mAttempt < mMaxAttempts) {
        qInfo().noquote() << "channellog:dealLoadPageFailed tryReload:" + mPage;
        ++mAttempt;
        mTimeoutSeconds = kReloadTimeoutSeconds;
        loadPageInner();
        return true;
    }
    qInfo().noquote() << "channellog:dealLoadPageFailed tryReload: to max count";
    return false;
}

void ControlPageLoader::stopCheckTimer()
{
    if (mCheckTimerId != 0) {
        killTimer(mCheckTimerId);
        mCheckTimerId = 0;
    }
}

// The view is not told to stop, but with mLoading false whatever it still reports is dropped.
void ControlPageLoader::reset()
{
    mAttempt = 0;
    mTimeoutSeconds = kFirstTimeoutSeconds;
    mFinished = false;
    mStartTime = QDateTime();
    stopCheckTimer();
    mLoading = false;
    mMaxAttempts = 1;
}

void ControlPageLoader::stopLoad()
{
    stopCheckTimer();
    mLoading = false;
    if (mView) {
        mFinished = true; // the stop's own report is not a result of this page
        mView->stop();
    }
}

void ControlPageLoader::timerEvent(QTimerEvent *event)
{
    if (mFinished) {
        stopCheckTimer();
        qInfo().noquote() << "channellog:ControlPageLoader timerEvent is already loadfinished";
        return;
    }
    qInfo().noquote() << "channellog:ControlPageLoader timerEvent";
    if (event->timerId() != mCheckTimerId)
        return;
    // Whole units, compared strictly: with the 1000 ms unit and a limit of 20, the check near 18 s
    // lets the load run on and the one near 21 s ends it.
    const qint64 elapsedUnits = mStartTime.msecsTo(QDateTime::currentDateTime()) / mTimeUnitMs;
    if (elapsedUnits <= mTimeoutSeconds)
        return;
    stopCheckTimer();
    if (mAttempt < mMaxAttempts) {
        qInfo().noquote() << "channellog:ControlPageLoader load page timeout,reload";
        ++mAttempt;
        mTimeoutSeconds = kReloadTimeoutSeconds;
        loadPageInner();
        return;
    }
    mTimeoutSeconds = kFirstTimeoutSeconds;
    // Stopping before the signal leaves the loader idle, so a listener can start the next page
    // from its slot.
    stopLoad();
    emit signal_loadFinished(mIsLocal, false);
}

void ControlPageLoader::pageLoadFinished(bool ok)
{
    if (!mView) {
        qCritical().noquote() << "ControlPageLoader::pageLoadFinished attachView is null";
        return;
    }
    qInfo().noquote() << "ControlPageLoader::pageLoadFinished:" << ok;
    if (!mLoading)
        return; // a stopped load's late report
    stopCheckTimer();
    mFinished = true;
    mLoading = false;
    emit signal_loadFinished(mIsLocal, ok);
}

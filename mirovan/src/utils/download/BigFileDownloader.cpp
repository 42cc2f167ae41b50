/*
 * Runs one download on a worker thread and relays its result. start() reports a bad path or
 * address before it returns; otherwise it hands a runner to a new thread and posts the first
 * request to it. The destructor ends the worker's event loop and waits a limited time for it.
 */
#include "utils/download/BigFileDownloader.h"

#include "utils/download/BigFileDownloadThread.h"

#include <QDebug>

namespace {

constexpr int kDefaultStallTimeoutMs = 60000;
constexpr unsigned long kStopWaitMs = 2000;

} // namespace

BigFileDownloader::BigFileDownloader(const QString &url, const QString &localFilePath, QObject *parent)
    : QObject(parent), url(url), localFilePath(localFilePath), stallTimeoutMs(kDefaultStallTimeoutMs)
{
}

BigFileDownloader::~BigFileDownloader()
{
    qDebug() << "BigFileDownloader::~BigFileDownloader";
    if (!thread)
        return;
    thread->quit();
    if (thread->wait(kStopWaitMs)) {
        qDebug() << "BigFileDownloader:: download thread stopped";
        return;
    }
    // Deleting a running thread would end the process: it finishes on its own, deletes its
    // runner, and the thread object follows.
    qWarning() << "BigFileDownloader::~BigFileDownloader: download thread still busy after" << kStopWaitMs << "ms";
    // While still a child, the thread would be deleted by the QObject destructor right after this
    // body.
    thread->setParent(nullptr);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // The thread may have finished between the timed-out wait and the connect, so that the signal
    // was missed.
    if (thread->isFinished())
        thread->deleteLater();
}

void BigFileDownloader::start()
{
    // Rejected arguments leave this null, so a later call checks them again.
    if (thread)
        return;
    if (localFilePath.isEmpty()) {
        emit signal_downloadError(2, localFilePath);
        return;
    }
    if (!url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        && !url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        emit signal_downloadError(3, url);
        return;
    }
    auto *runner = new BigFileDownloadThreadRunner(url, localFilePath, stallTimeoutMs);
    thread = new BigFileDownloadThread(runner, this);
    runner->moveToThread(thread);
    connect(this, &BigFileDownloader::signal_download, runner, &BigFileDownloadThreadRunner::downloadFile,
            Qt::QueuedConnection);
    // Relayed onto this object's thread, so a result never reaches a downloader being destroyed.
    connect(runner, &BigFileDownloadThreadRunner::downloaded, this, &BigFileDownloader::signal_downloaded,
            Qt::QueuedConnection);
    connect(runner, &BigFileDownloadThreadRunner::downloadError, this, &BigFileDownloader::signal_downloadError,
            Qt::QueuedConnection);
    thread->start(QThread::InheritPriority);
    // Queued: the request waits in the runner's event queue until the thread's loop runs.
    emit signal_download();
}

#pragma once
// A package download: a GET into a file, with progress and cancel. A failed or cancelled
// transfer leaves no file.
#include "downloader/Downloader.h"

class QThreadPool;

namespace downloader {

class PackageDownloader : public Downloader
{
public:
    bool initialize(std::weak_ptr<Delegate> delegate, const QUrl &url, const QString &filePath) override;
    bool run() override;
    bool cancel() override;
    int error() override;

private:
    void httpReadyRead();
    void httpDownloadProgress(qint64 received, qint64 total);
    void httpFinished();

    QThreadPool *threadPool = nullptr;
    int errorCode = 0;
    bool cancelled = false;
};

} // namespace downloader

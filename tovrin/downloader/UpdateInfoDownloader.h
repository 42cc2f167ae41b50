#pragma once
// The check request: a form POST to UpdateUrl describing the installation; the answer is saved
// as the update description. A failed request leaves no file.
#include "downloader/Downloader.h"

namespace downloader {

class UpdateInfoDownloader : public Downloader
{
    Q_OBJECT
public:
    bool initialize(std::weak_ptr<Delegate> delegate, const QUrl &url, const QString &filePath) override;
    bool run() override;
    bool cancel() override;
    int error() override { return errorCode; }

    // The form body; every value is percent-encoded.
    QByteArray postData() const;

private slots:
    void httpReadyRead();
    void httpFinished();

private:
    QString productName, productExe, checkMode, productVersion, selfVersion, selfName, productTn, guid,
        innerInstitutionId;
    int errorCode = 0;
};

// The first non-loopback IPv4 address of this machine, "127.0.0.1" when there is none.
QString localIpv4Address();

} // namespace downloader

#pragma once
// The uploader's link to the business server and object storage: asks whether a file is
// wanted, fetches temporary credentials, puts the file and registers its signed URL. Every
// call waits for its replies while the thread's events go on.
#include "ReportFilePara.h"
#include "Singleton.h"

#include <QString>
#include <memory>

class QHttpMultiPart;
class QNetworkAccessManager;
class QNetworkReply;

namespace kestrun {

class ossHelper;

struct UploadFileParam : ReportFilePara
{
    UploadFileParam() = default;
    QString fileMd5;
    QString filePath;
};

class ReportAPISevice : public SafeSingleton<ReportAPISevice>
{
public:
    // 2 upload it, 1 the server has it, 0 no answer after n attempts.
    int requestToUploadEx(const UploadFileParam &param, int attempts);
    int requestToUpload(const UploadFileParam &param);
    bool uploadWithRetry(const UploadFileParam &param, int attempts);
    bool getStsToken(const UploadFileParam &param);
    bool putAndRegister(const UploadFileParam &param);
    bool uploadFile(const UploadFileParam &param, const QString &objectKey);

    static QString makeObjectKey(const UploadFileParam &param);
    static QString makeAppSign(const QString &appUniqId);
    static QString md5Prefix(const QString &text, int n);
    static void addFormField(QHttpMultiPart *multipart, const QString &name, const QString &value);
    // True on time-out (the network manager is then replaced).
    bool waitReply(QNetworkReply *reply, int ms);
    // Drops the held credentials, so the next upload try asks for new ones (a test starts from a
    // known state with it).
    void forgetCredentials();

private:
    friend class SafeSingleton<ReportAPISevice>;
    ReportAPISevice();
    QString apiUrl(const UploadFileParam &param, const QString &path) const;

    QNetworkAccessManager *m_manager = nullptr;
    std::unique_ptr<ossHelper> m_oss;
};

// Processes pending events for ms milliseconds (nothing for 0 or less), asleep between them.
void waitMs(int ms);

} // namespace kestrun

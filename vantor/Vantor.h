#pragma once
// The action gateway's one object: its configuration, the command handlers that the worker
// runs, and the transfers of class material to object storage or the HTTP upload service.
// Lives on the main thread; handlers and transfers run on the worker thread, one at a time.
#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace vantor {

class CommandProcessor;
class OSSHelper;

// The configuration's values, read by the worker as one snapshot.
struct GatewayConfig
{
    QString serverUrl;
    QString appKey;
    QString appId;
    QString srcWnd;
    QString appName;
    QString httpUpload = QStringLiteral("0");
};

// How an upload ended: stored; no source (finished without transfer); a source that exists but
// cannot be read (finished with the failure event, never retried); failed (run again).
enum class UploadResult { Stored, NoSource, Unreadable, Failed };

class Vantor : public QObject
{
    Q_OBJECT
public:
    Vantor();
    ~Vantor() override;

    // Main thread: queues the command; a configuration (3) is also applied at once.
    void processCommand(int kind, const QByteArray &payload);
    void applyConfig(const QByteArray &payload);
    GatewayConfig config() const;
    CommandProcessor *processor() const { return m_processor; }
    OSSHelper *storage() const { return m_storage; }

    // Handlers, on the worker thread.
    void doUploadActionFile(const QByteArray &payload);
    void doDownloadClassActionFiles(const QByteArray &payload);
    void doQueryRtcStreams(const QByteArray &payload);
    void doDownloadResourceFile(const QByteArray &payload);
    void doUploadVirovovuFile(const QByteArray &payload);
    void doUploadNoteFile(const QByteArray &payload);
    void doDownloadClassNoteFiles(const QByteArray &payload);
    void doUploadImageNoteFile(const QByteArray &payload);
    void doUploadNoteLogFile(const QByteArray &payload);
    void doUploadBlackBoardWritingFile(const QByteArray &payload);

    // Worker thread: the command ran as often as the settings allow and is finished as failed,
    // with the failure reply of its kind; an upload is kept for the next run.
    void giveUp(int kind, const QByteArray &payload);
    // The uploads that did not reach storage, kept in the gateway's own data folder until a
    // later run queues them again (takePendingUploads empties the list).
    static QString pendingUploadsPath();
    static void keepPendingUploads(const QList<QPair<int, QByteArray>> &commands);
    static QList<QPair<int, QByteArray>> takePendingUploads();
    static bool isUploadKind(int kind);

    // The token step: true when valid storage credentials are in place.
    bool getStsToken(const QString &serverUrl);
    QString makeAppSign(const QString &appUniqueId) const;
    void ensureTokenClient();
    // True on a time-out (the token client is then replaced).
    bool waitForReply(QNetworkReply *reply, int timeoutMs);
    void ensureDownloadClient();
    bool getMasterProcessDataDir(QString &path) const;
    bool startDownload(const QString &url, const QString &folder);

    // Transfers.
    UploadResult uploadActionFile(const QString &path, bool httpMode);
    UploadResult uploadVirovovuFile(const QString &path, bool httpMode);
    UploadResult uploadNoteLogFile(const QString &path, bool httpMode);
    UploadResult uploadNoteFile(const QString &path, bool httpMode);
    UploadResult uploadImageNoteFile(const QString &path, bool httpMode);
    UploadResult uploadBlackBoardWritingFile(const QString &path, QString &address, bool httpMode);
    bool downloadClassActionFiles(const QString &classId);
    bool downloadClassNoteFiles(const QString &keyPart);

    static QString zipFileName(const QString &path);
    static QString createActionOssKey(const QString &path);
    static QString createVirovovuOssKey(const QString &path);
    static QString createNoteLogOssKey(const QString &path);
    static QString createBlackboardWritingOssKey(const QString &path);
    QString createNoteOssKey(const QString &path) const;
    QString createNoteImageOssKey(const QString &path) const;
    // The note key part of a file name with the given name mode.
    static QString noteKeyPart(const QString &fileName, bool nameMode);
    QString createClassPlayFolder(const QString &classId) const;
    QString createNoteBfFolder(const QString &keyPart) const;
    QString objectUrl(const QString &objectKey) const;

    // A name that may stand as one folder level: not empty, ".", "..", no "/", "\" or NUL.
    static bool isPlainName(const QString &name);

    bool noteNameMode() const { return m_noteNameMode; }
    bool imageNoteNameMode() const { return m_imageNoteNameMode; }
    QString noteDownloadError() const { return m_noteDownloadError; }

signals:
    void signal_commandDone(int command, QByteArray retData);
    void signal_note_commandDone(QByteArray retData, bool _success);
    void signal_BlackboardwritingCommandDone(QByteArray retData, bool _success);

public slots:
    void asyncRequestFinished(QNetworkReply *reply);
    void onExit();

public:
    // One kind of class material of the upload procedure (its events, archive and key).
    struct Material;

private:
    UploadResult upload(const Material &material, const QString &path, bool httpMode, QString *key);
    bool httpMode(bool haveToken) const;
    void retryPause() const;
    // The event report, from the main thread after the current step.
    void reportLater(const QString &text);
    void moveIntoFolder(const QString &path, const QString &folder);
    // D/<cache>/<kind>/<id>/ made with its parents, ending with "/"; empty when it cannot be made.
    QString makeMaterialFolder(const QString &cacheName, const QString &kind, const QString &id) const;
    // D/<cache>/ for a download; false (logged and reported) when the client's folder is unknown.
    bool cacheFolder(const QString &operation, const QString &id, const QString &cacheName, QString &cache) const;
    // A failed upload waits and stays at the head; any other result ends the command, a stored
    // one after afterStore has tidied the local file.
    void finishUpload(UploadResult result, const std::function<void()> &afterStore);

    OSSHelper *m_storage = nullptr;
    QNetworkAccessManager *m_tokenClient = nullptr;    // worker thread
    QNetworkAccessManager *m_downloadClient = nullptr; // main thread
    mutable QMutex m_configLock;
    GatewayConfig m_config;
    CommandProcessor *m_processor = nullptr;
    int m_lastCommand = 0; // main thread
    // Main thread: URL -> folders of its downloads under way, first started first; one URL may
    // be asked for again (or for another folder) before its first download ends.
    QHash<QString, QStringList> m_downloadFolders;
    bool m_noteNameMode = true;
    bool m_imageNoteNameMode = true;
    QString m_noteDownloadError;
};

// The gateway's event report: the report module's frequency filter, then a "common.gif" beacon
// with the item type "vantor". Called from both threads; never fails towards the caller.
void reportCommonTipChecked(const QString &text);

} // namespace vantor

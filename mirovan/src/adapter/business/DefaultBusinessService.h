#pragma once
// The business API client: every operation of BusinessService over HTTP, built on one request
// frame (base address from HostUrlCenter, bearer header, form-data body, trace id, signature,
// blocking or asynchronous sending, reply reading). In the "testisolated" start mode the
// class life-cycle and configuration operations answer locally.
#include "adapter/business/BusinessService.h"

#include <QHash>
#include <QMap>
#include <QPair>
#include <memory>

class QHttpMultiPart;
class QNetworkAccessManager;

class DefaultBusinessService : public BusinessService
{
    Q_OBJECT
public:
    explicit DefaultBusinessService(QObject *parent = nullptr);
    ~DefaultBusinessService() override;

    // Login and class life cycle.
    ResultStatus login(const LoginInfo &info, int timeoutSeconds) override;
    ClassStatusResult joinClassRoom(const JoinRoomInfo &info, int timeoutSeconds) override;
    bool leaveClassRoom(const QString &appId, const QString &userId, const QString &classUniqueId) override;
    LightWeightClassStatusResult joinLightWeightClassRoom(const JoinRoomInfo &info, int timeoutSeconds) override;
    InstitutionInfoResult getInstitutionInfo(const GetInstitutionInfo &info, int timeoutSeconds) override;
    QStringList requestInnerInstId(const QString &token, int timeoutSeconds) override;
    ClassActionResult startClass(const QString &appId, const QString &userId, const QString &roomId, int recordMode,
                                 const QString &token) override;
    ClassActionResult endClass(const QString &appId, const QString &userId, const QString &roomId,
                               const QString &token) override;
    ClassStatusResult getClassStatus(const QString &appId, const QString &roomId, const QString &token) override;
    void getClassInfo(const QString &appId, const QString &roomId, const QString &token,
                      const CallbackDescription &callback) override;

    bool sendClassReward(const QString &roomId, const QString &token, const QList<QString> &targetIds, int count,
                         bool rewardAll) override;
    bool getClassReward(const QString &roomId, const QString &token, const QString &targetId) override;

    QString getUpdateInfo(const QString &innerInstId) override;
    void getQuestionResult(const QString &token, const QMap<QString, QString> &items) override;
    UploadPicResult uploadPicture(const QString &provider, const UploadPicInfo &info, const QString &institutionId,
                                  const QString &userId, const QString &lessonId, const QString &token) override;
    bool updateToken(QString &token) override;
    bool getImServerAddr(int institutionId, int classType, const QString &roomId, QString &address,
                         QString &time) override;
    void getServerReplayVideoStatus(const QString &lessonId, const QString &token) override;
    void getServerReplayVideoStatusForUser(const QString &institutionId, const QString &userId,
                                           const QString &lessonId, const QString &token) override;

    QHash<QString, QString> getUserConfigParams(const QString &appId, const QString &userId, const QString &userType,
                                                const QString &language, const QString &token) override;
    QHash<QString, QString> getClassConfigParams(const QString &appId, const QString &roomId, const QString &userId,
                                                 const QString &userType, const QString &language,
                                                 const QString &token, const QString &roomType,
                                                 const QString &teacherId, QString &rawText) override;
    QString getLargeClassLines(const QString &appId, const QString &roomId, const QString &userId,
                               const QString &userType, const QString &language, const QString &token,
                               const QString &roomType, const QString &teacherId) override;

    void changeStreamService(const QString &appId, const QString &userId, const QString &lessonId,
                             const QString &lessonType, const QString &serviceName, bool force,
                             const QString &token) override;
    void getRemoteRawData(int dataType, int institutionId, const QString &lessonId) override;
    void setRemoteRawData(int dataType, int institutionId, const QString &lessonId, const QString &userId,
                          const QString &value) override;
    void fetchServerTime() override;

    QStringList getVirtualDeviceNames(int &version, const QString &token) override;
    void getLessonCourseware(const QString &lessonId, const QString &token) override;
    void checkReply(const QNetworkRequest &request, QString &body, QString &error) override;

    bool largeClassUserSignIn(const QString &userId, const QString &teacherId, const QString &lessonId,
                              const QString &institutionId, const QString &signKey, const QString &token) override;
    bool largeClassUserSignInTimeout(const QString &userId, const QString &teacherId, const QString &lessonId,
                                     const QString &institutionId, const QString &signKey,
                                     const QString &token) override;
    void largeClassUserRegist(const QString &userId, const QString &userName, const QString &lessonId,
                              const QString &institutionId, const QString &token) override;
    QString largeClassGetSignInKey(const QString &teacherId, const QString &lessonId, const QString &institutionId,
                                   const QString &token) override;
    void updateBlackboardSavingUrl(const QString &teacherId, const QString &lessonId, const QString &institutionId,
                                   const QString &pictureUrl, const QString &fileName,
                                   const QString &token) override;

    bool sendTeacherSetting(QString key, QString value) override;
    bool getTeacherSetting(QString unused) override;

    QString getDeviceTestData(const QString &appId, const QString &userId, const QString &userType,
                              const QString &language, const QString &token,
                              const QString &institutionId) override;

    // ---- Request frame, shared by every operation and by the derived class-mode services ----
    using QueryItems = QList<QPair<QString, QString>>;
    // What a blocking request brought back.
    struct ReplyText
    {
        bool arrived = false; // false: the wait failed (time-out or shutdown)
        int code = 0;         // readReply's: 0, or the Qt network error code
        QString text;         // the body, when code is 0
    };

    // The current "businessServerUrl" line + path; the bearer header when the token is not empty.
    QNetworkRequest createRequest(const QString &path, const QString &token);
    static void setBearerToken(QNetworkRequest &request, const QString &token);
    static void addFormPart(QHttpMultiPart *body, const QString &name, const QString &value);
    // Appends the picture part streamed from the file; false, with nothing appended, when the
    // file cannot be opened.
    static bool addImageFilePart(QHttpMultiPart *body, const QString &fileName, const QString &localPath);
    static std::unique_ptr<QHttpMultiPart> createFormBody();
    // A body of one text part per field, in their order.
    static std::unique_ptr<QHttpMultiPart> createFormBody(const QueryItems &fields);
    // Blocking POST and GET: the reply, or null when the wait failed (time-out or shutdown).
    QNetworkReply *postForm(const QNetworkRequest &request, std::unique_ptr<QHttpMultiPart> body,
                            int timeoutSeconds);
    QNetworkReply *postFormAsync(const QNetworkRequest &request, std::unique_ptr<QHttpMultiPart> body);
    QNetworkReply *getSync(const QNetworkRequest &request, int timeoutSeconds);
    QNetworkReply *getAsync(const QNetworkRequest &request);
    // 99 for a null reply, the Qt network error code, or 0 with the body as UTF-8 text.
    static int readReply(QNetworkReply *reply, QString &text);
    // Fills a result record: 4 no reply, the network error code, or 0 once the text was parsed.
    int parseResponse(QNetworkReply *reply, ResultStatus &record);
    // Reads the reply of a blocking request (null when the wait failed) and deletes it.
    static ReplyText takeReply(QNetworkReply *reply);
    // A blocking POST of the fields to the path, read into a result record as parseResponse does;
    // the code is logged after codeLog and returned.
    int postForResult(const QString &path, const QString &token, const QueryItems &fields, int timeoutSeconds,
                      ResultStatus &result, const char *codeLog);
    // The "data" text of a reply whose "status" is 1, logged after dataTag; other replies are
    // logged as "<operation>-failed:<encoded text>", and by replyData also a failed wait as
    // "<operation>-timeout" and a network error as "<operation>-neterror:<code>".
    static bool statusData(const QString &text, const QString &operation, const QString &dataTag, QString &data);
    static bool replyData(const ReplyText &reply, const QString &operation, const QString &dataTag, QString &data);
    // False, with "-- time out" or netErrorLog logged, when a blocking GET brought no text.
    static bool gotText(const ReplyText &reply, const char *netErrorLog);
    // Replaces the network access manager; the requests still running on the old one are
    // aborted, so each ends with its own failure.
    void resetNetworkManager();
    void deleteSenderReply();
    void switchBusinessLine();
    // The request signature of a query text written from the signed items.
    QString makeSign(const QString &query) const;
    // The fields followed by "sign", the signature of their text in name order.
    QueryItems withSign(QueryItems fields) const;
    QString generateTraceId() const;
    void getServerTime(bool primary);
    void emitSendPicStart(const UploadPicInfo &info);

    // "name=value" pairs joined by "&", values percent-encoded.
    static QString queryText(const QueryItems &items);
    // The text a signature covers: the items in ascending order of their names, as "name=value"
    // pairs joined by "&" with the values as they are (not encoded).
    static QString signedQueryText(QueryItems items);
    // The address for a log line: the values of token query items left out.
    static QString loggableUrl(const QString &url);

    // One second of the blocking time-outs lasts this many milliseconds (1000); tests shorten it.
    void setTimeoutUnitMs(int milliseconds);
    // Null until the first request.
    QNetworkAccessManager *networkManager() const { return m_manager; }

protected slots:
    void onGetRemoteRawDataFinished();
    void onSetRemoteRawDataFinished();
    void onChangeStreamServiceFinished();
    void sendClassRewardFinished();
    void sendClassRewardError(QNetworkReply::NetworkError error);
    void getClassRewardFinished();
    void OnUploadPicProgress(qlonglong bytesSent, qlonglong bytesTotal);
    void onUploadPicFinished();
    void onUploadError(QNetworkReply::NetworkError err);
    void onGetServerReplayVideoStatusFinished();
    void onGetServerReplayVideoStatusFailed(QNetworkReply::NetworkError err);
    void onGetLessonCoursewareFinished();
    void onGetLessonCoursewareFailed(QNetworkReply::NetworkError err);
    void sendTeacherSettingFinished(QNetworkReply *reply, QString key, QString value);
    void getTeacherSettingFinished();
    void onGetServerTimeFinished();
    void onGetServerTimeError(QNetworkReply::NetworkError err);

private:
    void ensureNetworkManager();
    QNetworkReply *waitForReply(QNetworkReply *reply, int timeoutSeconds);
    QNetworkReply *senderReply() const;
    bool isTestIsolated() const;
    QString signingSecret() const;
    QString clientVersion() const;

    QHash<QString, QString> getUserConfigParamsInner(const QString &appId, const QString &userId,
                                                     const QString &userType, const QString &language,
                                                     const QString &token);
    QString getClassConfigParamsInner(const QString &appId, const QString &roomId, const QString &userId,
                                      const QString &userType, const QString &language, const QString &token,
                                      const QString &roomType, const QString &teacherId, const QString &path);
    QHash<QString, QString> loadConfigParamsFromAppLocalFile(const QString &fileName) const;
    // Starting and ending a class: the fields "app_id", "room_id", "user_id", the extra ones and
    // "version" to "/brisova/class/<action>"; the "testisolated" start mode answers with isolatedStatus.
    ClassActionResult classAction(const QString &action, int isolatedStatus, const QString &appId,
                                  const QString &userId, const QString &roomId, const QueryItems &extraFields,
                                  const QString &token);
    // The common pattern of the large-class sign-in requests: the "data" text on success.
    bool postSignInForm(const QString &path, const QueryItems &items, const QString &token,
                        const QString &operation, const QString &dataTag, QString &data);
    // A student's sign-in, in time or late: the same fields, each to its own path.
    bool postStudentSignIn(const QString &path, const QString &operation, const QString &dataTag,
                           const QString &userId, const QString &teacherId, const QString &lessonId,
                           const QString &institutionId, const QString &signKey, const QString &token);

    QNetworkAccessManager *m_manager = nullptr; // child of this service
    QMap<QNetworkReply *, UploadPicInfo> m_uploads;
    // The reward-all flag of each reward send in flight, so that overlapping sends report their own.
    QHash<QNetworkReply *, bool> m_rewardAllByReply;
    int m_timeoutUnitMs = 1000;
};

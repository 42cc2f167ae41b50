#pragma once
// The business HTTP API as the rest of the client calls it: one virtual operation per server
// call and one signal per asynchronous result. ClientContext owns the one instance, a
// DefaultBusinessService, which overrides every operation. They are not pure: each default fails
// without touching the network (a call whose only answer is a signal of this class emits its
// failure later, as a network error would), so that test doubles override only what they use.
#include "adapter/business/ResultStatus.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class User;

// The texts of a sign-in.
struct LoginInfo
{
    QString appId;     // "app_id"
    QString userId;    // "user_id"
    QString userName;  // not sent
    QString userType;  // not sent
    QString token;     // "access_token"
    QString expiresIn; // "expires_in"

    // The application id, then the user's id, name, type, token and extra text.
    static LoginInfo fromUser(const QString &appId, const User &user);
};

// Joining a class; for a light-weight class appId carries the institution id, classEntryId the
// lesson id and roomType the lesson type.
struct JoinRoomInfo
{
    QString appId;
    QString classEntryId;
    QString roomId;
    QString roomName;
    QString roomType;
    QString userId;
    QString userType;
    QString startTime;
    QString endTime;
    QString token;
};

struct GetInstitutionInfo
{
    int institutionId = 0;
    QString userId;
    int lessonId = 0;
    int lessonType = 0;
    QString thirdToken;
};

// One picture to upload; width and height are only handed back in the signals.
struct UploadPicInfo
{
    int width = 0;
    int height = 0;
    QString filename;
    QString localPath;
    QString sendertag;
};

// Where an asynchronous result goes: a receiver, the signature text of one of its slots as
// SLOT() writes it ("1" + normalised signature), and a tag handed back with the result.
struct CallbackDescription
{
    QPointer<QObject> receiver;
    QByteArray slot;
    qint64 tag = 0;
};

class BusinessService : public QObject
{
    Q_OBJECT
public:
    explicit BusinessService(QObject *parent = nullptr);

    // Login and class life cycle (blocking unless noted).
    virtual ResultStatus login(const LoginInfo &info, int timeoutSeconds);
    virtual ClassStatusResult joinClassRoom(const JoinRoomInfo &info, int timeoutSeconds);
    virtual bool leaveClassRoom(const QString &appId, const QString &userId, const QString &classUniqueId);
    virtual LightWeightClassStatusResult joinLightWeightClassRoom(const JoinRoomInfo &info, int timeoutSeconds);
    virtual InstitutionInfoResult getInstitutionInfo(const GetInstitutionInfo &info, int timeoutSeconds);
    virtual QStringList requestInnerInstId(const QString &token, int timeoutSeconds);
    virtual ClassActionResult startClass(const QString &appId, const QString &userId, const QString &roomId,
                                         int recordMode, const QString &token);
    virtual ClassActionResult endClass(const QString &appId, const QString &userId, const QString &roomId,
                                       const QString &token);
    virtual ClassStatusResult getClassStatus(const QString &appId, const QString &roomId, const QString &token);
    // Asynchronous; the member count goes to the callback.
    virtual void getClassInfo(const QString &appId, const QString &roomId, const QString &token,
                              const CallbackDescription &callback);

    // Rewards (asynchronous).
    virtual bool sendClassReward(const QString &roomId, const QString &token, const QList<QString> &targetIds,
                                 int count, bool rewardAll);
    virtual bool getClassReward(const QString &roomId, const QString &token, const QString &targetId);

    virtual QString getUpdateInfo(const QString &innerInstId);
    virtual void getQuestionResult(const QString &token, const QMap<QString, QString> &items);
    virtual UploadPicResult uploadPicture(const QString &provider, const UploadPicInfo &info,
                                          const QString &institutionId, const QString &userId,
                                          const QString &lessonId, const QString &token);
    // Replaces the token by a fresh one on success; keeps it otherwise.
    virtual bool updateToken(QString &token);
    virtual bool getImServerAddr(int institutionId, int classType, const QString &roomId, QString &address,
                                 QString &time);
    virtual void getServerReplayVideoStatus(const QString &lessonId, const QString &token);
    virtual void getServerReplayVideoStatusForUser(const QString &institutionId, const QString &userId,
                                                   const QString &lessonId, const QString &token);

    // Configuration of the user and the class.
    virtual QHash<QString, QString> getUserConfigParams(const QString &appId, const QString &userId,
                                                        const QString &userType, const QString &language,
                                                        const QString &token);
    // Returns the class configuration and its raw text in rawText.
    virtual QHash<QString, QString> getClassConfigParams(const QString &appId, const QString &roomId,
                                                         const QString &userId, const QString &userType,
                                                         const QString &language, const QString &token,
                                                         const QString &roomType, const QString &teacherId,
                                                         QString &rawText);
    // The raw configuration text of a large class (a JSON object), empty on failure.
    virtual QString getLargeClassLines(const QString &appId, const QString &roomId, const QString &userId,
                                       const QString &userType, const QString &language, const QString &token,
                                       const QString &roomType, const QString &teacherId);

    // Media service and remote values (asynchronous).
    virtual void changeStreamService(const QString &appId, const QString &userId, const QString &lessonId,
                                     const QString &lessonType, const QString &serviceName, bool force,
                                     const QString &token);
    virtual void getRemoteRawData(int dataType, int institutionId, const QString &lessonId);
    virtual void setRemoteRawData(int dataType, int institutionId, const QString &lessonId, const QString &userId,
                                  const QString &value);
    virtual void fetchServerTime();

    // The reply may raise version.
    virtual QStringList getVirtualDeviceNames(int &version, const QString &token);
    virtual void getLessonCourseware(const QString &lessonId, const QString &token);
    // A blocking GET of a request the caller built whole.
    virtual void checkReply(const QNetworkRequest &request, QString &body, QString &error);

    // Large-class sign-in and blackboard pictures (blocking).
    virtual bool largeClassUserSignIn(const QString &userId, const QString &teacherId, const QString &lessonId,
                                      const QString &institutionId, const QString &signKey, const QString &token);
    virtual bool largeClassUserSignInTimeout(const QString &userId, const QString &teacherId,
                                             const QString &lessonId, const QString &institutionId,
                                             const QString &signKey, const QString &token);
    virtual void largeClassUserRegist(const QString &userId, const QString &userName, const QString &lessonId,
                                      const QString &institutionId, const QString &token);
    virtual QString largeClassGetSignInKey(const QString &teacherId, const QString &lessonId,
                                           const QString &institutionId, const QString &token);
    virtual void updateBlackboardSavingUrl(const QString &teacherId, const QString &lessonId,
                                           const QString &institutionId, const QString &pictureUrl,
                                           const QString &fileName, const QString &token);

    // Teacher settings (asynchronous).
    virtual bool sendTeacherSetting(QString key, QString value);
    virtual bool getTeacherSetting(QString unused);

    virtual QString getDeviceTestData(const QString &appId, const QString &userId, const QString &userType,
                                      const QString &language, const QString &token,
                                      const QString &institutionId);

protected:
    // Runs the answer on a later turn of the event loop, as a reply from the network would come.
    void answerLater(std::function<void()> answer);

signals:
    // Declared for the class record; no operation emits them.
    void signal_leaveClassRoomResult(QString result);
    void signal_startClassResult(const ClassStatusResult &result);
    void signal_endClassResult(const ClassStatusResult &result);
    void signal_classStatusResult(const ClassStatusResult &result);
    void signal_getClassReward(int rewardCount);

    // The reward counts of one user after a reward query: all_cnt for the whole class.
    void signal_classRewardCountChanged(const QString &userid, int all_cnt, int user_cnt,
                                        const QString &animationId);
    void signal_sendClassRewardFailed();
    void signal_sendClassRewardSuccessed(QList<QString> target_ids, int count, bool rewardAll, QString result);

    void signal_getServerReplayVideoStatusFailed(QString msg);
    void signal_getServerReplayVideoStatusSuccess(QString roomId, QString playUrl);
    void signal_replayVideoExpired();

    void signal_UploadpicStart(QString sendertag, QString filename, int width, int height, QByteArray base64);
    void signal_UploadpicFinished(QString sendertag, QString filename, QString url, int width, int height);
    void signal_UploadpicProcess(QString sendertag, QString filename, int percent);

    void signal_getRemoteRawDataOK(QString content);
    void signal_getRemoteRawDataFailed(QNetworkReply::NetworkError err);
    void signal_setRemoteRawDataOK(int dt_type, QString user_id, QString rawData);
    void signal_setRemoteRawDataFailed(QNetworkReply::NetworkError err);
    void signal_changeStreamServiceSuccessed(QString streamService);
    void signal_changeStreamServiceFailed(int code, QString errorMsg);

    void signal_getLessonCoursewareSuccess(QStringList urlList);
    void signal_getLessonCoursewareFailed(QString errorMsg);

    void signal_sendTeacherSetting(bool, QString, QString);
    void signal_getTeacherSetting(QString);
};

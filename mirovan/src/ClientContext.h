#pragma once
// The one process-wide object of the client: settings table, persisted local values, the
// signed-in user, the current class with its controller and plug-in context, and the
// business service. Created by initialize() at start-up, destroyed by uninitialize().
#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QReadWriteLock>
#include <QRecursiveMutex>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>

class BusinessService;
class ChatWebView;
class ClassController;
class ClassEntry;
class ClassReward;
class PluginContext;
class RunTimeState;
class User;

class ClientContext : public QObject
{
    Q_OBJECT
public:
    // Life cycle; everything here runs on the Qt main thread.
    static ClientContext *instance();
    static bool initialize();
    static void uninitialize();
    ~ClientContext() override;

    bool canEnterClassRoom() const;

    // Settings table ("app.ini" overlaid by the server's user and class configuration); read and
    // written from any thread.
    QString getConfigValue(const QString &key) const;
    void setConfigValue(const QString &key, const QString &value);
    // A setting of the current context as a base-10 integer: 0 when it is not one, or without a context.
    static int configInt(const QString &key);
    bool loadIni();
    bool fetchCurrentUserConfigParams();
    bool fetchCurrentClassConfigParams();
    void loadLocalTestConfig(const QString &fileName);
    QVariantList loadTestStudents(const QString &fileName);
    void getWatermarkInfo(QString &text, int &seconds) const;
    bool getVirovovuServer(QString &url, QString &bucket) const;
    bool isNewVirovovu() const;
    QString getMirroringStatus() const;
    // The interaction service's address: the production setting when "evniornment" is "online",
    // the test one otherwise.
    QString interactionServiceUrl() const;
    QString getInnerInstId();
    // The first id of the business service's list that names an institution, or "0" when none does.
    static QString firstInnerInstId(const QStringList &ids);
    QString localizeUrl(const QString &url);

    // Persisted local values ("local.dat") and virtual device names ("vdnames.txt").
    QString getRuntimeValue(const QString &key) const;
    void setRuntimeValue(const QString &key, const QString &value);
    QString getLocalDataPath() const;
    bool loadLocalData();
    void saveLocalData();
    void saveCurrentUser();
    QString getVirtualDeviceNamesPath() const;
    void loadVirtualDeviceNames();
    void saveVirtualDeviceNames();
    void updateVirtualDeviceNames(int version, const QStringList &names);
    void syncVirtualDeviceNames();
    QStringList getVirtualDeviceNames() const { return m_virtualDeviceNames; }

    // Current user and class.
    User *getCurrentUser() const;
    void setCurrentUser(const QString &userJson);
    void updateCurrentUserInfo(const QString &userJson);
    ClassEntry *getCurrentClass() const { return m_currentClass.get(); }
    void setCurrentClass(const QString &classJson);
    void clearCurentClass();
    bool reJoinCurrentClassRoom();
    ClassController *getClassController() const { return m_classController.get(); }
    PluginContext *getPluginContext() const { return m_pluginContext.get(); }
    ClassReward *getClassReward() const { return m_classReward.data(); }

    // Class mode: 1 one-to-one (and any other category), 2 one-to-many, 3 large class,
    // 4 small class and large group class, 1000 interactive lesson.
    int getClassMode() const { return m_classMode; }
    void setClassMode(const QString &category);
    void updateSmallClassMode();
    QString getSmallClassMode() const { return m_smallClassMode; }
    int getSmallClassMaxStudent() const;

    // Language and client type; the two cached texts are read from other threads.
    QString getLanguage();
    QString getCurrentLanguage() const;
    bool setLanguage(const QString &language);
    QString getClientType();

    BusinessService *getBusinessService() const { return m_businessService.get(); }
    // Tests put a scripted service in place of the default one.
    void replaceBusinessService(std::unique_ptr<BusinessService> service);
    // The current class's plug-in context in place of the one its kind made (tests).
    void replacePluginContext(std::unique_ptr<PluginContext> plugin);
    RunTimeState *getRunTimeState() const { return m_runTimeState.get(); }
    void setTeacherOnlineState(bool online, const QString &reason);
    bool isTeacherOnline() const;

    QString getStreamService() const { return m_streamService; }
    void setStreamService(const QString &service);
    QString getSupportedStreamServices() const;
    QStringList getStreamSdkOptions() const { return m_streamSdkOptions; }

    void updateServerTime(const QDateTime &serverTime);
    QDateTime getServerTime() const;
    QString getDeviceTestData();
    QString getFileBase64(const QString &path);

    QString getAppId() const { return m_appId; }
    void setAppId(const QString &appId) { m_appId = appId; }
    QString getUsign() const { return m_usign; }
    void setUsign(const QString &usign, bool save);
    int getJoinState() const { return m_joinState; }
    void setJoinState(int state) { m_joinState = state; }
    int getInstitutionId() const { return m_institutionId; }
    void setInstitutionId(int id) { m_institutionId = id; }
    ChatWebView *chatWebView() const { return m_chatWebView; }
    void setChatWebView(ChatWebView *view) { m_chatWebView = view; }
    bool isEnteredClassRoom() const { return m_enteredClassRoom; }
    void setEnteredClassRoom(bool entered) { m_enteredClassRoom = entered; }
    QString getProductTn() const { return m_productTn; }
    void setProductTn(const QString &tn) { m_productTn = tn; }
    QString getProductName() const { return m_productName; }
    void setProductName(const QString &name) { m_productName = name; }
    QString groupId() const { return m_groupId; }
    void setGroupId(const QString &id) { m_groupId = id; }
    QString groupName() const { return m_groupName; }
    void setGroupName(const QString &name) { m_groupName = name; }
    QString groupFlag() const { return m_groupFlag; }
    void setGroupFlag(const QString &flag) { m_groupFlag = flag; }
    bool isDirectJoinFromWeb() const { return m_directJoinFromWeb; }
    void setDirectJoinFromWeb(bool direct) { m_directJoinFromWeb = direct; }
    bool isNewScreenShare() const { return m_newScreenShare; }
    void setNewScreenShare(bool on) { m_newScreenShare = on; }
    bool isSdkScreenShare() const { return m_sdkScreenShare; }
    void setSdkScreenShare(bool on) { m_sdkScreenShare = on; }
    // A join is under way (set by the start page's bridge and the join and leave flows).
    bool isJoining() const { return m_joining; }
    void setJoining(bool joining) { m_joining = joining; }
    int getInnerInstitutionId() const { return m_innerInstitutionId; }
    void setInnerInstitutionId(int id) { m_innerInstitutionId = id; }
    // The version sent to the services; "1.6.4" until initialize has run.
    static QString getClientVersion();
    // A settings text (a JSON object, or a reply carrying one) with the values of the secret
    // settings (media signing keys, token, password) masked, for logging.
    static QString withoutSecretSettings(const QString &text);

signals:
    void signal_currentUserSet();
    void signal_currentClassSet();
    void signal_languageChanged(const QString &lan);

private:
    ClientContext();
    QString localDataJson() const;
    void refreshStoredToken(User &user);

    void replaceConfigKeys(QStringList &ownedKeys, const QHash<QString, QString> &values);

    // Locked, not main-thread only: reports are made on any thread and read their address here.
    mutable QReadWriteLock m_configLock;
    QHash<QString, QString> m_config;
    QHash<QString, QString> m_localData;
    bool m_initialized = false; // initialize ran to its end
    QStringList m_classConfigKeys;
    QStringList m_userConfigKeys;
    QString m_appId;
    int m_classMode = 1;
    QString m_smallClassMode;
    QPointer<User> m_currentUser; // owned by UserManager
    std::unique_ptr<ClassEntry> m_currentClass;
    std::unique_ptr<ClassController> m_classController;
    std::unique_ptr<PluginContext> m_pluginContext;
    QString m_streamService;
    QStringList m_streamSdkOptions;
    int m_virtualDeviceNamesVersion = 0;
    QStringList m_virtualDeviceNames;
    std::unique_ptr<BusinessService> m_businessService;
    QSharedPointer<ClassReward> m_classReward;
    QString m_usign;
    int m_joinState = 0;
    std::unique_ptr<RunTimeState> m_runTimeState;
    QString m_clientVersion = QStringLiteral("1.6.4");
    int m_institutionId = 0;
    ChatWebView *m_chatWebView = nullptr; // borrowed from the frame that created it
    bool m_enteredClassRoom = false;
    QString m_productTn;
    QString m_productName;
    QString m_groupId;
    QString m_groupName;
    QString m_groupFlag;
    bool m_directJoinFromWeb = false;
    int m_serverTimeOffset = 0;
    bool m_newScreenShare = false;
    bool m_sdkScreenShare = false;
    mutable QRecursiveMutex m_clientTypeMutex;
    QString m_clientType;
    bool m_joining = false;
    int m_innerInstitutionId = 0;
    mutable QRecursiveMutex m_languageMutex;
    QString m_currentLanguage;
    QMap<QString, QString> m_fileBase64Cache;
};

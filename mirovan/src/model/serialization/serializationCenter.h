#pragma once
// The one entry point of the local store. Callers on the UI thread never wait for a database:
// writes update a cache under the mutex and are queued, in call order, to this object's slots
// on its own persistence thread, where every statement runs; reads are answered from the
// cache, which three loads fill (user values, class values, class documents), each announced
// by a result signal emitted on the persistence thread.
#include "model/serialization/ClassDocListSqlData.h"
#include "model/serialization/DocInfoSqlData.h"
#include "model/serialization/DocNodeInfo.h"

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QRecursiveMutex>
#include <QString>
#include <QVector>
#include <atomic>

class QThread;
class zSqliteManager;

class serializationCenter : public QObject
{
    Q_OBJECT
public:
    // Created on first use and never deleted: the persistence thread may outlive the wait at exit.
    static serializationCenter *instance();

    // Starts the persistence thread (once) and moves this object onto it; the databases are
    // opened there. Always true, whether or not they open.
    bool init();
    // Queues the closing of the databases behind every pending write; later writes only
    // reach the cache.
    void uninit();
    // Waits about 6 s at most for the closing, then ends the thread (500 ms at most). A thread
    // still running then is left to finish, never deleted.
    void stopThread();

    void setCurrentUserIsTeacher(bool teacher);
    bool currentUserIsTeacher() const;
    void setClassIdentity(const QString &institutionId, const QString &classId);
    QString institutionId() const;
    QString classId() const;
    void setUserOperateEnabled(bool enabled) { m_operateEnabled = enabled; }
    bool isUserOperateEnabled() const { return m_operateEnabled; }
    // Ignored unless the user is a teacher; -1 until set.
    void setRecoverMode(int mode);
    int recoverMode() const { return m_recoverMode; }
    QString userOperateDocUrl() const { return QString(); }

    // Key/value data of the logged-in user and of the current class: a value under another id
    // than the one loaded is neither cached nor stored.
    void initCommonData(const QString &userId);
    void resetUser();
    void initCommonDataForClass(const QString &classKey);
    void resetClassCommonData();
    void saveCommonDataForUser(const QString &userId, const QString &key, const QString &value, bool neverExpire);
    QString getCommonDataForUser(const QString &userId, const QString &key) const;
    void saveCommonDataForClass(const QString &classKey, const QString &key, const QString &value,
                                bool neverExpire);
    QString getCommonDataForClass(const QString &classKey, const QString &key) const;

    // Document state of the current class, open only for a teacher with a class identity.
    void initDocInfo(const QString &institutionId, const QString &classId);
    void resetDocInfo();
    void saveCurrentDocInfo(const QString &docUrl, const QString &docName, const QString &docKey,
                            const QString &docBackupUrl);
    void savePageId(const QString &docUrl, const QString &pageId);
    QString currentDocUrl() const;
    QString currentDocName() const;
    QString currentDocKey() const;
    QString currentPageId() const;
    QString docEntryText(const QString &docUrl) const;
    void removeDoc(const QString &docName, const QString &docUrl, const QString &classId,
                   const QString &institutionId);
    void setDocSnapShot(const QByteArray &raw, const QString &docName, const QString &docUrl, const QString &classId,
                        const QString &institutionId);
    QByteArray getDocSnapShot(const QString &docName, const QString &docUrl, const QString &classId,
                              const QString &institutionId) const;
    void setDocsList(const QVector<DocNodeInfo> &nodes);
    void getDocsList(QVector<DocNodeInfo> &out) const;
    void setWhiteBoardStartIndex(int index);
    int whiteboardStartIndex() const;
    // Pages of fewer than 5 bytes are not stored.
    void saveVirovovuData(const QByteArray &raw, const QString &pageId, const QString &docUrl);
    // The page bytes of the class load, not what was saved since.
    QByteArray getVirovovuData(const QString &pageId, const QString &docUrl) const;
    void clearDocEntryKey(const QString &pageId, const QString &docUrl);
    // Answered by signal_read_virovovudata_finished.
    void readVirovovuData(const QString &pageId, const QString &docUrl);
    void recoverOpenDefaultDoc(QString &docUrl, QString &docName, QString &pageId, QString &docBackupUrl) const;

    // Kept for their callers; none of them stores or keeps anything.
    void saveNotice(const QString &, const QString &, const QString &, const QString &) {}
    QString getNotice(const QString &, const QString &, const QString &) const { return QString(); }
    int getExperienceLessonByUserID(const QString &, QString &, QString &, QString &, int &, QDateTime &,
                                    QDateTime &) const
    {
        return 0;
    }
    void insertExperienceLesson(const QString &, const QString &, const QString &, const QString &) {}
    void startExperienceLesson(const QString &, const QString &, const QString &, const QString &) {}
    void endExperienceLesson(const QString &, const QString &, const QString &, const QString &) {}
    void setLastExperienceLessonScenario(const QString &, const QString &) {}
    QString getLastExperienceLessonScenario(const QString &) const { return QString(); }
    void saveExperienceLessonChatLog(const QString &, const QString &, const QString &, const QString &) {}
    QString getExperienceLessonChatLog(const QString &, const QString &, const QString &) const { return QString(); }
    void setPublishMessage(const QString &, const QString &, const QString &, const QString &) {}
    QString getPublishMessage(const QString &, const QString &, const QString &) const { return QString(); }
    bool isEnableAllSendMsessage(const QString &, const QString &, const QString &) const { return false; }
    void enableAllSendMsessage(const QString &, const QString &, const QString &, bool) {}
    void setTimeLastUnserial(const QString &, const QString &, const QString &, const QString &, const QString &,
                             const QString &)
    {
    }
    QString getTimeLastUnserial(const QString &, const QString &, const QString &, const QString &,
                                const QString &) const
    {
        return QString();
    }
    QString getTimeJoin(const QString &, const QString &) const { return QString(); }

signals:
    void signal_read_virovovudata_finished(QString page_id, QString doc_url, QByteArray data);
    void signal_commondata_read_finished();
    void signal_classdata_read_finished();
    void signal_docinfo_read_finished();

    // Inner requests to the persistence thread; only this object emits and connects them.
    void signal_inner_init();
    void signal_inner_uninit();
    void signal_inner_initcommondata(QString userId);
    void signal_inner_initclassdata(QString classId);
    void signal_inner_initdocinfo(QString instId, QString classId);
    void signal_inner_saveCurrentDocInfo();
    void signal_inner_savePageId(QString docUrl, QString pageId);
    void signal_inner_removeDoc(QString doc_name, QString doc_url, QString cls_id, QString insti_id);
    void signal_inner_saveVirovovuData(QByteArray raw, QString page_id, QString doc_name, QString doc_url,
                                       QString cls_id, QString insti_id);
    void signal_inner_setDocSnapShot(QByteArray raw, QString doc_name, QString doc_url, QString cls_id,
                                     QString insti_id);
    void signal_inner_setDocsList(QByteArray ba, QString cls_id, QString insti_id);
    void signal_inner_setWhiteBoardStartIndex(int idx, QString cls_id, QString insti_id);
    void signal_inner_saveCommonDataForUser(QString userid, QString key, QString value, bool neverExpire);
    void signal_inner_saveCommonDataForClass(QString classid, QString key, QString value, bool neverExpire);
    void signal_inner_readVirovovuData(QString docUrl, QString pageId);

private slots:
    void slot_inner_init();
    void slot_inner_uninit();
    void slot_inner_initCommonData(QString userId);
    void slot_inner_initClassData(QString classId);
    void slot_inner_initDocInfo(QString instId, QString classId);
    void slot_inner_saveCurrentDocInfo();
    void slot_inner_savePageId(QString docUrl, QString pageId);
    void slot_inner_removeDoc(QString doc_name, QString doc_url, QString cls_id, QString insti_id);
    void slot_inner_saveVirovovuData(QByteArray raw, QString page_id, QString doc_name, QString doc_url,
                                     QString cls_id, QString insti_id);
    void slot_inner_setDocSnapShot(QByteArray raw, QString doc_name, QString doc_url, QString cls_id,
                                   QString insti_id);
    void slot_inner_setDocsList(QByteArray ba, QString cls_id, QString insti_id);
    void slot_inner_setWhiteBoardStartIndex(int idx, QString cls_id, QString insti_id);
    void slot_inner_saveCommonDataForUser(QString userid, QString key, QString value, bool neverExpire);
    void slot_inner_saveCommonDataForClass(QString classid, QString key, QString value, bool neverExpire);
    void slot_inner_readVirovovuData(QString docUrl, QString pageId);

private:
    serializationCenter() = default;
    void connectInnerSignals(bool keepUninit);
    bool isInitialised() const;
    bool cacheValue(QMap<QString, QString> &values, const QString &loadedOwner, const QString &owner,
                    const QString &key, const QString &value);
    QString cachedValue(const QMap<QString, QString> &values, const QString &loadedOwner, const QString &owner,
                        const QString &key) const;
    // Under the mutex: the document operations are open for a teacher with a class id.
    bool isDocStoreOpen() const;
    DocInfoSqlData *entryOf(const QString &docUrl);
    const DocInfoSqlData *entryOf(const QString &docUrl) const;

    QMap<QString, QString> m_userData;
    QMap<QString, QString> m_classData;
    ClassDocListSqlData m_classRecord;
    QVector<DocInfoSqlData> m_docEntries;
    QString m_userId;
    QString m_classId;
    QString m_classKey;
    QString m_institutionId;
    QString m_currentDocUrl;
    QString m_currentDocName;
    QString m_currentPageId;
    QString m_currentDocBackupUrl;
    QString m_currentDocKey;
    bool m_teacher = true;
    std::atomic<bool> m_operateEnabled{false};
    bool m_initialised = false;
    QThread *m_thread = nullptr;     // owned; forgotten, not deleted, when it does not end in time
    QThread *m_homeThread = nullptr; // where this object returns once the databases are closed
    mutable QRecursiveMutex m_mutex;
    std::atomic<int> m_recoverMode{-1};
    zSqliteManager *m_store = nullptr; // made on the persistence thread by the first init slot
};

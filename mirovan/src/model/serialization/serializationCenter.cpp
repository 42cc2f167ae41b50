/*
 * Keeps user values, class values and the class's document state in memory under one mutex and
 * carries changes to the store on a persistence thread. Public methods work on the cache in the
 * caller's thread and then emit an inner signal; the object lives on the persistence thread, so
 * the matching slot is queued there and does the disk work in order. init comes first, then the
 * loads, whose finished signals tell that the cache is filled. uninit queues the close and
 * stopThread waits for it. Saving document state needs a teacher and a class identity.
 */
#include "model/serialization/serializationCenter.h"

#include "model/serialization/SqlWriteStateGuard.h"
#include "model/serialization/zSqliteManager.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QMutexLocker>
#include <QThread>

namespace {

// Milliseconds in stopThread: the longest wait for the close, the pause between two looks, and the
// wait for the thread itself to end.
constexpr qint64 kCloseWaitMs = 6000;
constexpr unsigned long kCloseLookMs = 20;
constexpr unsigned long kThreadEndWaitMs = 500;
// In bytes: a page of 4 is dropped by saveVirovovuData, one of 5 is stored.
constexpr int kSmallestPage = 5;

} // namespace

serializationCenter *serializationCenter::instance()
{
    // Never deleted, so no destructor runs at program exit while the persistence thread may still
    // be using the object.
    static serializationCenter *center = new serializationCenter();
    return center;
}

// The inner signals and their slots, connected (or disconnected) as one list; the uninit pair
// stays when keepUninit is set.
void serializationCenter::connectInnerSignals(bool keepUninit)
{
    const bool linking = !keepUninit;
    // A generic lambda, because the signals differ in their parameters. One list serves both
    // directions, so a new signal added here is also cut at the close.
    auto link = [this, linking](auto signal, auto slot) {
        // An auto connection picks its thread at each emit: from another thread the slot is
        // queued, from the object's own thread it runs at once. The unique flag keeps a repeated
        // init from running a slot twice.
        if (linking)
            connect(this, signal, this, slot, Qt::ConnectionType(Qt::AutoConnection | Qt::UniqueConnection));
        else
            disconnect(this, signal, this, slot);
    };
    if (linking)
        link(&serializationCenter::signal_inner_uninit, &serializationCenter::slot_inner_uninit);
    link(&serializationCenter::signal_inner_init, &serializationCenter::slot_inner_init);
    link(&serializationCenter::signal_inner_initcommondata, &serializationCenter::slot_inner_initCommonData);
    link(&serializationCenter::signal_inner_initclassdata, &serializationCenter::slot_inner_initClassData);
    link(&serializationCenter::signal_inner_initdocinfo, &serializationCenter::slot_inner_initDocInfo);
    link(&serializationCenter::signal_inner_saveCurrentDocInfo, &serializationCenter::slot_inner_saveCurrentDocInfo);
    link(&serializationCenter::signal_inner_savePageId, &serializationCenter::slot_inner_savePageId);
    link(&serializationCenter::signal_inner_removeDoc, &serializationCenter::slot_inner_removeDoc);
    link(&serializationCenter::signal_inner_saveVirovovuData, &serializationCenter::slot_inner_saveVirovovuData);
    link(&serializationCenter::signal_inner_setDocSnapShot, &serializationCenter::slot_inner_setDocSnapShot);
    link(&serializationCenter::signal_inner_setDocsList, &serializationCenter::slot_inner_setDocsList);
    link(&serializationCenter::signal_inner_setWhiteBoardStartIndex,
         &serializationCenter::slot_inner_setWhiteBoardStartIndex);
    link(&serializationCenter::signal_inner_saveCommonDataForUser,
         &serializationCenter::slot_inner_saveCommonDataForUser);
    link(&serializationCenter::signal_inner_saveCommonDataForClass,
         &serializationCenter::slot_inner_saveCommonDataForClass);
    link(&serializationCenter::signal_inner_readVirovovuData, &serializationCenter::slot_inner_readVirovovuData);
}

bool serializationCenter::init()
{
    if (!m_thread) {
        m_thread = new QThread();
        m_thread->setObjectName(QStringLiteral("serialization"));
    }
    connectInnerSignals(false);
    if (thread() != m_thread) {
        // Remembered for slot_inner_uninit. moveToThread can only push an object away from the
        // thread it lives in, so the first init has to be called there.
        m_homeThread = thread();
        moveToThread(m_thread);
    }
    m_thread->start(QThread::InheritPriority);
    {
        QMutexLocker lock(&m_mutex);
        // Set before the store is open: calls made right after init pass the check, and their work
        // queues behind slot_inner_init.
        m_initialised = true;
    }
    m_operateEnabled = false;
    emit signal_inner_init();
    // True says only that the opening was queued; its result appears in the log of
    // slot_inner_init.
    return true;
}

bool serializationCenter::isInitialised() const
{
    QMutexLocker lock(&m_mutex);
    return m_initialised;
}

void serializationCenter::uninit()
{
    if (!m_thread || !isInitialised())
        return;
    // New saves and loads no longer reach a slot. Slot calls already queued are still delivered,
    // ahead of the close emitted next, so earlier writes are not lost.
    connectInnerSignals(true);
    emit signal_inner_uninit();
}

void serializationCenter::stopThread()
{
    // A close that has already finished still leaves the thread to end: only a missing thread
    // skips this.
    if (!m_thread)
        return;
    // Looks often, so a quick close ends the wait at once; the bound stays about 6 s.
    QElapsedTimer waited;
    waited.start();
    // slot_inner_uninit clears the flag on the persistence thread, so this must run on another
    // one, after uninit. A close taking 50 ms is seen at about the third look, near 60 ms.
    while (isInitialised() && waited.elapsed() < kCloseWaitMs)
        QThread::msleep(kCloseLookMs);
    m_thread->quit();
    // Deleting a QThread that is still running aborts the program, so one that does not end in
    // time is left alone.
    if (m_thread->wait(kThreadEndWaitMs))
        delete m_thread;
    else
        qWarning() << "serializationCenter::stopThread: persistence thread still busy, left to finish";
    // Cleared in both cases, so a later init makes a new thread.
    m_thread = nullptr;
}

void serializationCenter::setCurrentUserIsTeacher(bool teacher)
{
    QMutexLocker lock(&m_mutex);
    m_teacher = teacher;
}

bool serializationCenter::currentUserIsTeacher() const
{
    QMutexLocker lock(&m_mutex);
    return m_teacher;
}

// Opens the document calls for a teacher. Both ids change under one lock, so the methods that copy
// them together get a matching pair. initDocInfo takes ids of its own and does not set these.
void serializationCenter::setClassIdentity(const QString &institutionId, const QString &classId)
{
    QMutexLocker lock(&m_mutex);
    m_institutionId = institutionId;
    m_classId = classId;
}

QString serializationCenter::institutionId() const
{
    QMutexLocker lock(&m_mutex);
    return m_institutionId;
}

QString serializationCenter::classId() const
{
    QMutexLocker lock(&m_mutex);
    return m_classId;
}

void serializationCenter::setRecoverMode(int mode)
{
    // Ignored for a user who is not a teacher, so the role has to be set first.
    if (currentUserIsTeacher())
        m_recoverMode = mode;
}

// ---- key/value data

void serializationCenter::initCommonData(const QString &userId)
{
    if (!isInitialised())
        return;
    {
        QMutexLocker lock(&m_mutex);
        // Names the owner before the load is queued; cacheValue and cachedValue compare against
        // it.
        m_userId = userId;
    }
    emit signal_inner_initcommondata(userId);
}

void serializationCenter::resetUser()
{
    if (!isInitialised())
        return;
    QMutexLocker lock(&m_mutex);
    m_userId.clear();
    // Dropping the role also closes the document calls, since isDocStoreOpen asks for a teacher.
    m_teacher = false;
    m_userData.clear();
}

void serializationCenter::initCommonDataForClass(const QString &classKey)
{
    if (!isInitialised()) {
        qDebug() << "initClassSaveData:initClassSaveData:not init serializationCenter yet";
        return;
    }
    {
        QMutexLocker lock(&m_mutex);
        m_classKey = classKey;
    }
    emit signal_inner_initclassdata(classKey);
}

void serializationCenter::resetClassCommonData()
{
    QMutexLocker lock(&m_mutex);
    // With no owner left, class values are neither read nor saved until initCommonDataForClass
    // names the next class.
    m_classKey.clear();
    m_classData.clear();
}

// Under the mutex: caches the value when owner is the one loaded; false when it is not.
bool serializationCenter::cacheValue(QMap<QString, QString> &values, const QString &loadedOwner, const QString &owner,
                                     const QString &key, const QString &value)
{
    // The map and loadedOwner arrive as references to members, so they are first read here, under
    // the lock; passing copies would read them unprotected.
    QMutexLocker lock(&m_mutex);
    // A refused value goes neither to the cache nor to the store, as the callers emit their save
    // signal only on true.
    if (key.isEmpty() || owner.isEmpty() || owner != loadedOwner)
        return false;
    values.insert(key, value);
    return true;
}

QString serializationCenter::cachedValue(const QMap<QString, QString> &values, const QString &loadedOwner,
                                         const QString &owner, const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    if (key.isEmpty() || owner.isEmpty() || owner != loadedOwner)
        return QString();
    // A key that was never stored reads as empty, just like a stored empty value.
    return values.value(key);
}

void serializationCenter::saveCommonDataForUser(const QString &userId, const QString &key, const QString &value,
                                                bool neverExpire)
{
    if (cacheValue(m_userData, m_userId, userId, key, value))
        emit signal_inner_saveCommonDataForUser(userId, key, value, neverExpire);
}

QString serializationCenter::getCommonDataForUser(const QString &userId, const QString &key) const
{
    return cachedValue(m_userData, m_userId, userId, key);
}

void serializationCenter::saveCommonDataForClass(const QString &classKey, const QString &key, const QString &value,
                                                 bool neverExpire)
{
    if (cacheValue(m_classData, m_classKey, classKey, key, value))
        emit signal_inner_saveCommonDataForClass(classKey, key, value, neverExpire);
}

QString serializationCenter::getCommonDataForClass(const QString &classKey, const QString &key) const
{
    return cachedValue(m_classData, m_classKey, classKey, key);
}

// ---- document state

bool serializationCenter::isDocStoreOpen() const
{
    // Callers already hold the mutex when they ask, so m_mutex has to be recursive; with a plain
    // one this line would deadlock.
    QMutexLocker lock(&m_mutex);
    return m_teacher && !m_classId.isEmpty();
}

// Call under the mutex. The pointer leads into m_docEntries and dies when an entry is added or
// removed or the list is replaced, so it must not outlive the lock.
DocInfoSqlData *serializationCenter::entryOf(const QString &docUrl)
{
    for (DocInfoSqlData &entry : m_docEntries) {
        if (entry.docUrl == docUrl)
            return &entry;
    }
    return nullptr;
}

const DocInfoSqlData *serializationCenter::entryOf(const QString &docUrl) const
{
    // Borrows the search above; the cast is undone by the const return type, so callers cannot
    // change the entry.
    return const_cast<serializationCenter *>(this)->entryOf(docUrl);
}

void serializationCenter::initDocInfo(const QString &institutionId, const QString &classId)
{
    if (isInitialised())
        emit signal_inner_initdocinfo(institutionId, classId);
}

void serializationCenter::resetDocInfo()
{
    QMutexLocker lock(&m_mutex);
    m_classRecord.clear();
    m_docEntries.clear();
    m_institutionId.clear();
    // An empty class id closes the store: document saves are dropped until setClassIdentity is
    // called again.
    m_classId.clear();
    m_currentDocUrl.clear();
    m_currentDocName.clear();
    m_currentPageId.clear();
    m_currentDocBackupUrl.clear();
    m_currentDocKey.clear();
    m_operateEnabled = false;
}

void serializationCenter::saveCurrentDocInfo(const QString &docUrl, const QString &docName, const QString &docKey,
                                             const QString &docBackupUrl)
{
    {
        QMutexLocker lock(&m_mutex);
        if (!isDocStoreOpen())
            return;
        m_currentDocUrl = docUrl;
        m_currentDocName = docName;
        m_currentDocKey = docKey;
        m_currentDocBackupUrl = docBackupUrl;
        // A known document keeps its entry, and with it its last page and snapshot; a new one
        // starts on page "1".
        if (!entryOf(docUrl)) {
            DocInfoSqlData entry;
            entry.institutionId = m_institutionId;
            entry.classId = m_classId;
            entry.docUrl = docUrl;
            entry.docName = docName;
            entry.pageIdLast = QStringLiteral("1");
            entry.docBackupUrl = docBackupUrl;
            m_docEntries.append(entry);
        }
    }
    // Emitted without values: the slot reads the current document when it runs, so if another call
    // comes before that, the later document is stored.
    emit signal_inner_saveCurrentDocInfo();
}

void serializationCenter::savePageId(const QString &docUrl, const QString &pageId)
{
    {
        QMutexLocker lock(&m_mutex);
        if (!isDocStoreOpen())
            return;
        m_currentPageId = pageId;
        // A document without an entry gets no cached page id, yet the write is still queued.
        if (DocInfoSqlData *entry = entryOf(docUrl))
            entry->pageIdLast = pageId;
    }
    emit signal_inner_savePageId(docUrl, pageId);
}

QString serializationCenter::currentDocUrl() const
{
    QMutexLocker lock(&m_mutex);
    return m_currentDocUrl;
}

QString serializationCenter::currentDocName() const
{
    QMutexLocker lock(&m_mutex);
    return m_currentDocName;
}

QString serializationCenter::currentDocKey() const
{
    QMutexLocker lock(&m_mutex);
    return m_currentDocKey;
}

QString serializationCenter::currentPageId() const
{
    QMutexLocker lock(&m_mutex);
    return m_currentPageId;
}

QString serializationCenter::docEntryText(const QString &docUrl) const
{
    QMutexLocker lock(&m_mutex);
    if (!isDocStoreOpen())
        return QString();
    const DocInfoSqlData *entry = entryOf(docUrl);
    // The text is the id of the page last shown; a closed store and an unknown document both give
    // an empty string.
    return entry ? entry->pageIdLast : QString();
}

void serializationCenter::removeDoc(const QString &docName, const QString &docUrl, const QString &classId,
                                   const QString &institutionId)
{
    {
        QMutexLocker lock(&m_mutex);
        if (!isDocStoreOpen())
            return;
        for (int i = 0; i < m_docEntries.size(); ++i) {
            // The cache holds one class's documents, so the URL alone finds the entry, while the
            // store gets all four keys. The document list in m_classRecord stays as it is;
            // setDocsList changes that.
            if (m_docEntries.at(i).docUrl == docUrl) {
                m_docEntries.remove(i);
                break;
            }
        }
    }
    emit signal_inner_removeDoc(docName, docUrl, classId, institutionId);
}

void serializationCenter::setDocSnapShot(const QByteArray &raw, const QString &docName, const QString &docUrl,
                                         const QString &classId, const QString &institutionId)
{
    {
        QMutexLocker lock(&m_mutex);
        if (!isDocStoreOpen())
            return;
        for (DocInfoSqlData &entry : m_docEntries) {
            // Unlike entryOf this compares the class and institution too, so a late snapshot of
            // another class does not land on an entry with the same URL. The write below is queued
            // whether or not an entry matched.
            if (entry.docUrl == docUrl && entry.classId == classId && entry.institutionId == institutionId)
                entry.docSnapShot = raw;
        }
    }
    emit signal_inner_setDocSnapShot(raw, docName, docUrl, classId, institutionId);
}

// The document name takes no part in the lookup. Empty means a closed store, no matching entry or
// no snapshot.
QByteArray serializationCenter::getDocSnapShot(const QString &, const QString &docUrl, const QString &classId,
                                               const QString &institutionId) const
{
    QMutexLocker lock(&m_mutex);
    if (!isDocStoreOpen())
        return QByteArray();
    for (const DocInfoSqlData &entry : m_docEntries) {
        if (entry.docUrl == docUrl && entry.classId == classId && entry.institutionId == institutionId)
            return entry.docSnapShot;
    }
    return QByteArray();
}

void serializationCenter::setDocsList(const QVector<DocNodeInfo> &nodes)
{
    QByteArray list;
    QString classId;
    QString institutionId;
    {
        QMutexLocker lock(&m_mutex);
        if (!isDocStoreOpen())
            return;
        m_classRecord.docNodes = nodes;
        // Nodes and bytes are replaced together, so the cached list and its stored form stay the
        // same list.
        m_classRecord.docsList = ClassDocListSqlData::serialize(nodes);
        list = m_classRecord.docsList;
        // The ids travel with the signal, so the list is stored under this class even if the
        // identity changes before the slot runs.
        classId = m_classId;
        institutionId = m_institutionId;
    }
    emit signal_inner_setDocsList(list, classId, institutionId);
}

void serializationCenter::getDocsList(QVector<DocNodeInfo> &out) const
{
    // Cleared before the check, so a closed store gives an empty list and not the caller's old
    // contents.
    out.clear();
    QMutexLocker lock(&m_mutex);
    if (isDocStoreOpen())
        out = m_classRecord.docNodes;
}

void serializationCenter::setWhiteBoardStartIndex(int index)
{
    QString classId;
    QString institutionId;
    {
        QMutexLocker lock(&m_mutex);
        if (!isDocStoreOpen())
            return;
        m_classRecord.whiteBoardStartIndex = index;
        // The class identity, not the loaded row's ids: a class entered for the first time has
        // no row yet, and its index must not be stored under empty ids.
        classId = m_classId;
        institutionId = m_institutionId;
    }
    emit signal_inner_setWhiteBoardStartIndex(index, classId, institutionId);
}

int serializationCenter::whiteboardStartIndex() const
{
    QMutexLocker lock(&m_mutex);
    return isDocStoreOpen() ? m_classRecord.whiteBoardStartIndex : 0;
}

void serializationCenter::saveVirovovuData(const QByteArray &raw, const QString &pageId, const QString &docUrl)
{
    QString docName;
    QString classId;
    QString institutionId;
    {
        QMutexLocker lock(&m_mutex);
        // Too short a page is dropped silently, and the page stored earlier stays.
        if (!isDocStoreOpen() || raw.size() < kSmallestPage)
            return;
        // Only the name is taken from the entry; the cached pages are not updated by a save.
        // Without an entry the name goes out empty.
        if (const DocInfoSqlData *entry = entryOf(docUrl))
            docName = entry->docName;
        classId = m_classId;
        institutionId = m_institutionId;
    }
    emit signal_inner_saveVirovovuData(raw, pageId, docName, docUrl, classId, institutionId);
}

QByteArray serializationCenter::getVirovovuData(const QString &pageId, const QString &docUrl) const
{
    QMutexLocker lock(&m_mutex);
    if (!isDocStoreOpen() || pageId.isEmpty() || docUrl.isEmpty())
        return QByteArray();
    const DocInfoSqlData *entry = entryOf(docUrl);
    // Reads the cache only. The class load fills one page, the last one of the default document;
    // for others this is empty and readVirovovuData has to fetch them.
    return entry ? entry->pages.value(pageId) : QByteArray();
}

void serializationCenter::clearDocEntryKey(const QString &pageId, const QString &docUrl)
{
    QMutexLocker lock(&m_mutex);
    if (!isDocStoreOpen() || pageId.isEmpty() || docUrl.isEmpty())
        return;
    DocInfoSqlData *entry = entryOf(docUrl);
    // Tests for the page first, because operator[] on the map would insert a missing one. The key
    // stays with empty bytes, which releases the page data and makes getVirovovuData return an
    // empty array.
    if (entry && entry->pages.contains(pageId))
        entry->pages[pageId] = QByteArray();
}

void serializationCenter::readVirovovuData(const QString &pageId, const QString &docUrl)
{
    // Needs a class but, unlike getVirovovuData, no teacher. The answer comes later through
    // signal_read_virovovudata_finished.
    if (pageId.isEmpty() || docUrl.isEmpty() || classId().isEmpty())
        return;
    // The URL goes first here, the reverse of this method's own parameters; both are strings, so
    // the compiler would not notice a swap.
    emit signal_inner_readVirovovuData(docUrl, pageId);
}

void serializationCenter::recoverOpenDefaultDoc(QString &docUrl, QString &docName, QString &pageId,
                                                QString &docBackupUrl) const
{
    QMutexLocker lock(&m_mutex);
    docUrl = m_classRecord.defaultDocUrl;
    docName = m_classRecord.defaultDocName;
    // "0" stands when the default document has no entry, and docBackupUrl then keeps the caller's
    // value. With an entry last left on page "3", pageId becomes "3".
    pageId = QStringLiteral("0");
    if (const DocInfoSqlData *entry = entryOf(docUrl)) {
        pageId = entry->pageIdLast;
        docBackupUrl = entry->docBackupUrl;
    }
}

// ---- persistence thread

void serializationCenter::slot_inner_init()
{
    // Held while the store opens, so a cache call made meanwhile waits until that is done.
    QMutexLocker lock(&m_mutex);
    m_store = zSqliteManager::instance();
    qDebug() << "serializationCenter::getSqliteMgr initialize:" << m_store->initialize();
}

void serializationCenter::slot_inner_uninit()
{
    if (m_store)
        m_store->uninitialize();
    // Back to the thread that started the store, so a later init can move it again.
    if (m_homeThread)
        moveToThread(m_homeThread);
    // Cleared last: stopThread takes this as the sign that the store is closed and the object has
    // left the thread, and then ends the thread.
    QMutexLocker lock(&m_mutex);
    m_initialised = false;
}

void serializationCenter::slot_inner_initCommonData(QString userId)
{
    // Filled without the mutex, so cache readers do not wait for the disk; the lock covers only
    // the assignment.
    QMap<QString, QString> values;
    if (m_store)
        m_store->getCommonData(userId, values);
    {
        QMutexLocker lock(&m_mutex);
        // Replaces the whole map, so a value cached while the load was running would vanish from
        // it. StateLocalSaver refuses user values until the signal below has reached it.
        m_userData = values;
    }
    emit signal_commondata_read_finished();
}

void serializationCenter::slot_inner_initClassData(QString classId)
{
    QMap<QString, QString> values;
    if (m_store)
        m_store->getCommonDataForClass(classId, values);
    {
        QMutexLocker lock(&m_mutex);
        m_classData = values;
    }
    qDebug() << "initClassSaveData:serializationCenter:slot_inner_initClassData:current thread:"
             << QThread::currentThreadId();
    // Emitted even without a store, with an empty map, because StateLocalSaver starts the document
    // load from it.
    emit signal_classdata_read_finished();
}

void serializationCenter::slot_inner_initDocInfo(QString instId, QString classId)
{
    ClassDocListSqlData record;
    QVector<DocInfoSqlData> entries;
    if (m_store) {
        m_store->getClassDocListData(instId, classId, record);
        // An unreadable list leaves docNodes empty and the load goes on, so the documents' entries
        // are still restored.
        if (!ClassDocListSqlData::parse(record.docsList, record.docNodes))
            qWarning() << "initClassSaveData:slot_inner_initDocInfo:document list unreadable, size:"
                       << record.docsList.size();
        m_store->getDocInfoList(instId, classId, entries);
        for (DocInfoSqlData &entry : entries) {
            if (entry.docUrl == record.defaultDocUrl) {
                // Only the page to be reopened is read, which keeps the load short. With three
                // documents, the second being the default and last left on page "4", one page is
                // fetched and stored under "4" in the second entry.
                entry.pages.insert(entry.pageIdLast,
                                   m_store->getVirovovuData(entry.pageIdLast, record.defaultDocName,
                                                            record.defaultDocUrl, classId, instId));
                break;
            }
        }
    }
    qDebug() << "initClassSaveData:slot_inner_initDocInfo:recover doc size:" << record.docNodes.size();
    {
        // Both parts change under one lock, so a reader never meets the document list of one class
        // beside the entries of another.
        QMutexLocker lock(&m_mutex);
        m_classRecord = record;
        m_docEntries = entries;
    }
    emit signal_docinfo_read_finished();
}

void serializationCenter::slot_inner_saveCurrentDocInfo()
{
    QString classId, institutionId, url, name, backupUrls;
    {
        QMutexLocker lock(&m_mutex);
        // Copied under the lock and written after it, so the three store calls below do not block
        // cache readers.
        classId = m_classId;
        institutionId = m_institutionId;
        url = m_currentDocUrl;
        name = m_currentDocName;
        backupUrls = m_currentDocBackupUrl;
    }
    if (!m_store)
        return;
    // URL and name become what the next class load reopens through recoverOpenDefaultDoc; the
    // backup URLs go to the document's own row.
    m_store->setDefaultDocUrl(url, classId, institutionId);
    m_store->setDefaultDocName(name, classId, institutionId);
    m_store->setDocBackupUrl(backupUrls, name, url, classId, institutionId);
}

void serializationCenter::slot_inner_savePageId(QString docUrl, QString pageId)
{
    QString classId, institutionId, docName;
    {
        QMutexLocker lock(&m_mutex);
        classId = m_classId;
        institutionId = m_institutionId;
        // The signal carries no name, so it is looked up when the slot runs and stays empty if the
        // document has been removed by then.
        if (const DocInfoSqlData *entry = entryOf(docUrl))
            docName = entry->docName;
    }
    // An empty page id changes the cache in savePageId but is never written, so the stored last
    // page stays.
    if (pageId.isEmpty() || !m_store)
        return;
    m_store->setPageIdLast(pageId, docName, docUrl, classId, institutionId);
}

void serializationCenter::slot_inner_removeDoc(QString doc_name, QString doc_url, QString cls_id, QString insti_id)
{
    if (m_store)
        m_store->removeDoc(doc_name, doc_url, cls_id, insti_id);
}

// Only the page file is guarded: a cut write there empties it at the next start. The other
// file's writes are single statements that SQLite's own journal keeps whole.
void serializationCenter::slot_inner_saveVirovovuData(QByteArray raw, QString page_id, QString doc_name,
                                                      QString doc_url, QString cls_id, QString insti_id)
{
    if (!m_store)
        return;
    // Has to be a named local: its destructor sets state 1 when the function ends, after the
    // write. An unnamed temporary would be destroyed before the write began.
    SqlWriteStateGuard guard(m_store);
    m_store->saveVirovovuData(raw, page_id, doc_name, doc_url, cls_id, insti_id);
    qDebug().noquote() << QStringLiteral("serializationCenter: whiteboard page stored, page %1, %2 bytes")
                              .arg(page_id, QString::number(raw.size()));
}

void serializationCenter::slot_inner_setDocSnapShot(QByteArray raw, QString doc_name, QString doc_url, QString cls_id,
                                                    QString insti_id)
{
    if (m_store)
        m_store->setDocSnapShot(raw, doc_name, doc_url, cls_id, insti_id);
}

void serializationCenter::slot_inner_setDocsList(QByteArray ba, QString cls_id, QString insti_id)
{
    if (m_store)
        m_store->setDocsList(ba, cls_id, insti_id);
}

void serializationCenter::slot_inner_setWhiteBoardStartIndex(int idx, QString cls_id, QString insti_id)
{
    if (m_store)
        m_store->setWhiteBoardStartIndex(idx, cls_id, insti_id);
}

void serializationCenter::slot_inner_saveCommonDataForUser(QString userid, QString key, QString value,
                                                           bool neverExpire)
{
    if (m_store)
        m_store->setCommonData(userid, key, value, neverExpire);
}

void serializationCenter::slot_inner_saveCommonDataForClass(QString classid, QString key, QString value,
                                                            bool neverExpire)
{
    if (m_store)
        m_store->setCommonDataForClass(classid, key, value, neverExpire);
}

void serializationCenter::slot_inner_readVirovovuData(QString docUrl, QString pageId)
{
    QString classId, institutionId;
    {
        QMutexLocker lock(&m_mutex);
        // The class is the one set when the slot runs, not when the read was asked for.
        classId = m_classId;
        institutionId = m_institutionId;
    }
    const QByteArray bytes = m_store ? m_store->getVirovovuData(pageId, QString(), docUrl, classId, institutionId)
                                     : QByteArray();
    // Sent in every case, so a caller waiting for the page gets an answer; without a store the
    // bytes are empty. The page is not put into the cache.
    emit signal_read_virovovudata_finished(pageId, docUrl, bytes);
}

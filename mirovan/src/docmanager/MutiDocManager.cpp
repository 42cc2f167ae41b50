/*
 * Opens the teacher's documents one at a time from a queue and keeps track of which are known, in
 * front or playing. The entry being opened stays at the head of pending_ until
 * pendingOpenProcessNext takes it off, so requests made meanwhile wait behind it. openHead finds
 * or makes the container, opens its item, then lays a page document into the board's hosts or
 * registers a media document under its kind. containers_ holds the owning references by address;
 * allDocs_, pageDocs_, media_ and foreground_ only point to the same containers and must be
 * cleaned before an entry leaves it. init has to come before any opening, since openHead refuses
 * to work without a board, and reset undoes it.
 */
#include "docmanager/MutiDocManager.h"

#include "ClientContext.h"
#include "adapter/imsession/DefaultOnlineDocSession.h"
#include "adapter/imsession/NotificationCenter.h"
#include "controller/classcontroller/ClassController.h"
#include "docmanager/DocContainer.h"
#include "docmanager/DocItem.h"
#include "docmanager/DocWhiteboard.h"
#include "docmanager/POpDocNavList.h"
#include "docmanager/VerticalDocNavListFrame.h"
#include "docmanager/media/AiDocItem.h"
#include "model/ClassEntry.h"
#include "model/serialization/serializationCenter.h"
#include "modules/cef-web-adapter/CefWebPPTAdapter.h"
#include "utils/utility/Utility.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDebug>
#include <QFileInfo>
#include <QTimer>

namespace {

// Milliseconds, so 30 seconds. Read when a watch starts: a new limit does not touch watches
// already running.
int g_openTimeLimitMs = 30000;

bool canSyncDocs()
{
    ClientContext *context = ClientContext::instance();
    ClassController *controller = context ? context->getClassController() : nullptr;
    return controller && controller->canSyncDocs();
}

ClassEntry *currentClass()
{
    ClientContext *context = ClientContext::instance();
    return context ? context->getCurrentClass() : nullptr;
}

// Connects or disconnects `signal` of `sender` to the board's slot when the board has it.
void linkByName(QObject *sender, const char *signal, QObject *board, const char *slot, bool on)
{
    if (!sender || !board)
        return;
    // SLOT() puts a code digit before the signature, skipped by + 1. Normalizing drops the spaces,
    // "f(int, QPoint)" becoming "f(int,QPoint)", as the meta-object stores it; unnormalized, the
    // lookup would miss the slot.
    const QByteArray wanted = QMetaObject::normalizedSignature(slot + 1);
    if (board->metaObject()->indexOfMethod(wanted.constData()) < 0)
        return;
    // Unique, because attaching the document already in front links it again without a detach in
    // between, and the slot would otherwise run twice per signal.
    if (on)
        QObject::connect(sender, signal, board, slot, Qt::UniqueConnection);
    else
        QObject::disconnect(sender, signal, board, slot);
}

} // namespace

MutiDocManager *MutiDocManager::instance()
{
    static MutiDocManager manager;
    return &manager;
}

void MutiDocManager::setOpenTimeLimit(int ms)
{
    g_openTimeLimitMs = ms;
}

POpDocNavList *MutiDocManager::docNavList()
{
    if (!docNavList_) {
        docNavList_ = new VerticalDocNavListFrame;
        docNavList_->initUI();
    }
    return docNavList_;
}

void MutiDocManager::init(const Hosts &hosts)
{
    // Stored before restore, which makes containers: each takes its host widgets from hosts_ when
    // it is constructed.
    hosts_ = hosts;
    docNavList();
    connect(this, &MutiDocManager::signal_openForeDoc, this, &MutiDocManager::slot_openForeDoc,
            Qt::UniqueConnection);
    restore();
}

void MutiDocManager::reset()
{
    disconnect(this, &MutiDocManager::signal_openForeDoc, this, &MutiDocManager::slot_openForeDoc);
    // Detached while hosts_ still names the board, which connectBoard needs to undo the links, and
    // while containers_ still keeps the container alive.
    if (foreground_)
        detach(foreground_);
    foreground_.clear();
    allDocs_.clear();
    pageDocs_.clear();
    media_.clear();
    containers_.clear();
    hosts_ = Hosts();
    delete docNavList_;
    pending_.clear();
    lateOpenings_.clear();
    // Voids the timers still running: they compare the serial they captured with this one and do
    // nothing when it has moved.
    ++openSerial_;
}

// The key is the MD5 of address and class id as 32 hex digits: "a.pptx" in class "42" hashes
// "a.pptx_42". The kind takes no part, so one address has one key within a class and another key
// in another class.
QString MutiDocManager::makeDocKey(int, const QString &address)
{
    ClassEntry *entry = currentClass();
    // No random part for the old whiteboard either: a teacher who comes back (re-entered or
    // restarted) must reopen the board his students hold, or they follow him to a blank one.
    const QString text = QStringLiteral("%1_%2").arg(address, entry ? entry->getClassUniqueId() : QString());
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

DocContainer *MutiDocManager::getOrCreateDocContainer(const QString &address, int type, const QString &data)
{
    if (type == DocType::None)
        type = DocType::fromFileName(address);
    if (!DocType::isValid(type)) {
        qWarning().noquote() << "MutiDocManager::getOrCreateDocContainer: docType is none. file_name=" << address;
        return nullptr;
    }
    // The address alone decides: a known container is returned as it is, and the type and data of
    // this call are ignored.
    if (QSharedPointer<DocContainer> known = containers_.value(address))
        return known.data();
    QSharedPointer<DocContainer> container(new DocContainer(makeDocKey(type, address), hosts_.docArea,
                                                            hosts_.controlBarHost, hosts_.scrollBarHost, address,
                                                            type, data, hosts_.pageBars));
    container->setTopControlBarHost(hosts_.topControlBarHost);
    containers_.insert(address, container);
    allDocs_.append(container.data());
    // Membership in pageDocs_ is what lets removeFromLists take a document off the front, so media
    // and entries without an item stay out.
    if (container->item() && !container->item()->isMediaDoc())
        pageDocs_.append(container.data());
    // Whiteboards are numbered by their base name, and the store's start index is raised to the
    // highest number met: with the index at 5, board 7 sets it to 7, while board 4 or a name that
    // is no number leaves it alone.
    if (type == DocType::Whiteboard) {
        bool number = false;
        const int index = QFileInfo(address).completeBaseName().toInt(&number);
        serializationCenter *store = serializationCenter::instance();
        if (number && index > store->whiteboardStartIndex())
            store->setWhiteBoardStartIndex(index);
    }
    return container.data();
}

bool MutiDocManager::openDoc(const QString &address, const QString &title, const QStringList &backupUrls)
{
    // Both signals go out per request, before it is known whether the document opens now, waits or
    // fails.
    emit signal_notifyOpenDocType(DocType::fromFileName(address));
    emit NotificationCenter::instance()->signal_docManagerOpenNewDoc();
    return enqueue({address, title, backupUrls, 0, QString()});
}

bool MutiDocManager::openNewDoc(const QString &address, const QString &title, const QString &data)
{
    emit NotificationCenter::instance()->signal_docManagerOpenNewDoc();
    // The queued entry keeps its kind and data, so a waiting AI video opens as one.
    return enqueue({address, title, QStringList(), DocType::AiVideo, data});
}

bool MutiDocManager::enqueue(const PendingDocOpen &entry)
{
    // Read before the push: only an entry that finds the queue empty is opened here. For one that
    // has to wait, the result true means accepted, not opened.
    const bool idle = pending_.isEmpty();
    pendingOpenPush(entry);
    if (idle)
        return openHead(entry);
    if (docNavList_)
        docNavList_->hide();
    return true;
}

// Opens the head of the queue, which must still be pending_.first(). Each way out has to lead to
// one pendingOpenProcessNext: two would drop the next entry unopened, none would stall the queue.
bool MutiDocManager::openHead(const PendingDocOpen &entry)
{
    // Every failure below advances the queue: a bad entry never blocks those behind it.
    if (!hosts_.board) {
        qWarning().noquote() << "MutiDocManager: no board to open" << entry.address;
        pendingOpenProcessNext();
        return false;
    }
    serializationCenter *store = serializationCenter::instance();
    // Sent before saveCurrentDocInfo below, so that key, address and page are those the store held
    // before this opening.
    emit NotificationCenter::instance()->signal_saveSerializedVirovovuData(store->currentDocKey(),
                                                                           store->currentDocUrl(),
                                                                           store->currentPageId());
    // Checked before the container is made, because makeDocKey puts the class id into a key the
    // container then keeps.
    if (!currentClass()) {
        qWarning().noquote() << "MutiDocManager: no class to open" << entry.address;
        pendingOpenProcessNext();
        return false;
    }
    DocContainer *container = getOrCreateDocContainer(entry.address, entry.type, entry.data);
    if (!container) {
        pendingOpenProcessNext();
        return false;
    }
    if (container->type() == DocType::Whiteboard || container->type() == DocType::H5Courseware) {
        // Each address is followed by ";;", the last one too: a and b become "a;;b;;".
        QString backups;
        for (const QString &url : entry.backupUrls)
            backups += url + QStringLiteral(";;");
        store->saveCurrentDocInfo(entry.address, entry.title, container->docId(), backups);
    }
    DocItem *item = container->item();
    if (!item) {
        // Kinds 10 and 15 are entries without an item; any other kind has no view here, and is
        // dropped so that a later opening of the address builds its container anew.
        if (container->type() != DocType::Placeholder && container->type() != DocType::NoItem) {
            qWarning().noquote() << "MutiDocManager: no view for kind" << container->type() << entry.address;
            // Off allDocs_ first: containers_ holds the owning reference, and the container may be
            // deleted once that goes, leaving a dangling pointer in the list.
            allDocs_.removeOne(container);
            containers_.remove(entry.address);
        }
        pendingOpenProcessNext();
        return false;
    }
    // The list is saved once more when the page finishes, as getDocList takes an H5 document's
    // type from its adapter. Unique, since the same item can be opened many times.
    if (container->type() == DocType::H5Courseware)
        connect(item, &DocItem::signal_openedFinished, this, &MutiDocManager::slot_serializeDocList,
                Qt::UniqueConnection);
    // An opening without backups keeps the ones set earlier.
    if (!entry.backupUrls.isEmpty() && container->type() != DocType::Placeholder)
        item->setBackupUrls(entry.backupUrls);
    // Taken while the old document still lies in the hosts; after the detach below there would be
    // nothing visible to picture.
    if (foreground_)
        foreground_->updateThumbnail();
    if (docNavList_)
        docNavList_->hide();

    // A media document already playing only comes to the front.
    if (item->isMediaDoc() && media_.values().contains(container)) {
        // The title is not set and nobody is notified on this path. The test has to precede
        // registerMedia, which would put the container into media_ and make a first opening look
        // like one already playing.
        if (QWidget *window = item->playerWindow()) {
            window->show();
            window->raise();
            window->activateWindow();
        }
        pendingOpenProcessNext();
        return true;
    }
    // Asked before open() changes the answer: the end of this method needs to know whether an H5
    // page was loaded already.
    const bool wasOpened = item->isOpened();
    // Registered before open(), so that the player it replaces is hidden before the new one
    // starts.
    if (item->isMediaDoc())
        registerMedia(container);
    if (!item->open()) {
        qWarning().noquote() << "MutiDocManager: opening failed" << entry.address;
        // May delete the container and with it the item: neither may be used after this call.
        removeFromLists(entry.address);
        // Saved without it, so that a restart does not bring back a document that cannot open.
        slot_serializeDocList();
        pendingOpenProcessNext();
        return false;
    }
    // Set before notifyOpened, which sends the title. An empty title leaves the item's own in
    // place.
    if (!entry.title.isEmpty())
        item->setTitle(entry.title);
    if (item->isMediaDoc())
        container->updateThumbnail();
    if (canSyncDocs())
        item->notifyOpened(QString());
    if (!item->isMediaDoc()) {
        // Old and new document share the same hosts, so the old one is taken out first. The
        // document already in front is only laid in again.
        if (foreground_ && foreground_ != container)
            detach(foreground_);
        attach(container);
        // A page document in front is not hidden behind a full-screen player.
        for (DocContainer *media : qAsConst(media_)) {
            if (media->item() && media->item()->isFullScreen() && media->item()->playerWindow()) {
                media->item()->hide();
                break;
            }
        }
    }
    if (hosts_.board && hosts_.board->metaObject()->indexOfMethod("onDocOpened(DocItem*)") >= 0)
        QMetaObject::invokeMethod(hosts_.board.data(), "onDocOpened", Q_ARG(DocItem *, item));
    slot_serializeDocList();

    // A whiteboard advances the queue from the event loop, after this call has returned. Other
    // kinds, and an H5 page that was open before, advance at once. A newly opened H5 page holds
    // the queue until its end is reported or the time limit passes.
    if (container->type() == DocType::Whiteboard)
        QTimer::singleShot(1, this, [] { pendingOpenProcessNext(); });
    else if (container->type() != DocType::H5Courseware || wasOpened)
        pendingOpenProcessNext();
    else // a page that never reports its end must not hold every later opening
        watchSilentOpening(container);
    return true;
}

void MutiDocManager::watchSilentOpening(DocContainer *container)
{
    // The serial marks this head. If it is 7 now and the page reports in time, the pop makes it 8,
    // and the timer finds 8 instead of 7 and does nothing.
    const quint64 serial = openSerial_;
    // Guarded, because the document may be closed and its adapter deleted before the timer fires.
    QPointer<SlideAdapter> adapter = container->adapter();
    QTimer::singleShot(g_openTimeLimitMs, this, [this, serial, adapter] {
        if (serial != openSerial_ || pending_.isEmpty())
            return;
        qWarning().noquote() << "DocProcessTag:MutiDocManager: page stayed silent, next opening"
                             << pending_.first().address;
        // Noted before advancing. The page is still pending at that moment, so processNext keeps
        // the note and pops the head; when the page reports later and is no longer pending, that
        // call uses up the note and leaves the queue alone.
        if (adapter)
            lateOpenings_.append(adapter);
        pendingOpenProcessNext();
    });
}

void MutiDocManager::pendingOpenPush(const PendingDocOpen &entry)
{
    qInfo().noquote() << "DocProcessTag:MutiDocManager::pendingOpenPush:" << entry.address;
    pending_.append(entry);
}

bool MutiDocManager::pendingOpenPop()
{
    qInfo() << "DocProcessTag:MutiDocManager::pendingOpenPop";
    if (pending_.isEmpty())
        return false;
    pending_.removeFirst();
    ++openSerial_;
    qInfo() << "DocProcessTag:MutiDocManager::pendingOpenPop excute,left:" << pending_.size();
    return true;
}

// Ends the current head and starts the next. Static, so that code without a manager at hand can
// report an opening's end.
void MutiDocManager::pendingOpenProcessNext()
{
    MutiDocManager *manager = instance();
    emit manager->signal_pendingOpenProcessNext();
    manager->processNext();
}

void MutiDocManager::processNext()
{
    // A page whose opening the time limit already ended reports its end late: not a second advance.
    for (int i = lateOpenings_.size() - 1; i >= 0; --i) {
        // A null here means the adapter is gone or of another class, and its note is dropped.
        // Walking backwards keeps the remaining indexes valid after removeAt.
        auto *page = qobject_cast<CefWebPPTAdapter *>(lateOpenings_.at(i).data());
        if (!page) {
            lateOpenings_.removeAt(i);
        } else if (!page->isOpenPending()) {
            lateOpenings_.removeAt(i);
            return;
        }
    }
    pendingOpenPop();
    if (pending_.isEmpty())
        return;
    // Copied, because pending_ may change before the timer fires. The next opening starts from the
    // event loop instead of inside the caller, which may be an openHead still running; the serial
    // stops it if the head was popped or the manager reset meanwhile.
    const PendingDocOpen head = pending_.first();
    const quint64 serial = openSerial_;
    qInfo().noquote() << "DocProcessTag:MutiDocManager::pendingOpenProcessNext:" << head.address;
    QTimer::singleShot(1, this, [this, head, serial] {
        if (serial == openSerial_ && !pending_.isEmpty())
            openHead(head);
    });
}

void MutiDocManager::attach(DocContainer *container)
{
    container->attachToContainer();
    SlideAdapter *adapter = container->adapter();
    if (hosts_.whiteBoardPanel)
        hosts_.whiteBoardPanel->setCurrentDoc(container->docId(), adapter ? adapter->getCurrentPageIndex() : -1);
    // Set before the signal, so that a listener asking currentContainer gets the new document.
    foreground_ = container;
    connectBoard(container, true);
    emit signal_foregroundChanged(container);
}

// Leaves foreground_ as it is: the caller clears or replaces it.
void MutiDocManager::detach(DocContainer *container)
{
    container->detachToContainer();
    connectBoard(container, false);
}

void MutiDocManager::connectBoard(DocContainer *container, bool on)
{
    QObject *board = hosts_.board;
    linkByName(container->pageControlBar(), SIGNAL(signal_slidePageFlipped(QString, int, int)), board,
               SLOT(slidePageFlipped(QString, int, int)), on);
    linkByName(container->scrollBar(), SIGNAL(signal_slidePageScrolled(QString, int, double)), board,
               SLOT(slidePageScrolled(QString, int, double)), on);
    SlideAdapter *adapter = container->adapter();
    // Evaluated at each attach, so a change of the sync right reaches these two links at the next
    // attach. Without the right they are actively disconnected; the bar links above do not depend
    // on it.
    const bool sync = on ? canSyncDocs() : false;
    linkByName(adapter, SIGNAL(signal_mouseClickedEvent(int, QPoint, QSize)), board,
               SLOT(onSlideMouseMove(int, QPoint, QSize)), sync);
    linkByName(adapter, SIGNAL(signal_jsPenetrateCmd(QString, int, int, QString, QString)), board,
               SLOT(slot_jspenetratecmd(QString, int, int, QString, QString)), sync);
}

DocContainer *MutiDocManager::currentContainer() const
{
    return foreground_;
}

SlideAdapter *MutiDocManager::currentAdapter() const
{
    return foreground_ ? foreground_->adapter() : nullptr;
}

DocContainer *MutiDocManager::findDoc(const QString &docId) const
{
    for (DocContainer *container : allDocs_) {
        if (container->docId() == docId)
            return container;
    }
    return nullptr;
}

QList<DocContainer *> MutiDocManager::visibleDocs() const
{
    QList<DocContainer *> docs;
    if (foreground_)
        docs.append(foreground_);
    // Counts what is registered in media_ and does not ask whether the player is hidden at the
    // moment.
    for (DocContainer *container : media_)
        docs.append(container);
    return docs;
}

void MutiDocManager::snapshotForeground()
{
    if (foreground_)
        foreground_->updateThumbnail();
}

bool MutiDocManager::reopenForeground()
{
    if (!foreground_ || !foreground_->item())
        return false;
    return openDoc(foreground_->item()->docName());
}

void MutiDocManager::slot_openForeDoc()
{
    if (!foreground_ || !foreground_->item())
        return;
    DocItem *item = foreground_->item();
    // openHead passes the entry's title to saveCurrentDocInfo for H5 documents, so theirs must
    // come along. For the other kinds an empty title keeps the one the item has.
    if (foreground_->type() == DocType::H5Courseware)
        openDoc(item->docName(), item->title());
    else
        openDoc(item->docName());
}

void MutiDocManager::closeDoc(const QString &address)
{
    // This reference keeps the container alive through removeFromLists below.
    QSharedPointer<DocContainer> container = containers_.value(address);
    if (container) {
        if (container.data() == foreground_) {
            // Its whiteboard context is closed by the panel's removal below, which first takes
            // it off the panel; closing it on the room here would skip that.
            const int at = allDocs_.indexOf(container.data());
            // The following document takes over, else the one before: in A, B, C closing B brings
            // C and closing C brings B. Closing the only document leaves none.
            DocContainer *next = at + 1 < allDocs_.size() ? allDocs_.at(at + 1) : (at > 0 ? allDocs_.at(at - 1) : nullptr);
            detach(container.data());
            // Cleared before the neighbour opens, or openHead would picture the closing document
            // and detach it a second time.
            foreground_.clear();
            if (next && next->item()) {
                if (next->type() == DocType::H5Courseware)
                    openDoc(next->item()->docName(), next->item()->title());
                else
                    openDoc(next->item()->docName());
            } else {
                emit signal_foregroundChanged(nullptr);
            }
        }
        if (DocItem *item = container->item()) {
            serializationCenter *store = serializationCenter::instance();
            // Has to be the name getDocList saves, which is empty for a whiteboard.
            const QString title = container->type() == DocType::Whiteboard ? QString() : item->title();
            // Snapshots are kept under the class, not the user, as updateThumbnail stores them.
            store->removeDoc(title, address, store->classId(), store->institutionId());
        }
        removeFromLists(address);
    }
    slot_serializeDocList();
}

void MutiDocManager::registerMedia(DocContainer *container)
{
    const int kind = container->type();
    ClientContext *context = ClientContext::instance();
    const bool largeClass = context && context->getClassMode() == 3;
    // Hides the first other media document of the given kinds and stops there; the container being
    // registered is skipped.
    const auto hideFirst = [this, container](const QList<int> &kinds) {
        for (auto it = media_.begin(); it != media_.end(); ++it) {
            if (it.value() != container && kinds.contains(it.key()) && it.value()->item()) {
                it.value()->item()->hide();
                return;
            }
        }
    };
    const bool audioOrVideo = kind == DocType::Video || kind == DocType::Audio;
    // With largeClass set, video and audio share one place, so starting audio hides a video.
    // Otherwise a kind replaces itself, Video and AiVideo replace each other, and audio can play
    // beside a video.
    if (largeClass && audioOrVideo) {
        hideFirst({DocType::Video, DocType::Audio});
    } else {
        QList<int> replaced{kind};
        if (kind == DocType::Video)
            replaced << DocType::AiVideo;
        else if (kind == DocType::AiVideo)
            replaced << DocType::Video;
        hideFirst(replaced);
    }
    media_.insert(kind, container);
}

void MutiDocManager::removeDocItem(DocItem *item)
{
    if (!item)
        return;
    // Only the media_ entry goes; the container stays in containers_ and allDocs_, so the document
    // is still listed and can be opened again. Left in media_, it would count as playing and
    // openHead would not call open().
    for (auto it = media_.begin(); it != media_.end(); ++it) {
        if (it.value()->item() == item) {
            media_.erase(it);
            break;
        }
    }
    item->close();
    if (item->docType() == DocType::AiVideo)
        emit signal_openForeDoc();
}

void MutiDocManager::removeFromLists(const QString &address)
{
    // Held until the method returns, as the container is still used after it has left the lists.
    QSharedPointer<DocContainer> container = containers_.value(address);
    if (!container)
        return;
    // True only while the document is still listed, so the others and the whiteboard are told
    // once.
    if (allDocs_.removeOne(container.data())) {
        if (canSyncDocs())
            if (DefaultOnlineDocSession *session = DefaultOnlineDocSession::instance())
                session->removeDoc(container->docId(), QString());
        if (hosts_.whiteBoardPanel)
            hosts_.whiteBoardPanel->removeVirovovuWithDocId(container->docId());
    }
    // Taken off pageDocs_ in either case, but detached only when in front.
    if (pageDocs_.removeOne(container.data()) && container.data() == foreground_) {
        detach(container.data());
        foreground_.clear();
    }
    for (auto it = media_.begin(); it != media_.end();) {
        if (it.value() == container.data())
            it = media_.erase(it);
        else
            ++it;
    }
    containers_.remove(address);
}

void MutiDocManager::getDocList(QVector<DocNodeInfo> &out) const
{
    out.clear();
    for (DocContainer *container : allDocs_) {
        DocItem *item = container->item();
        if (!item)
            continue;
        DocNodeInfo node;
        node.url = item->docName();
        node.name = container->type() == DocType::Whiteboard ? QString() : item->title();
        // A container of any H5 kind has the one type H5Courseware, so the adapter's type is saved
        // instead; restore hands it back to getOrCreateDocContainer.
        node.type = container->type() == DocType::H5Courseware && item->adapter()
                        ? unsigned(item->adapter()->getSyncDocType())
                        : unsigned(item->docType());
        if (auto *ai = qobject_cast<AiDocItem *>(item)) {
            node.data = ai->data();
            qInfo().noquote() << "AiDocItem data:" + node.data;
        }
        out.append(node);
    }
}

// The flag is there to fit signal_openedFinished and is not looked at: the list is saved whether
// or not the page opened.
void MutiDocManager::slot_serializeDocList(bool)
{
    QVector<DocNodeInfo> nodes;
    getDocList(nodes);
    serializationCenter::instance()->setDocsList(nodes);
}

// Rebuilds the containers of the saved list with titles and thumbnails, in the saved order,
// without opening any of them.
void MutiDocManager::restore()
{
    serializationCenter *store = serializationCenter::instance();
    QVector<DocNodeInfo> nodes;
    store->getDocsList(nodes);
    ClientContext *context = ClientContext::instance();
    const bool skipLocalMedia = context && context->getClassMode() == 3
                                && context->getConfigValue(QStringLiteral("backupMixStream")) == QLatin1String("true");
    for (const DocNodeInfo &node : nodes) {
        // Local means that the address does not start with "http": "C:/a.mp4" is left out, a web
        // address is kept.
        if (skipLocalMedia && (node.type == DocType::Video || node.type == DocType::Audio)
            && !node.url.startsWith(QLatin1String("http")))
            continue;
        DocContainer *container = getOrCreateDocContainer(node.url, int(node.type), node.data);
        if (!container)
            continue;
        // Read under the class, where updateThumbnail stores the picture.
        const QByteArray raw = store->getDocSnapShot(node.name, node.url, store->classId(), store->institutionId());
        // Without a saved picture the container keeps the thumbnail it was made with.
        if (!raw.isEmpty()) {
            QDataStream in(raw);
            QPixmap thumbnail;
            in >> thumbnail;
            container->setThumbnail(thumbnail);
        }
        // A whiteboard is saved without a name: it keeps its default title.
        if (container->item() && !node.name.isEmpty())
            container->item()->setTitle(node.name);
    }
}

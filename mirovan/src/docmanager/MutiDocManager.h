#pragma once
// The teacher's set of open documents. The teacher board hands it its host widgets once
// (init); every opening then goes through openDoc, one at a time: the head of the queue is the
// opening in progress and the next one starts from the event loop when it is done. A failed
// opening, and an H5 page that stays silent past the time limit, never hold the queue. One
// page document is in the foreground, attached to the board's document area; the list of open
// documents and their thumbnails is saved so that it survives a restart.
#include "model/serialization/DocNodeInfo.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QStringList>
#include <QVector>

class DocBoard;
class DocContainer;
class DocItem;
class DocPageBars;
class DocPlayerFactory;
class POpDocNavList;
class SlideAdapter;
class DocWhiteboard;
class QWidget;

class MutiDocManager : public QObject
{
    Q_OBJECT
public:
    // What the teacher board gives the manager. The board receives, by slot name when it has
    // them: "slidePageFlipped(QString,int,int)", "slidePageScrolled(QString,int,double)",
    // "onSlideMouseMove(int,QPoint,QSize)", "slot_jspenetratecmd(QString,int,int,QString,QString)"
    // while a document is in front, and "onDocOpened(DocItem*)" after each opening.
    // The board and its widgets are guarded: one destroyed before reset reads as absent.
    struct Hosts
    {
        QPointer<QObject> board;
        // The same board, asked for its content mode.
        DocBoard *contentBoard = nullptr;
        DocWhiteboard *whiteBoardPanel = nullptr;
        QPointer<QWidget> docArea;
        QPointer<QWidget> controlBarHost;
        QPointer<QWidget> topControlBarHost;
        QPointer<QWidget> scrollBarHost;
        // The media documents' players; without them no audio or video document opens.
        DocPlayerFactory *players = nullptr;
        // The decks' and H5 pages' page bars; without them they have none.
        DocPageBars *pageBars = nullptr;
    };

    struct PendingDocOpen
    {
        QString address;
        QString title;
        QStringList backupUrls;
        int type = 0;   // 0: from the address; 9 for an AI video
        QString data;   // the AI video's data text
    };

    static MutiDocManager *instance();

    // Stores the hosts and restores the saved list (neither opened nor attached).
    void init(const Hosts &hosts);
    // Class end, board reset or destruction: back to the state before init.
    void reset();

    bool openDoc(const QString &address, const QString &title = QString(),
                 const QStringList &backupUrls = QStringList());
    // An AI teaching video with its data text.
    bool openNewDoc(const QString &address, const QString &title, const QString &data);
    void closeDoc(const QString &address);
    // A media item's player was closed: it leaves the open media and closes; an AI video's
    // departure brings the foreground document back.
    void removeDocItem(DocItem *item);
    DocContainer *findDoc(const QString &docId) const;
    QList<DocContainer *> docList() const { return allDocs_; }
    // The foreground document followed by the open media documents.
    QList<DocContainer *> visibleDocs() const;
    DocContainer *currentContainer() const;
    SlideAdapter *currentAdapter() const;
    DocWhiteboard *whiteBoardPanel() const { return hosts_.whiteBoardPanel; }
    DocBoard *contentBoard() const { return hosts_.contentBoard; }
    DocPlayerFactory *players() const { return hosts_.players; }
    void snapshotForeground();
    bool reopenForeground();
    DocContainer *getOrCreateDocContainer(const QString &address, int type, const QString &data);
    static QString makeDocKey(int type, const QString &address);
    void getDocList(QVector<DocNodeInfo> &out) const;
    QList<PendingDocOpen> pendingOpens() const { return pending_; }

    // The document that held the queue is done (opened or failed): the next waiting one opens.
    static void pendingOpenProcessNext();
    // Time an H5 page may stay silent before the queue moves on (tests shorten it).
    static void setOpenTimeLimit(int ms);

    // The navigation list of the open documents (made by init, else on first use); the tool
    // bar's side panel adopts it.
    POpDocNavList *docNavList();

signals:
    void signal_pendingOpenProcessNext();
    void signal_openForeDoc();
    void signal_notifyOpenDocType(int type);
    // The foreground document changed (null when none is left in front).
    void signal_foregroundChanged(DocContainer *container);

public slots:
    void slot_serializeDocList(bool success = true);
    void slot_openForeDoc();

private:
    // Queues the opening; opens it at once when nothing else is in progress.
    bool enqueue(const PendingDocOpen &entry);
    void pendingOpenPush(const PendingDocOpen &entry);
    bool pendingOpenPop();
    void processNext();
    bool openHead(const PendingDocOpen &entry);
    void removeFromLists(const QString &address);
    void attach(DocContainer *container);
    void detach(DocContainer *container);
    void connectBoard(DocContainer *container, bool on);
    void restore();
    void watchSilentOpening(DocContainer *container);
    // The media document of a kind takes its place, hiding the one it replaces.
    void registerMedia(DocContainer *container);

    Hosts hosts_;
    QPointer<DocContainer> foreground_;
    QMap<QString, QSharedPointer<DocContainer>> containers_;
    QMap<int, DocContainer *> media_;
    QList<DocContainer *> allDocs_;
    QList<DocContainer *> pageDocs_;
    QList<PendingDocOpen> pending_;
    quint64 openSerial_ = 0;
    // H5 adapters whose opening the time limit ended; their late end is not a second advance.
    QList<QPointer<SlideAdapter>> lateOpenings_;
    QPointer<POpDocNavList> docNavList_;
};

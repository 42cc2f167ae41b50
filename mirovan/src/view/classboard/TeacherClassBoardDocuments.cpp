// The teacher board's documents, whiteboard pages and note board: every opening goes through the
// document manager, which the board binds to its document area once it has entered the class.
#include "view/classboard/TeacherClassBoard.h"

#include "ClientContext.h"
#include "adapter/docadapter/SlideAdapter.h"
#include "adapter/imsession/DefaultImSession.h"
#include "adapter/imsession/DefaultOnlineDocSession.h"
#include "controller/classcontroller/ClassController.h"
#include "controller/joinstatehandler/JoinStateHandler.h"
#include "logtext/LoggedMessage.h"
#include "model/serialization/serializationCenter.h"
#include "model/UserManager.h"
#include "model/UserState.h"
#include "model/ClassEntry.h"
#include "Profile.h"
#include "plugins/PluginContext.h"
#include "docmanager/DocContainer.h"
#include "docmanager/DocItem.h"
#include "utils/utility/Utility.h"
#include "docmanager/MutiDocManager.h"
#include "view/avplayer/AVPlayerFactory.h"
#include "view/pagecontrol/PageBarFactory.h"
#include "view/pagecontrol/CourseWarePreviewFrame.h"
#include "modules/tab-bar/TabBarWidget.h"
#include "adapter/imsession/NotificationCenter.h"
#include "virovovu/VirovovuRoom.h"
#include "model/User.h"
#include "modules/note_board/TeacherNoteBoardPanel.h"
#include "report/SensorsReportManager.h"
#include "utils/uisettings/UISettings.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/MainWindow.h"
#include "view/avplayer/AVPlayerBaseView.h"
#include "view/pagecontrol/RyPageControlBar.h"
#include "view/classboard/BoardContext.h"
#include "view/classboard/OnlineDocMouseEvent.h"
#include "view/common/autolayout/AutoLayoutView.h"
#include "view/virovovuviews/WhiteBoardPanel.h"
#include "view/previewcontainer/ActorsPreviewFrame.h"
#include "view/previewframe/CoreVideoFrame.h"
#include "view/previewframe/FloatPreviewAutoAdjustMgr.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QPushButton>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

using boardcontext::classMode;
using boardcontext::context;
using boardcontext::currentUser;

namespace {

bool isAudioOrVideo(const QString &fileName)
{
    const int type = DocType::fromFileName(fileName);
    return type == 7 || type == 8;
}

} // namespace

void TeacherClassBoard::connectRecordSignals()
{
    startDocumentRecovery();
    startBackupMixCheckOnEntering();
    ClassBoard::connectRecordSignals();
    closeToStartHint();
    flipContentToSlide();
    unmaskContentFrame();
    if (!docManager_) {
        MutiDocManager::Hosts hosts;
        hosts.board = this;
        hosts.contentBoard = this;
        hosts.whiteBoardPanel = qobject_cast<WhiteBoardPanel *>(getWhiteBoardPanel());
        hosts.docArea = sliderFrame();
        QWidget *host = MainWindow::instance() ? MainWindow::instance()->hostWidget() : nullptr;
        hosts.controlBarHost = slideControlBarContainer() ? slideControlBarContainer() : (host ? host : this);
        // No top-bar host: laid alone into the board or the window's overlay, the H5 pages' refresh
        // bar would take their layouts over; unhosted it still reloads a page that asks to retry,
        // and the board's own refresh frame is the teacher's button.
        hosts.topControlBarHost = nullptr;
        // The page scroll bar goes into its frame beside the document, never over the whole window.
        hosts.scrollBarHost = scrollBarFrame() ? static_cast<QWidget *>(scrollBarFrame()) : this;
        hosts.players = AVPlayerFactory::shared();
        hosts.pageBars = PageBarFactory::shared();
        docManager_ = MutiDocManager::instance();
        docManager_->init(hosts);
    }
    if (DefaultImSession *session = DefaultImSession::instance()) {
        const QSize area = documentAreaSize();
        session->sendWorkingspace(area.width(), area.height());
    }
    applyEnteringWhiteboardMode();
    newDefaultWhiteBoard();
    recoverOpenDefaultDoc();
    startToStartHintTimer();
    NotificationCenter *hub = NotificationCenter::instance();
    disconnect(hub, &NotificationCenter::signal_saveSerializedVirovovuData, this,
               &TeacherClassBoard::saveVirovovuSerializedData);
    connect(hub, &NotificationCenter::signal_saveSerializedVirovovuData, this,
            &TeacherClassBoard::saveVirovovuSerializedData);
    startWhiteboardAutosave();
    createAutoLayoutViewOnce();
    if (isStandardGroupClass())
        ensureTeacherNoteBoardPanel();
    rebuildTabs();
}

void TeacherClassBoard::startDocumentRecovery()
{
    JoinStateHandler::instance()->startRecoverDoc();
    const ClassEntry *entry = currentClass();
    const int status = entry ? entry->getStatus() : 0;
    if (status != 1 && status != 2) {
        JoinStateHandler::instance()->recoverDocFinished(true);
        return;
    }
    // Page bars and whiteboard frames stay disabled until the class's documents are back; the
    // store keys what it keeps by the class, so that page names used earlier are not reused.
    serializationCenter *persistence = serializationCenter::instance();
    persistence->setUserOperateEnabled(false);
    persistence->setClassIdentity(QString::number(entry->getInstitutionId()), entry->getId());
    whiteboardCounter_ = qMax(whiteboardCounter_, persistence->whiteboardStartIndex());
}

QSize TeacherClassBoard::documentAreaSize() const
{
    // The layout's size of the documents; the slider frame's own before the first layout.
    if (fullScreenSlideWidth > 0 && fullScreenSlideHeight > 0)
        return QSize(fullScreenSlideWidth, fullScreenSlideHeight);
    return sliderFrame() ? sliderFrame()->size() : QSize();
}

bool TeacherClassBoard::enteringWhiteboardMode() const
{
    const ClassController *controller = classController();
    if (!controller)
        return false;
    // The teacher's board always has a document area: "document" leaves the drawing off.
    if (Profile::getValue(QStringLiteral("ui.virovovu.defaultMode"), QStringLiteral("document")) ==
        QLatin1String("document"))
        return !controller->hasDocumentArea();
    return controller->isVirovovuEnabled();
}

void TeacherClassBoard::applyEnteringWhiteboardMode()
{
    if (auto *panel = qobject_cast<WhiteBoardPanel *>(getWhiteBoardPanel()))
        panel->setVirovovuMode(enteringWhiteboardMode());
}

void TeacherClassBoard::createAutoLayoutViewOnce()
{
    if (autoLayoutView_)
        return;
    QWidget *owner = MainWindow::instance();
    autoLayoutView_ = new AutoLayoutView(owner);
    autoLayoutView_->initView();
    autoLayoutView_->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // The seats are arranged as the class's stored choice says.
    floatLayoutMode_ = autoLayoutView_->isAutoAdjust() ? 1 : 0;
}

void TeacherClassBoard::resetDocuments()
{
    if (!docManager_)
        return;
    docManager_->reset();
    docManager_ = nullptr;
}

QObject *TeacherClassBoard::currentDocAdapter()
{
    return docManager_ ? docManager_->currentAdapter() : nullptr;
}

void TeacherClassBoard::openDoc(QString fileName, QString docName, QStringList backupList)
{
    if (!docManager_)
        return;
    if (contentMode() == 1 && isAudioOrVideo(fileName)) {
        popTipDialogWithKey(QStringLiteral("videoModeCannotOpenAV"), true, nullptr);
        return;
    }
    // Audio and video have no tab: they are neither counted nor refused.
    if (tabBar_ && !isAudioOrVideo(fileName) && tabBar_->count() >= TabBarWidget::kMaxTabs) {
        showToast(AutoCloseToast, QStringLiteral("mustnotexceed50"), 5000);
        return;
    }
    const bool ret = docManager_->openDoc(fileName, docName, backupList);
    qDebug().noquote() << "TeacherClassboard::openDoc:" + loggedMessage(fileName) + ",ret:" + (ret ? "1" : "0");
}

void TeacherClassBoard::openNewDoc(QString fileName, QString docName, QString data)
{
    if (!docManager_)
        return;
    if (contentMode() == 1 && isAudioOrVideo(fileName)) {
        popTipDialogWithKey(QStringLiteral("videoModeCannotOpenAV"), true, nullptr);
        return;
    }
    const bool ret = docManager_->openNewDoc(fileName, docName, data);
    qDebug().noquote() << "TeacherClassboard::openNewDoc:" + loggedMessage(fileName) + " data:" + loggedMessage(data) +
                              ",ret:" + (ret ? "1" : "0");
}

void TeacherClassBoard::slot_notifyOpenDocType(int type)
{
    if (type != 14 || !onlyOneStudentNoticePending_ || !isStandardGroupClass())
        return;
    onlyOneStudentNoticePending_ = false;
    showToast(AutoCloseToast, QStringLiteral("supportOnlyOneStudent"), 5000);
}

void TeacherClassBoard::onDocOpened(DocItem *item)
{
    if (!item)
        return;
    qDebug().noquote() << "TeacherClassBoard:onDocOpened:" + item->docId();
    // A large class's content picture carries the played video too.
    if ((item->docType() == 7 || item->docType() == 9) && backupSnapshotProvider()) {
        if (auto *view = qobject_cast<AVPlayerBaseView *>(item->playerWindow()))
            view->setSnapshotProvider(backupSnapshotProvider());
    }
    // H5 courseware, loaded or not, lets the teacher draw over it.
    if (item->docType() == 5)
        connect(item, &DocItem::signal_openedFinished, this, &TeacherClassBoard::webpptOpenedResult,
                Qt::UniqueConnection);
    if (item->isMediaDoc() && !item->isFullScreen()) {
        // A player in its own window is centred once; moved by the teacher, it stays there.
        QWidget *view = item->playerWindow();
        if (view && !view->property("hasPosition").toBool()) {
            QWidget *host = MainWindow::instance() ? MainWindow::instance()->hostWidget() : nullptr;
            centerWidgetOnParent(view, host ? host : this);
            view->setProperty("hasPosition", true);
        }
        return;
    }
    if (previewButton_)
        previewButton_->hide();
    if (item->docType() == 10)
        return;
    // The flip itself goes by the content mode; asked by the hidden slider frame, a document opened
    // while the board is hidden still brings the documents back.
    if (!sliderFrame()->isVisible())
        flipContentToSlide();
    setSlideControlBarShown(item->docType() == 1 || item->docType() == 5);
    const QSize area = documentAreaSize();
    if (!area.isEmpty())
        sliderFrame()->setFixedSize(area);
    updateScrollBarFrame(item->docType() == 5 ? item->adapter() : nullptr);
    if (coursewarePreview_) {
        if (item->docType() == 5 && item->adapter())
            coursewarePreview_->setSlideAdapter(item->adapter());
        else
            coursewarePreview_->hide();
    }
    if (tabBar_) {
        tabBar_->addTab(item->docName(), item->displayName(), false);
        tabBar_->setCurrentTab(item->docName());
    }
}

void TeacherClassBoard::createTabBar()
{
    if (tabBar_)
        return;
    tabBar_ = new TabBarWidget(this);
    tabBar_->hide();
    // Right after the document area in the content row.
    for (int i = 0; layout() && i < layout()->count(); ++i) {
        auto *row = qobject_cast<QHBoxLayout *>(layout()->itemAt(i)->layout());
        const int at = row ? row->indexOf(sliderFrame()) : -1;
        if (at >= 0) {
            row->insertWidget(at + 1, tabBar_);
            break;
        }
    }
    connect(tabBar_.data(), &TabBarWidget::signal_newWhiteBoard, NotificationCenter::instance(),
            &NotificationCenter::signal_addWhiteBoard);
    connect(tabBar_.data(), &TabBarWidget::signal_currentChanged, this, &TeacherClassBoard::slot_setCurrentTab);
    connect(tabBar_.data(), &TabBarWidget::signal_tabClose, this, &TeacherClassBoard::slot_tabClose);
}

TabBarWidget *TeacherClassBoard::tabBar() const
{
    return tabBar_;
}

void TeacherClassBoard::rebuildTabs()
{
    if (!tabBar_ || !docManager_)
        return;
    if (!tabBar_->isVisible())
        tabBar_->show();
    tabBar_->clear();
    for (DocContainer *container : docManager_->docList()) {
        const DocItem *item = container->item();
        if (item && item->docType() != 7 && item->docType() != 8)
            tabBar_->addTab(item->docName(), item->displayName(), false);
    }
}

void TeacherClassBoard::setSlideVisible(bool visible)
{
    if (classMode() != 3) {
        if (DefaultImSession *session = DefaultImSession::instance())
            session->sendSlideVisible(visible);
    }
    if (tabBar_)
        tabBar_->setVisible(visible);
}

void TeacherClassBoard::slot_setCurrentTab(QString filePath)
{
    if (!tabBar_ || !docManager_)
        return;
    const DocContainer *front = docManager_->currentContainer();
    if (front && front->item() && front->item()->docName() == filePath)
        return;
    for (DocContainer *container : docManager_->docList()) {
        const DocItem *item = container->item();
        if (!item || item->docName() != filePath)
            continue;
        // The manager brings an open document to the front; an H5 page keeps its name.
        docManager_->openDoc(filePath, item->docType() == 5 ? item->displayName() : QString(), QStringList());
        return;
    }
}

void TeacherClassBoard::slot_tabClose(QString filePath)
{
    qDebug() << "TeacherClassBoard" << "TeacherClassBoard::slot_tabClose";
    if (!tabBar_ || !docManager_)
        return;
    QString displayName;
    for (DocContainer *container : docManager_->docList()) {
        if (container->item() && container->item()->docName() == filePath) {
            displayName = container->item()->displayName();
            break;
        }
    }
    docManager_->closeDoc(filePath);
    SensorsReportManager::instance()->trackWithProperties(
        DocType::fromFileName(filePath) == 4 ? QStringLiteral("PC_Delwhiteboard_Click") : QStringLiteral("PC_Doc_Del_Click"),
        {{QStringLiteral("docid"), displayName}});
}

void TeacherClassBoard::closeIsolatedDocs()
{
    if (!docManager_)
        return;
    QStringList docIds;
    for (DocContainer *container : docManager_->docList()) {
        if (container->item() && container->item()->isMediaDoc())
            docIds << container->item()->docId();
    }
    // Hiding a player may close its document: each is looked up afresh.
    for (const QString &docId : qAsConst(docIds)) {
        DocContainer *container = docManager_ ? docManager_->findDoc(docId) : nullptr;
        DocItem *item = container ? container->item() : nullptr;
        if (!item)
            continue;
        // A player that hides tells the class itself; without one the students are told here.
        const bool playerTells = item->playerWindow() != nullptr;
        item->hide();
        if (!playerTells)
            if (DefaultOnlineDocSession *docs = DefaultOnlineDocSession::instance())
                docs->removeDoc(docId, QString());
    }
}

void TeacherClassBoard::webpptOpenedResult(bool)
{
    if (QSharedPointer<VirovovuRoom> room = virovovuRoom())
        room->enableDraw(true);
}

void TeacherClassBoard::newWhiteBoard()
{
    if (isMainStreamShown()) {
        popTipDialog(UISettings::instance()->getString(QStringLiteral("openstreamTip")), true, this);
        return;
    }
    const QString name = QStringLiteral("%1.blank").arg(++whiteboardCounter_);
    openDoc(name);
    QString displayName;
    if (docManager_) {
        for (DocContainer *container : docManager_->docList()) {
            if (container->item() && container->item()->docName() == name) {
                displayName = container->item()->displayName();
                break;
            }
        }
    }
    SensorsReportManager::instance()->trackWithProperties(QStringLiteral("PC_Addwhiteboard_Click"),
                                                          {{QStringLiteral("docid"), displayName}});
}

void TeacherClassBoard::newDefaultWhiteBoard()
{
    openDoc(QStringLiteral("0.blank"));
}

void TeacherClassBoard::recoverOpenDefaultDoc()
{
    // The document that was in front when the class was last left comes back, else the class's
    // own courseware; the other open documents come back through the document manager's list.
    QString address;
    QString name;
    QString pageId;
    QString backups;
    serializationCenter::instance()->recoverOpenDefaultDoc(address, name, pageId, backups);
    if (address.isEmpty() && name.isEmpty()) {
        const ClassEntry *entry = currentClass();
        if (entry && !entry->getLessonSlideUrl().isEmpty())
            openDoc(entry->getLessonSlideUrl(), QString(), entry->getBackupSlideUrls());
    } else {
        openDoc(address, name, backups.split(QStringLiteral(";;"), Qt::SkipEmptyParts));
    }
    // The documents are back: the teacher may operate (the whiteboard tool bar and the page bars
    // follow), and the join counts the recovery as done a little later.
    serializationCenter::instance()->setUserOperateEnabled(true);
    QTimer::singleShot(1200, this, [] { JoinStateHandler::instance()->recoverDocFinished(true); });
}

void TeacherClassBoard::slot_changeNoteBoardMode(bool open)
{
    if (open)
        showCourseAreaAndNoteArea();
    else
        showCourseArea();
}

NoteBoardPanel *TeacherClassBoard::ensureTeacherNoteBoardPanel()
{
    if (NoteBoardPanel *panel = noteBoardPanel())
        return panel;
    NoteBoardPanel *notes = createNoteBoardPanel(new TeacherNoteBoardPanel(this));
    connect(notes, &NoteBoardPanel::signal_syncNoteBordPos, this, &TeacherClassBoard::slot_syncNoteBoardPanel,
            Qt::UniqueConnection);
    attachNoteBoardSession();
    return notes;
}

void TeacherClassBoard::showCourseAreaAndNoteArea()
{
    NoteBoardPanel *panel = ensureTeacherNoteBoardPanel();
    if (noteAreaShown_)
        return;
    // Sized before the document: its drawing area takes the panel's width; the students show
    // page 1 of the teacher's note document.
    sizeNoteBoardPanel();
    const User *user = currentUser();
    if (currentClass() && user)
        panel->setCurrentDoc(TeacherNoteBoardPanel::noteDocId(currentClass()->getClassUniqueId(), user->getId()), 1);
    ClassBoard::showCourseAreaAndNoteArea();
    noteAreaShown_ = true;
    slot_syncNote(QString());
    relayContentBesideNotes();
}

void TeacherClassBoard::showCourseArea()
{
    if (!noteBoardPanel())
        return;
    noteAreaShown_ = false;
    ClassBoard::showCourseArea();
    slot_syncNote(QString());
    relayContentBesideNotes();
}

void TeacherClassBoard::relayContentBesideNotes()
{
    resizeWhiteboard();
    if (auto *core = qobject_cast<CoreVideoFrame *>(coreVideoFrame()); core && core->isVisible())
        core->updateWindowGeometry();
    // After the layout has moved the course area.
    QTimer::singleShot(10, this, [this] {
        if (!docManager_)
            return;
        for (DocContainer *container : docManager_->docList()) {
            DocItem *item = container->item();
            if (!item || (item->docType() != 7 && item->docType() != 8))
                continue;
            if (auto *view = qobject_cast<AVPlayerBaseView *>(item->playerWindow())) {
                centerWidgetOnParent(view, sliderFrame());
                view->notifyGeometryChanged();
            }
        }
    });
    QTimer::singleShot(10, this, [this] {
        if (!autoLayoutView_)
            return;
        QFrame *slider = sliderFrame();
        const QPoint local((slider->width() - autoLayoutView_->width()) / 2,
                           slider->height() - autoLayoutView_->height() - 40);
        autoLayoutView_->move(slider->mapToGlobal(local));
        ActorsPreviewFrame *seats = actorsPreviewFrame();
        if (!seats || !seats->hasFloatPreview())
            return;
        FloatPreviewAutoAdjustMgr *floats = FloatPreviewAutoAdjustMgr::instance();
        floats->refreshLayouts();
        if (floats->isAutoAdjustOn())
            floats->setIsAutoAdjustOn(true);
        else
            floats->adjustFloatSetPosForFreeMode(FloatPreviewFrame::PosTypeCenterFix);
        floats->emitAllGeometries();
        sendFloatPreviewLayoutModeMessage(floatLayoutMode_, QString());
    });
}

namespace {

// The class shows documents to everybody: not a large class.
bool syncsDocuments(const ClassController *controller)
{
    return controller && controller->canSyncDocs() && classMode() != 3;
}

const UserState *stateOf(const QString &userId)
{
    return userId.isEmpty() ? nullptr : UserManager::instance()->findUserState(userId);
}

} // namespace

void TeacherClassBoard::slidePageFlipped(QString docID, int pageindex, int stepIndex)
{
    if (auto *panel = qobject_cast<WhiteBoardPanel *>(getWhiteBoardPanel()))
        panel->showPage(docID, pageindex);
    // Only the report of the student's own turn is his echo; any other report is the teacher's.
    const bool echo = pageChangeFromStudent_ && docID == studentTurn_.docId && pageindex == studentTurn_.page &&
                      stepIndex == studentTurn_.step;
    if (!echo && syncsDocuments(classController()) && pageindex >= 0 && stepIndex >= 0) {
        if (DefaultOnlineDocSession *docs = DefaultOnlineDocSession::instance())
            docs->gotoDocPage(docID, pageindex, stepIndex, QString());
    }
    pageChangeFromStudent_ = false;
}

void TeacherClassBoard::slidePageScrolled(QString docID, int pageindex, double rate)
{
    if (!syncsDocuments(classController()) || pageindex < 0)
        return;
    if (DefaultOnlineDocSession *docs = DefaultOnlineDocSession::instance())
        docs->scrollPage(docID, pageindex, rate, QString());
}

void TeacherClassBoard::onSlideMouseMove(int type, QPoint point, QSize rect)
{
    // The teacher's clicks need no authorisation; a replayed student click is not sent back.
    if (!replayingMouseEvent_ && syncsDocuments(classController()))
        onlinedoc::sendMouseEvent(type, point, rect);
}

void TeacherClassBoard::onRecivedOnlineDocCmd(const QString &msg, const QString &version, const QString &senderId)
{
    if (version != QLatin1String("1.0")) {
        qDebug() << "online document command protocal version not match";
        return;
    }
    const QJsonObject command = QJsonDocument::fromJson(msg.toUtf8()).object();
    qDebug().noquote() << "on recived online document command, msg=" + loggedMessage(msg);
    const QString cmd = command.value(QStringLiteral("cmd")).toString();
    const QString docId = command.value(QStringLiteral("docID")).toString();
    const auto number = [&command](const char *key) { return command.value(QLatin1String(key)).toVariant().toInt(); };
    const UserState *sender = stateOf(senderId);
    // Page turns and clicks come only from the student the courseware is authorised to; the
    // other requests only from students in the class.
    const bool authorised = sender && sender->isCoursewareAuthorized();
    const bool present = sender && sender->isOnline();
    if (cmd == QLatin1String("mouseEvent")) {
        SlideAdapter *adapter = docManager_ ? docManager_->currentAdapter() : nullptr;
        if (!authorised) {
            qWarning().noquote() << "TeacherClassBoard::onRecivedOnlineDocCmd: click of an unauthorised sender dropped: " +
                                        loggedMessage(senderId);
        } else if (command.contains(QStringLiteral("docID")) && (!adapter || adapter->docId() != docId)) {
            // A click that names its document lands only on that one, never on another page in front.
            qWarning().noquote() << "TeacherClassBoard::onRecivedOnlineDocCmd: click for another document dropped: " +
                                        loggedMessage(docId);
        } else if (adapter) {
            replayingMouseEvent_ = true;
            adapter->simulatedMouseEvent(command.value(QStringLiteral("uid")).toString(),
                                         command.value(QStringLiteral("name")).toString(), number("type"), number("x"),
                                         number("y"), number("w"), number("h"), false);
            replayingMouseEvent_ = false;
        }
    } else if (cmd == QLatin1String("gotoDocPage")) {
        if (!authorised)
            qWarning().noquote() << "TeacherClassBoard::onRecivedOnlineDocCmd: page turn of an unauthorised sender dropped: " +
                                        loggedMessage(senderId);
        else
            onGotoDocPage(docId, number("pageIndex"), number("stepIndex"));
    } else if (cmd == QLatin1String("authorizeDocOperationAck")) {
        if (present)
            emit signal_authorizeDocOperationResult(command.value(QStringLiteral("uid")).toString(), 0,
                                                    number("result") != 0);
    } else if (cmd == QLatin1String("feedbackAVDocProgress")) {
        handleAVDocProgressFeedbackCommand(msg, senderId);
    } else if (cmd == QLatin1String("docSendMessage")) {
        handleDocSendMessageCommand(msg, senderId);
    } else if (cmd == QLatin1String("requestDocSync")) {
        handleRequestDocSyncCommand(msg, senderId);
    }
    if (PluginContext *plugin = context() ? context()->getPluginContext() : nullptr)
        plugin->onOnlineDocCmd(msg, version);
}

void TeacherClassBoard::handleRequestDocSyncCommand(const QString &msg, const QString &senderId)
{
    qDebug().noquote() << "TeacherClassBoard::handleRequestDocSyncCommand: " + loggedMessage(msg);
    const QJsonObject command = QJsonDocument::fromJson(msg.toUtf8()).object();
    DocContainer *container =
        docManager_ ? docManager_->findDoc(command.value(QStringLiteral("docID")).toString()) : nullptr;
    if (!container || !container->item()) {
        qDebug() << " -- doc has removed";
        return;
    }
    const QString from = command.value(QStringLiteral("from")).toString();
    if (from.isEmpty())
        return;
    // The state goes to whom the request names: only to its own sender, a student in the class.
    const UserState *sender = stateOf(senderId);
    if (!sender || !sender->isOnline() || from != senderId) {
        qWarning().noquote() << "TeacherClassBoard::handleRequestDocSyncCommand: not from a present student: " +
                                    loggedMessage(senderId);
        return;
    }
    const QString aspects = command.value(QStringLiteral("aspects")).toString();
    qDebug().noquote() << " -- synchronize " + loggedMessage(aspects) + " to: " + loggedMessage(from);
    container->item()->synchronize(aspects, from);
}

bool TeacherClassBoard::onGotoDocPage(QString docID, int pageIndex, int stepIndex)
{
    qDebug().noquote() << "TeacherClassBoard::onGotoDocPage" << loggedMessage(docID) << pageIndex << stepIndex;
    auto *panel = qobject_cast<WhiteBoardPanel *>(getWhiteBoardPanel());
    if (!panel)
        return true;
    SlideAdapter *adapter = docManager_ ? docManager_->currentAdapter() : nullptr;
    // A turn of another document than the one in front would turn the wrong one.
    if (!adapter || adapter->docId() != docID) {
        qWarning().noquote() << "TeacherClassBoard::onGotoDocPage: not the front document, dropped: " +
                                    loggedMessage(docID);
        return false;
    }
    // A turn may report nothing (already there, or a kind without reports): the mark holds back
    // only a report of this very page, so the teacher's own next turn still goes out.
    pageChangeFromStudent_ = true;
    studentTurn_ = {docID, pageIndex, stepIndex};
    if (!adapter->toPage(pageIndex, stepIndex))
        pageChangeFromStudent_ = false;
    panel->showPage(docID, pageIndex);
    // The page bar shows the turn without telling the class.
    DocContainer *front = docManager_->currentContainer();
    if (auto *bar = qobject_cast<SlideControlBar *>(front ? front->pageControlBar() : nullptr))
        bar->updateSlidePageIndex(pageIndex, stepIndex, false);
    return true;
}

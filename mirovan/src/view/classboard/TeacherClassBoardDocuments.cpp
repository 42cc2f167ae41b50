// The teacher board's documents, whiteboard pages and note board: every opening goes through the
// document manager, which the board binds to its document area once it has entered the class.
#include "view/classboard/TeacherClassBoard.h"

#include "ClientContext.h"
#include "adapter/imsession/DefaultImSession.h"
#include "docmanager/DocContainer.h"
#include "docmanager/DocItem.h"
#include "utils/utility/Utility.h"
#include "docmanager/MutiDocManager.h"
#include "docmanager/SlideAdapter.h"
#include "model/User.h"
#include "modules/note_board/TeacherNoteBoardPanel.h"
#include "report/SensorsReportManager.h"
#include "utils/uisettings/UISettings.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/MainWindow.h"
#include "view/classboard/BoardContext.h"
#include "view/virovovuviews/WhiteBoardPanel.h"

#include <QDebug>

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
    ClassBoard::connectRecordSignals();
    closeToStartHint();
    flipContentToSlide();
    unmaskContentFrame();
    if (!docManager_) {
        MutiDocManager::Hosts hosts;
        hosts.board = this;
        hosts.whiteBoardPanel = qobject_cast<WhiteBoardPanel *>(getWhiteBoardPanel());
        hosts.docArea = sliderFrame();
        QWidget *host = MainWindow::instance() ? MainWindow::instance()->hostWidget() : nullptr;
        hosts.controlBarHost = host ? host : this;
        hosts.topControlBarHost = host ? host : this;
        hosts.scrollBarHost = host ? host : this;
        docManager_ = MutiDocManager::instance();
        docManager_->init(hosts);
    }
    if (DefaultImSession *session = DefaultImSession::instance())
        session->sendWorkingspace(sliderFrame()->width(), sliderFrame()->height());
    newDefaultWhiteBoard();
    recoverOpenDefaultDoc();
    if (isStandardGroupClass())
        createNoteBoardPanel(new TeacherNoteBoardPanel(this));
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
    const bool ret = docManager_->openDoc(fileName, docName, backupList);
    qDebug().noquote() << "TeacherClassboard::openDoc:" + fileName + ",ret:" + (ret ? "1" : "0");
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
    qDebug().noquote() << "TeacherClassboard::openNewDoc:" + fileName + " data:" + data + ",ret:" + (ret ? "1" : "0");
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
    if (item->docType() == 10 || item->isMediaDoc())
        return;
    if (!sliderFrame()->isVisible())
        flipContentToSlide();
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
                displayName = container->item()->title();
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
    // The class's own courseware comes back with the class; other open documents come back
    // through the document manager's saved list.
    const ClassEntry *entry = currentClass();
    if (entry && !entry->getLessonSlideUrl().isEmpty())
        openDoc(entry->getLessonSlideUrl(), QString(), entry->getBackupSlideUrls());
}

void TeacherClassBoard::slot_changeNoteBoardMode(bool open)
{
    NoteBoardPanel *panel = noteBoardPanel();
    if (!panel)
        return;
    if (open) {
        const User *user = currentUser();
        if (currentClass() && user)
            panel->setCurrentDoc(TeacherNoteBoardPanel::noteDocId(currentClass()->getClassUniqueId(), user->getId()), 0);
        panel->show();
    } else {
        panel->hide();
    }
    ajustClassBoradContentSizeAndPos();
}

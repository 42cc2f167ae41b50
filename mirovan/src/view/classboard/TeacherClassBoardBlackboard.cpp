// The teacher's blackboard writing: each page of a document as shown, with the drawing over it,
// cached before it is left, and on request the cached pages of the document as one PDF in a
// folder the teacher chooses once per document.
#include "view/classboard/TeacherClassBoard.h"

#include "modules/mupdf/PDFImageWriter.h"

#include "ClientContext.h"
#include "adapter/docadapter/SlideAdapter.h"
#include "adapter/imsession/NotificationCenter.h"
#include "docmanager/DocContainer.h"
#include "docmanager/DocItem.h"
#include "docmanager/MutiDocManager.h"
#include "kmrecordserver/VantorProxy.h"
#include "model/ClassEntry.h"
#include "model/serialization/serializationCenter.h"
#include "modules/cef-web-adapter/CefWebPPTAdapterAsync.h"
#include "utils/standardpath/StandardPath.h"
#include "utils/uisettings/UISettings.h"
#include "utils/utility/Utility.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/MainWindow.h"
#include "view/classboard/BoardContext.h"
#include "view/common/ToastTipManager.h"
#include "view/dialog/ConfirmDialog.h"
#include "virovovu/VirovovuContext.h"
#include "virovovu/VirovovuRoom.h"

#include <QDataStream>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPainter>
#include <QTimer>

#include <algorithm>

using boardcontext::context;

namespace {

// How often a running class's current whiteboard page is looked at for changes to save.
constexpr int kWhiteboardAutosaveMs = 2000;

// A folder under the client's data location, made with its parents; empty when it cannot be made.
QString appDataSubDir(const QString &relative)
{
    const QString path = StandardPath::getDataSubPath(relative);
    return path.isEmpty() ? path : QDir::cleanPath(path);
}

const DocItem *frontItem(MutiDocManager *docs)
{
    const DocContainer *container = docs ? docs->currentContainer() : nullptr;
    return container ? container->item() : nullptr;
}

} // namespace

QString TeacherClassBoard::blackboardDocName(const DocItem *item)
{
    if (!item)
        return QString();
    const QString file = QFileInfo(item->docName()).fileName();
    const QString title = item->title();
    if (!title.isEmpty() && title != file)
        return title;
    const int dot = file.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? file.left(dot) : file;
}

QString TeacherClassBoard::blackboardDocFolder(const QString &docId, bool images) const
{
    const ClassEntry *entry = currentClass();
    if (!entry)
        return QString();
    const QString relative = QStringLiteral("blackboard_writing/%1/%2")
                                 .arg(fileNamePart(entry->getClassUniqueId()), fileNamePart(docId));
    return appDataSubDir(images ? relative + QStringLiteral("/images") : relative);
}

QString TeacherClassBoard::blackboardPdfFileName(const QString &folder, const DocItem *item, bool withTime) const
{
    const ClassEntry *entry = currentClass();
    const QString last = withTime ? QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss"))
                                  : fileNamePart(item ? item->docId() : QString());
    const QString name = fileNamePart(entry ? entry->getTitle() : QString()) + QLatin1Char('-') +
                         fileNamePart(blackboardDocName(item)) + QLatin1Char('-') + last;
    return folder + QLatin1Char('/') + name + QStringLiteral(".pdf");
}

QList<int> TeacherClassBoard::readBlackboardIndex(const QString &path, bool *opened)
{
    QList<int> pages;
    QFile file(path);
    const bool open = file.open(QIODevice::ReadOnly);
    if (opened)
        *opened = open;
    if (!open) {
        qDebug() << "TeacherClassBoard::readBlackboardWritingIndexToFile-- open failed";
        return pages;
    }
    QDataStream in(&file);
    quint32 count = 0;
    in >> count;
    // A file cut short keeps the pages it still holds, which the next page written then joins;
    // its count alone never sizes the list.
    while (in.status() == QDataStream::Ok && quint32(pages.size()) < count) {
        qint32 page = 0;
        in >> page;
        if (in.status() == QDataStream::Ok)
            pages.append(page);
    }
    if (in.status() != QDataStream::Ok)
        qWarning().noquote() << QStringLiteral("TeacherClassBoard::readBlackboardWritingIndexToFile-- cut short, %1 of %2 pages: ")
                                    .arg(pages.size())
                                    .arg(count) +
                                    path;
    return pages;
}

bool TeacherClassBoard::writeBlackboardIndex(const QString &path, const QList<int> &pages)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qDebug() << "TeacherClassBoard::saveBlackboardWringIndexToFile-- open failed";
        return false;
    }
    QDataStream out(&file);
    out << pages;
    return true;
}

bool TeacherClassBoard::isCurrentPageHaveStroke() const
{
    qDebug() << "TeacherClassBoard::isCurrentPageHaveStroke";
    SlideAdapter *adapter = docManager() ? docManager()->currentAdapter() : nullptr;
    VirovovuContext *drawing = adapter && virovovuRoom() ? virovovuRoom()->contextByDocId(adapter->docId()) : nullptr;
    return drawing && drawing->haveStoke();
}

void TeacherClassBoard::slot_docManagerOpenNewDoc()
{
    saveBlackBoardToCache(false);
}

void TeacherClassBoard::slot_beforeChangeDocPage()
{
    saveBlackBoardToCache(false);
}

void TeacherClassBoard::slot_saveAllBlackBoard()
{
    qDebug() << "TeacherClassBoard::slot_saveAllBlackBoard";
    saveAllBlackBoardHelper();
}

void TeacherClassBoard::saveBlackBoardToCache(bool saveAll)
{
    qDebug() << "TeacherClassBoard::saveBlackBoardToCache.";
    // A save-all goes on from what is cached when this page cannot be taken, so that it always
    // ends with its result or the retry offer and its lasting toast is closed.
    const auto finish = [this, saveAll] {
        if (saveAll)
            writeBlackboardPdf();
    };
    const DocItem *item = frontItem(docManager());
    if (!item) {
        qDebug() << "TeacherClassBoard::saveBlackBoardToCache doc is null.";
        return finish();
    }
    if (item->docType() == 4) {
        qDebug() << "TeacherClassBoard::saveBlackBoardToCache doc type is whitle board.";
        return finish();
    }
    SlideAdapter *adapter = docManager()->currentAdapter();
    if (!adapter) {
        qDebug() << "TeacherClassBoard::saveBlackBoardToCache slideAdapter is null.";
        return finish();
    }
    if (!getWhiteBoardPanel() || getWhiteBoardPanel()->isHidden()) {
        qDebug() << "TeacherClassBoard::saveBlackBoardToCache coursewareNotVisible.";
        return finish();
    }
    const QString folder = blackboardDocFolder(item->docId(), true);
    if (folder.isEmpty()) {
        const ClassEntry *entry = currentClass();
        qDebug().noquote() << "TeacherClassBoard::saveBlackBoardToCache create dir failed,  dir is " +
                                  QStringLiteral("blackboard_writing/%1/%2/images")
                                      .arg(fileNamePart(entry ? entry->getClassUniqueId() : QString()),
                                           fileNamePart(item->docId()));
        return finish();
    }
    blackboardFilesCacheDir_ = folder;
    qDebug().noquote() << "TeacherClassBoard::saveBlackBoardToCache m_blackboardFilesCacheDir = " + folder;
    const int page = adapter->getCurrentPageIndex();
    const QString fileName = folder + QStringLiteral("/%1.png").arg(page);
    qDebug().noquote() << "TeacherClassBoard::saveBlackBoardToCache filename = " + fileName;
    // The cached picture stands.
    if (QFileInfo::exists(fileName) && !isCurrentPageHaveStroke())
        return finish();
    auto strokes = QSharedPointer<QPixmap>::create();
    if (VirovovuContext *drawing = virovovuRoom() ? virovovuRoom()->contextByDocId(adapter->docId()) : nullptr) {
        if (!drawing->capture(strokes.data()))
            return finish();
    }
    if (adapter->getDocType() == 5) {
        auto *page5 = qobject_cast<CefWebPPTAdapterAsync *>(adapter);
        if (!page5)
            return finish();
        QPointer<TeacherClassBoard> self(this);
        page5->printPageToPdf(
            [self, fileName, page, strokes, saveAll](const QImage &image, bool ok, QPointer<QObject>) {
                if (!self)
                    return;
                if (ok) {
                    QPixmap picture = QPixmap::fromImage(image);
                    self->composeBlackboardPage(fileName, page, picture, strokes);
                }
                if (saveAll)
                    self->writeBlackboardPdf();
            },
            this);
        return;
    }
    QPixmap picture = sliderFrame()->grab(sliderFrame()->rect());
    composeBlackboardPage(fileName, page, picture, strokes);
    finish();
}

void TeacherClassBoard::composeBlackboardPage(const QString &fileName, int page, QPixmap &picture,
                                              const QSharedPointer<QPixmap> &strokes)
{
    if (!strokes) {
        qDebug() << "TeacherClassBoard::saveBlackBoardToCacheHelper VirovovuBitmap == nullptr";
        return;
    }
    if (!strokes->isNull()) {
        QPainter painter(&picture);
        painter.drawPixmap(QRect(QPoint(0, 0), strokes->size()), *strokes);
    }
    picture.save(fileName);
    const QString index = QFileInfo(fileName).absolutePath() + QStringLiteral("/data.txt");
    QList<int> pages = readBlackboardIndex(index);
    if (!pages.contains(page))
        pages.append(page);
    writeBlackboardIndex(index, pages);
}

QString TeacherClassBoard::chooseSaveFolder(const QString &docId, bool *ok)
{
    *ok = true;
    MainWindow *window = MainWindow::instance();
    // Another modal dialog is open: the folder cannot be asked, so nothing is saved.
    if (!window || !window->hasNoModalDialog()) {
        *ok = false;
        return QString();
    }
    if (saveFolders_.contains(docId))
        return saveFolders_.value(docId) + QLatin1Char('/');
    // The desktop folder of the user's profile.
    chosenFolder_ = StandardPath::getDesktopPath();
    UISettings *ui = UISettings::instance();
    QFileDialog dialog(nullptr, ui->getString(QStringLiteral("saveCourseware")), chosenFolder_);
    if (context() && context()->getLanguage() == QLatin1String("ch")) {
        dialog.setLabelText(QFileDialog::LookIn, ui->getString(QStringLiteral("lookIn")));
        dialog.setLabelText(QFileDialog::FileName, ui->getString(QStringLiteral("fileName")));
        dialog.setLabelText(QFileDialog::FileType, ui->getString(QStringLiteral("fileType")));
        dialog.setLabelText(QFileDialog::Accept, ui->getString(QStringLiteral("save")));
        dialog.setLabelText(QFileDialog::Reject, ui->getString(QStringLiteral("cancel")));
    }
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    window->setModalDialog(&dialog);
    const QPointer<TeacherClassBoard> self = this;
    const bool accepted = dialog.exec() == QDialog::Accepted;
    window->setModalDialog(nullptr);
    // The board went with its page while the folder was asked: nothing is saved.
    if (!self) {
        *ok = false;
        return QString();
    }
    if (!accepted) {
        chosenFolder_.clear();
        *ok = false;
        return QString();
    }
    // A typed name that is no folder means the folder shown.
    const QStringList selected = dialog.selectedFiles();
    chosenFolder_ = !selected.isEmpty() && QFileInfo(selected.first()).isDir() ? selected.first()
                                                                                : dialog.directory().absolutePath();
    if (context())
        context()->setRuntimeValue(QStringLiteral("CourseALLPicPath"), dialog.directory().absolutePath());
    return chosenFolder_ + QLatin1Char('/');
}

void TeacherClassBoard::saveAllBlackBoardHelper()
{
    if (savingToastId_ > 0)
        closeToast(savingToastId_);
    savingToastId_ = -1;
    const DocItem *item = frontItem(docManager());
    if (!item) {
        qDebug() << "TeacherClassBoard::slot_saveAllBlackBoard doc is null.";
        return;
    }
    if (item->docType() == 4) {
        slot_saveBlackBoard();
        return;
    }
    bool ok = true;
    const QString folder = chooseSaveFolder(item->docId(), &ok);
    if (!ok)
        return;
    savingDocId_ = item->docId();
    alreadySaved_ = saveFolders_.contains(savingDocId_);
    if (!alreadySaved_)
        saveFolders_.insert(savingDocId_, QDir::cleanPath(folder));
    savingToastId_ = showToast(StayToast, QStringLiteral("saveingBlackBoardWringAlll"), 0);
    // The page on screen joins the cache first; the PDF is written from the cache then.
    saveBlackBoardToCache(true);
}

void TeacherClassBoard::writeBlackboardPdf()
{
    if (!saveFolders_.contains(savingDocId_))
        return;
    const auto fail = [this](const char *line) {
        if (savingToastId_ > 0)
            closeToast(savingToastId_);
        savingToastId_ = -1;
        showSaveBlackBoardWritingRetryDlg();
        qDebug() << line;
    };
    // The document saved, also when another came to the front while its page was printed.
    const DocContainer *container = docManager() ? docManager()->findDoc(savingDocId_) : nullptr;
    const DocItem *item = container ? container->item() : nullptr;
    if (!item)
        return fail("TeacherClassBoard::slot_saveAllBlackBoard doc is null.");
    const QString folder = blackboardDocFolder(savingDocId_, false);
    if (folder.isEmpty())
        return fail("TeacherClassBoard::slot_saveAllBlackBoard getAppDataSubDir return false.");
    blackboardFilesCacheDir_ = folder;
    const QString indexPath = folder + QStringLiteral("/images/data.txt");
    // An index that is there but cannot be read would give an empty PDF reported as saved.
    bool indexRead = false;
    QList<int> pages = readBlackboardIndex(indexPath, &indexRead);
    if (!indexRead)
        return fail("TeacherClassBoard::slot_saveAllBlackBoard readBlackboardWritingIndexToFile return false.");
    std::sort(pages.begin(), pages.end());
    const QString cachePdf = blackboardPdfFileName(folder, item, false);
    {
        // One A4 page a cached picture; a picture that cannot be read is left out.
        PDFImageWriter pdf;
        if (!pdf.open(cachePdf))
            return fail("TeacherClassBoard::slot_saveAllBlackBoard PDFImageWriter open return false.");
        for (const int page : pages)
            pdf.addImageFile(folder + QStringLiteral("/images/%1.png").arg(page));
        pdf.close();
    }
    if (!copyFileOverwrite(cachePdf, blackboardPdfFileName(saveFolders_.value(savingDocId_), item, true), true))
        return fail("TeacherClassBoard::slot_saveAllBlackBoard copyDirectoryFiles return false.");
    const QString appId = context() && !context()->getAppId().isEmpty() ? context()->getAppId() : QStringLiteral("0");
    const QString staging = appDataSubDir(
        QStringLiteral("blackboard_writing/uploadtemp/%1_t_%2_t_%3")
            .arg(fileNamePart(appId), fileNamePart(currentClass() ? currentClass()->getClassUniqueId() : QString()),
                 fileNamePart(savingDocId_)));
    if (staging.isEmpty())
        return fail("TeacherClassBoard::slot_saveAllBlackBoard getAppDataSubDir2 return false.");
    if (!copyFileOverwrite(cachePdf, blackboardPdfFileName(staging, item, false), true))
        return fail("TeacherClassBoard::slot_saveAllBlackBoard copyDirectoryFiles2 return false.");
    sendBlackboardWritingToStorage(staging, savingDocId_);
    slot_BlackboardwritingCommandDone(QByteArray(), true);
}

QByteArray TeacherClassBoard::blackboardUploadPayload(const QString &stagingFolder, const QString &recordId)
{
    return (QDir::toNativeSeparators(stagingFolder) + QLatin1Char(',') + recordId).toUtf8();
}

void TeacherClassBoard::sendBlackboardWritingToStorage(const QString &stagingFolder, const QString &recordId)
{
    // The staging copy exists only for the gateway's blackboard-writing upload and no other place
    // hands it over, so the save-all does. The gateway zips the folder into storage and answers
    // with the stored address; the teacher's own copy is saved already, so the answer is only logged.
    VantorProxy *gateway = VantorProxy::instance();
    connect(gateway, &VantorProxy::signal_BlackboardwritingCommandDone, this,
            [](const QByteArray &reply, bool stored) {
                qDebug().noquote() << QStringLiteral("TeacherClassBoard::blackboard writing %1:")
                                              .arg(stored ? QStringLiteral("stored") : QStringLiteral("not stored")) +
                                          QString::fromUtf8(reply);
            },
            Qt::UniqueConnection);
    qDebug().noquote() << "TeacherClassBoard::sendBlackboardWritingToStorage:" + stagingFolder;
    gateway->asyncSendCommand(VantorProxy::kUploadBlackboardWritingCommand, blackboardUploadPayload(stagingFolder, recordId));
}

void TeacherClassBoard::showSaveBlackBoardWritingRetryDlg()
{
    qDebug() << "TeacherClassBoard::showSaveBlackBoardWritingRetryDlg";
    // Gone with the board when its page is deleted while the question is open: no answer then.
    QPointer<ConfirmDialog> dialog = ConfirmDialog::create(this, ConfirmDialog::InquiryKind, true);
    UISettings *ui = UISettings::instance();
    dialog->setText(ui->getString(QStringLiteral("saveBlackBoardWringAlllRetryDlgText")));
    dialog->setOkButtonText(ui->getString(QStringLiteral("saveBlackBoardWringAlllRetryDlgBtnRetry")));
    dialog->setCancelButtonText(ui->getString(QStringLiteral("saveBlackBoardWringAlllRetryDlgBtnCancel")));
    const bool retry = dialog->execWaiting() && dialog->isOk();
    delete dialog;
    if (!retry)
        return;
    qDebug() << "TeacherClassBoard::showSaveBlackBoardWritingRetryDlg select retry.";
    // After this dialog has gone: a retry that fails again asks again, it does not nest.
    QTimer::singleShot(0, this, [] { emit NotificationCenter::instance()->signal_saveAllBlackBoard(); });
}

void TeacherClassBoard::slot_BlackboardwritingCommandDone(QByteArray, bool ok)
{
    if (savingToastId_ > 0)
        closeToast(savingToastId_);
    savingToastId_ = -1;
    if (!ok) {
        showToast(AutoCloseToast, QStringLiteral("saveBlackBoardWringAlllRetry"), 3000);
        return;
    }
    const QString text =
        alreadySaved_ ? QStringLiteral("saveingBlackSaveAlllUpdate") : QStringLiteral("saveBlackBoardWringAlllOK");
    // A result still on screen stays as it is rather than being replaced by the same text.
    if (!ToastTipManager::instance()->isToastShown(text))
        showToast(AutoCloseToast, text, 3000);
}

void TeacherClassBoard::slot_saveBlackBoard()
{
    if (!docManager())
        return;
    if (!frontItem(docManager())) {
        showToast(AutoCloseToast, QStringLiteral("coursewareNotVisible"), 3000);
        return;
    }
    saveBlackboard(true);
}

void TeacherClassBoard::createBlackboardWritingCacheDir(QString, QString docName)
{
    const ClassEntry *entry = currentClass();
    // The class's id and the name are single path parts: a name cannot climb out of the cache.
    // Joined with "/": on this system a backslash would stay part of one folder's name.
    const QString relative = QStringLiteral("blackboard_writing/%1/%2")
                                 .arg(fileNamePart(entry ? entry->getClassUniqueId() : QString()),
                                      fileNamePart(docName));
    blackboardFilesCacheDir_ = entry ? appDataSubDir(relative) : QString();
    if (blackboardFilesCacheDir_.isEmpty())
        qDebug().noquote() << "TeacherClassBoard::createBlackboardWritingCacheDir Create dir failed dir = " + relative;
    else
        qDebug().noquote() << "TeacherClassBoard::createBlackboardWritingCacheDir Create dir = " +
                                  blackboardFilesCacheDir_;
}

void TeacherClassBoard::startWhiteboardAutosave()
{
    if (!whiteboardAutosave_) {
        whiteboardAutosave_ = new QTimer(this);
        whiteboardAutosave_->setInterval(kWhiteboardAutosaveMs);
        connect(whiteboardAutosave_, &QTimer::timeout, this, &TeacherClassBoard::autosaveWhiteboard);
    }
    // The first look at a page only takes its bytes: its saved strokes may not be back on it yet.
    autosavedPlace_.clear();
    autosavedPage_.clear();
    whiteboardAutosave_->start();
}

void TeacherClassBoard::autosaveWhiteboard()
{
    const ClassEntry *entry = currentClass();
    if (!entry || (entry->getStatus() != 1 && entry->getStatus() != 2))
        return;
    serializationCenter *store = serializationCenter::instance();
    const QString docId = store->currentDocKey();
    const QString pageId = store->currentPageId();
    bool isNumber = false;
    const int page = pageId.toInt(&isNumber);
    VirovovuContext *drawing = virovovuRoom() && !docId.isEmpty() ? virovovuRoom()->contextByDocId(docId) : nullptr;
    if (!isNumber || !drawing || !drawing->area())
        return;
    QByteArray bytes;
    {
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        drawing->area()->serializePage(&stream, page);
    }
    const QString place = docId + QLatin1Char('/') + pageId;
    const bool changed = place == autosavedPlace_ && bytes != autosavedPage_;
    autosavedPlace_ = place;
    autosavedPage_ = bytes;
    if (!changed)
        return;
    qDebug().noquote() << QStringLiteral("TeacherClassBoard::autosaveWhiteboard: docId=%1, page %2, %3 bytes")
                              .arg(docId, pageId, QString::number(bytes.size()));
    store->saveVirovovuData(bytes, pageId, store->currentDocUrl());
}

void TeacherClassBoard::saveVirovovuSerializedData(QString docId, QString docUrl, QString pageId)
{
    if (docId.isEmpty() || pageId.isEmpty())
        return;
    bool isNumber = false;
    const int page = pageId.toInt(&isNumber);
    // Read as a number, such an id would store page 0's strokes under it.
    if (!isNumber) {
        qWarning().noquote() << "TeacherClassBoard::saveVirovovuSerializedData: not a page number: " + pageId;
        return;
    }
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    VirovovuContext *drawing = virovovuRoom() ? virovovuRoom()->contextByDocId(docId) : nullptr;
    if (drawing && drawing->area())
        drawing->area()->serializePage(&stream, page);
    serializationCenter::instance()->saveVirovovuData(bytes, pageId, docUrl);
}

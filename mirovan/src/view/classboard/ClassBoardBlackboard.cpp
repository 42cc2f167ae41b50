// The class board's blackboard saving: the page with its strokes as one picture, or with the note
// board as a zip of two pictures; and the note board opened beside the course and closed.
#include "view/classboard/ClassBoard.h"

#include "view/classboard/BoardContext.h"

#include "ClientContext.h"
#include "adapter/docadapter/SlideAdapter.h"
#include "modules/cef-web-adapter/CefWebPPTAdapterAsync.h"
#include "modules/note_board/NoteBoardPanel.h"
#include "utils/standardpath/StandardPath.h"
#include "utils/uisettings/UISettings.h"
#include "view/MainWindow.h"
#include "view/virovovuviews/WhiteBoardPanel.h"
#include "virovovu/VirovovuContext.h"
#include "virovovu/VirovovuRoom.h"

#include <JlCompress.h>

#include <QDateTime>
#include <QDebug>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

using boardcontext::autoToast;
using boardcontext::classMode;
using boardcontext::config;
using boardcontext::context;
using boardcontext::currentUser;

namespace {

// The document kind of an H5 courseware page.
constexpr int kH5DocumentType = 5;

// The id under which the whiteboard room keeps the document's strokes.
QString documentIdOf(QObject *adapter)
{
    if (auto *web = qobject_cast<CefWebPPTAdapter *>(adapter))
        return web->getDocId();
    if (auto *document = qobject_cast<SlideAdapter *>(adapter))
        return document->docId();
    return QString();
}

} // namespace

bool ClassBoard::isReadOnlyTarget(const QString &path)
{
    const QFileInfo target(path);
    if (!target.exists())
        return false;
    // A file without any write permission counts as read-only, whoever runs the client.
    const QFile::Permissions write = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    return !target.isWritable() || !(target.permissions() & write);
}

void ClassBoard::saveBlackboard(bool save)
{
    if (!save)
        return;
    if (!whiteboardPanel_ || whiteboardPanel_->isHidden()) {
        autoToast("coursewareNotVisible");
        return;
    }
    // With the note board open beside the course both boards are saved, as a zip.
    const int type =
        noteBoard_ && noteBoard_->isVisible() && noteBoard_->virovovuContext() ? kZipOfPictures : kSinglePicture;
    const QPointer<ClassBoard> self = this;
    const QString path = chooseCoursePicturePath(type);
    // The board went with its page while the file was asked: nothing is left to save.
    if (!self)
        return;
    qDebug().noquote() << "ClassBoard::saveBlackboard: type" << type << "to" << path;
    if (path.isEmpty())
        return;
    if (isReadOnlyTarget(path)) {
        autoToast("filereadonly");
        return;
    }
    QObject *adapter = currentDocAdapter();
    if (!adapter || whiteboardPanel_->isHidden()) {
        autoToast("coursewareNotVisible");
        return;
    }
    auto strokes = QSharedPointer<QPixmap>::create();
    if (VirovovuContext *strokesArea = virovovuRoom_->contextByDocId(documentIdOf(adapter))) {
        if (!strokesArea->capture(strokes.data())) {
            qDebug() << "ClassBoard::saveBlackboard: the strokes could not be captured";
            return;
        }
    }
    const auto *document = qobject_cast<SlideAdapter *>(adapter);
    if (document && document->getDocType() == kH5DocumentType) {
        printPageForSave(adapter, path, type, strokes);
        return;
    }
    QPixmap page = sliderFrame()->grab();
    saveBlackboardHelper(path, type, page, strokes);
}

void ClassBoard::printPageForSave(QObject *adapter, const QString &path, int type,
                                  const QSharedPointer<QPixmap> &strokes)
{
    auto *web = qobject_cast<CefWebPPTAdapterAsync *>(adapter);
    if (!web) {
        qDebug() << "ClassBoard::saveBlackboard: the H5 page has no printable adapter";
        return;
    }
    QPointer<ClassBoard> self(this);
    web->printPageToPdf(
        [self, path, type, strokes](const QImage &image, bool ok, QPointer<QObject>) {
            if (!ok || !self) {
                qDebug() << "ClassBoard::saveBlackboard: the H5 page was not printed" << ok;
                return;
            }
            QPixmap page = QPixmap::fromImage(image);
            self->saveBlackboardHelper(path, type, page, strokes);
        },
        QPointer<QObject>(this));
}

QString ClassBoard::chooseCoursePicturePath(int type)
{
    MainWindow *window = MainWindow::instance();
    if (!window || !window->hasNoModalDialog() || !context())
        return QString();
    QString folder = context()->getRuntimeValue(QStringLiteral("CoursePicPath"));
    if (folder.isEmpty())
        folder = StandardPath::getDesktopPath(); // the XDG desktop stands in for USERPROFILE\\Desktop
    QString filter, extension;
    if (type == kSinglePicture) {
        filter = QStringLiteral("Images (*.jpg);;Images (*.png);;Images (*.bmp)");
        extension = QStringLiteral(".jpg");
    } else if (type == kZipOfPictures) {
        filter = QStringLiteral("zip (*.zip)");
        extension = QStringLiteral(".zip");
    }
    QString name;
    if (const ClassEntry *entry = context()->getCurrentClass())
        name = folder + QLatin1Char('/') + entry->getTitle() + QLatin1Char('_') +
               QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss")) + extension;
    UISettings *ui = UISettings::instance();
    QFileDialog dialog(nullptr, ui->getString(QStringLiteral("saveCourseware")), name, filter);
    if (context()->getLanguage() == QLatin1String("ch")) {
        dialog.setLabelText(QFileDialog::LookIn, ui->getString(QStringLiteral("lookIn")));
        dialog.setLabelText(QFileDialog::FileName, ui->getString(QStringLiteral("fileName")));
        dialog.setLabelText(QFileDialog::FileType, ui->getString(QStringLiteral("fileType")));
        dialog.setLabelText(QFileDialog::Accept, ui->getString(QStringLiteral("save")));
        dialog.setLabelText(QFileDialog::Reject, ui->getString(QStringLiteral("cancel")));
    }
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    window->setModalDialog(&dialog);
    QString result;
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        result = dialog.selectedFiles().first();
        context()->setRuntimeValue(QStringLiteral("CoursePicPath"), dialog.directory().absolutePath());
    }
    window->setModalDialog(nullptr);
    return result;
}

void ClassBoard::saveBlackboardHelper(const QString &path, int type, QPixmap &page,
                                      const QSharedPointer<QPixmap> &strokes)
{
    if (!strokes) {
        qDebug() << "ClassBoard::saveBlackboardHelper VirovovuBitmap == nullptr";
        return;
    }
    // Asked again here: an H5 page is printed after the dialog, and the target may have changed since.
    if (isReadOnlyTarget(path)) {
        autoToast("filereadonly");
        return;
    }
    if (!strokes->isNull()) {
        QPainter painter(&page);
        painter.drawPixmap(0, 0, *strokes);
    }
    if (type != kZipOfPictures) {
        if (!page.save(path) || !QFileInfo::exists(path))
            autoToast("failedToSaveBlackboard");
        return;
    }
    // The members are made in a folder of their own: files by the target keep their names.
    const QString base = QFileInfo(path).fileName().section(QLatin1Char('.'), 0, 0);
    QTemporaryDir members;
    const QString notePath = members.filePath(base + QStringLiteral("_noteboard.jpg"));
    const QString course = members.filePath(base + QStringLiteral("_virovovu.jpg"));
    if (VirovovuContext *note = noteBoard_ ? noteBoard_->virovovuContext() : nullptr) {
        QPixmap noteBoard;
        if (members.isValid() && note->capture(&noteBoard))
            noteBoard.save(notePath);
    }
    if (members.isValid())
        page.save(course);
    // Both pictures or none; asked before zipping, as a failed zip removes the file it was to replace.
    const bool zipped = QFileInfo::exists(notePath) && QFileInfo::exists(course) &&
                        JlCompress::compressFiles(path, {notePath, course});
    if (!zipped || !QFileInfo::exists(path))
        autoToast("failedToSaveBlackboard");
}

void ClassBoard::showCourseAreaAndNoteArea()
{
    qDebug() << "ClassBoard::showCourseAreaAndNoteArea:open noteboard";
    if (!noteBoard_)
        return;
    noteBoard_->show();
    ajustClassBoradContentSizeAndPos();
    noteBoard_->activateVirovovuFrame();
}

void ClassBoard::showCourseArea()
{
    qDebug() << "ClassBoard::showCourseArea:close noteboard";
    if (noteBoard_)
        noteBoard_->hide();
    ajustClassBoradContentSizeAndPos();
    if (auto *panel = qobject_cast<WhiteBoardPanel *>(whiteboardPanel_.data()))
        panel->notifyCurrentDocId();
}

/*
 * Turns one document's state (address, page, step, scroll rate, player rectangle) into commands of
 * the online-document session. notifyOpened announces the document itself, while synchronize
 * brings receivers up to date and splits into a control part for paged documents and a geometry
 * part for media players. onGeometryUpdated sends the same geometry command when the player
 * reports a change. Without a session no session command goes out, and the call simply returns.
 */
#include "docmanager/DocItem.h"

#include "adapter/imsession/DefaultOnlineDocSession.h"
#include "utils/utility/Utility.h"

#include <QDebug>
#include <QFileInfo>
#include <QWidget>

DocItem::DocItem(const QString &docId, QWidget *container, const QString &docName)
    : fileName_(QFileInfo(docName).fileName()), docId_(docId), docName_(docName), container_(container)
{
}

DocItem::~DocItem()
{
    delete adapter_;
}

QString DocItem::displayName() const
{
    return displayName_.isEmpty() ? QFileInfo(title()).fileName() : displayName_;
}

void DocItem::setTitle(const QString &title)
{
    storeTitle(title);
    // Sends title(), not the argument: an empty title clears the custom one, and listeners then
    // get the file name.
    emit signal_fileNameChanged(this->title());
}

void DocItem::syncJsStatus(const QString &receiverId)
{
    if (adapter_)
        adapter_->syncJsStatus(receiverId);
}

void DocItem::notifyOpened(const QString &receiverId)
{
    DefaultOnlineDocSession *session = DefaultOnlineDocSession::instance();
    if (!session)
        return;
    QString address = docName_;
    QStringList backups = backupUrls_;
    if (DocType::isMedia(docType_)) {
        // "a.mp4;b.mp4;c.mp4" goes out as address a.mp4 with backups b.mp4 and c.mp4; a single
        // address keeps backupUrls_.
        const QStringList parts = docName_.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        if (parts.size() > 1) {
            address = parts.first();
            backups = parts.mid(1);
        }
    }
    session->openDoc(docId_, docType_, address, title(), backups, receiverId);
}

void DocItem::synchronize(const QString &aspects, const QString &receiverId)
{
    const QString wanted = aspects.isEmpty() ? QStringLiteral("control|geometry") : aspects;
    if (wanted.contains(QLatin1String("control")))
        synchronizeControl(receiverId);
    if (wanted.contains(QLatin1String("geometry")))
        synchronizeGeometry(receiverId);
}

void DocItem::synchronizeControl(const QString &receiverId)
{
    if (!isPageSyncable())
        return;
    DefaultOnlineDocSession *session = DefaultOnlineDocSession::instance();
    if (!session)
        return;
    int page = getCurrentPageIndex();
    int step = getCurrentStepIndex();
    // For an H5 document a page below 1 is sent as page 1, step 0, so receivers are not sent to
    // page 0.
    if (docType_ == DocType::H5Courseware && page < 1) {
        qWarning() << "why? webppt, pageindex got 0.";
        page = 1;
        step = 0;
    }
    session->gotoDocPage(docId_, page, step, receiverId);
    if (adapter_) {
        const int sync = adapter_->getSyncDocType();
        if (sync == DocType::PdfPage || sync == DocType::WordPage || sync == DocType::ImageHostPage)
            session->scrollPage(docId_, page, getScrollRate(), receiverId);
    }
    syncJsStatus(receiverId);
}

void DocItem::synchronizeGeometry(const QString &receiverId)
{
    if (!isMediaDoc() || !container_)
        return;
    DefaultOnlineDocSession *session = DefaultOnlineDocSession::instance();
    if (!session)
        return;
    QRect rect = geometry();
    // From screen to container coordinates: with the container at (100, 50) on the screen, a
    // player at (300, 150) is sent as (200, 100). A full-screen rectangle is sent unchanged.
    if (!isFullScreen())
        rect.translate(-container_->mapToGlobal(QPoint(0, 0)));
    session->updateDocGeometry(docId_, isFullScreen(), isFixed(), rect, container_->width(), receiverId);
}

void DocItem::onGeometryUpdated(bool fullScreen, QRect geometry)
{
    const int width = container_ ? container_->width() : 0;
    const int height = container_ ? container_->height() : 0;
    qDebug().noquote() << "DocItem::onGeometryUpdated: fullScreen=" << fullScreen << geometry << width;
    // One pixel of excess is let through: in a container 800 wide, 801 passes and 802 is dropped.
    if (geometry.width() > width + 1 || geometry.height() > height + 1) {
        qWarning() << "error:DocItem::onGeometryUpdated:geometry excced scale";
        return;
    }
    DefaultOnlineDocSession *session = DefaultOnlineDocSession::instance();
    if (!session || !container_)
        return;
    QRect rect = geometry;
    if (!fullScreen)
        rect.translate(-container_->mapToGlobal(QPoint(0, 0)));
    session->updateDocGeometry(docId_, fullScreen, isFixed(), rect, width, QString());
}

/*
 * Holds one open document: the constructor picks the item for its type and has the matching page
 * bars made, and attachToContainer and detachToContainer move the slide and the bars into and out
 * of their host widgets. Without an item both of them do nothing. The adapter's subtype signal
 * drives the scroll bar of H5 documents through docSubtypeUpdate, and updateThumbnail takes the
 * picture that is shown for the document and stores it for a later restore.
 */
#include "docmanager/DocContainer.h"

#include "docmanager/DocItem.h"
#include "docmanager/DocWhiteboard.h"
#include "docmanager/MutiDocManager.h"
#include "docmanager/DocPageBars.h"
#include "docmanager/WebPPTDocItem.h"
#include "docmanager/image/ImageDocItem.h"
#include "docmanager/image/WebImageDocItem.h"
#include "docmanager/media/AVDocItem.h"
#include "docmanager/media/AiDocItem.h"
#include "docmanager/ppt/PPTDocItem.h"
#include "docmanager/whiteboard/WhiteBoardDocItem.h"
#include "model/serialization/serializationCenter.h"
#include "utils/utility/Utility.h"

#include <QBuffer>
#include <QDataStream>
#include <QDebug>
#include <QHBoxLayout>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <utility>

namespace {

// The page kinds for which docSubtypeUpdate shows the scroll bar; it is hidden for the others.
bool isScrollablePage(int syncType)
{
    return syncType == DocType::PdfPage || syncType == DocType::WordPage || syncType == DocType::ImageHostPage;
}

// The 800 x 450 rectangle centred on area.
QRect centredShot(const QRect &area)
{
    // A 1600 x 900 area at the origin gives a shot at (400, 225). In an area smaller than the shot
    // the offsets turn negative and the shot reaches past the edges.
    const QSize size(800, 450);
    return QRect(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2,
                 size.width(), size.height());
}

} // namespace

DocContainer::DocContainer(const QString &docId, QWidget *container, QWidget *controlBarHost, QWidget *scrollBarHost,
                           const QString &docName, int type, const QString &data, DocPageBars *bars)
    : bars_(bars), docId_(docId), container_(container), controlBarHost_(controlBarHost), scrollBarHost_(scrollBarHost),
      type_(type)
{
    if (DocType::isH5Page(type)) {
        // The H5 page types are folded into one here, so the later checks need a single
        // comparison; the item still gets the original type.
        type_ = DocType::H5Courseware;
        item_ = std::make_unique<WebPPTDocItem>(docId, container, docName, type);
    } else if (type == DocType::PowerPoint) {
        item_ = std::make_unique<PPTDocItem>(docId, container, docName);
    } else if (type == DocType::Image) {
        item_ = std::make_unique<ImageDocItem>(docId, container, docName);
    } else if (type == DocType::Whiteboard) {
        item_ = std::make_unique<WhiteBoardDocItem>(docId, container, docName);
    } else if (type == DocType::WebImage) {
        item_ = std::make_unique<WebImageDocItem>(docId, container, docName);
    } else if (type == DocType::Video) {
        item_ = std::make_unique<VideoDocItem>(docId, container, docName);
    } else if (type == DocType::Audio) {
        item_ = std::make_unique<AudioDocItem>(docId, container, docName);
    } else if (type == DocType::AiVideo) {
        item_ = std::make_unique<AiDocItem>(docId, container, docName, data);
    }
    // A type without an item stops here. type_ still holds it, which is enough for updateThumbnail
    // to choose a fixed icon.
    if (!item_)
        return;
    const bool pages = type_ == DocType::PowerPoint || type_ == DocType::H5Courseware;
    if (pages && !bars_)
        qWarning().noquote() << "DocContainer: no page bars were handed in for " + docId;
    // bars_ may be null, and the document then works without bars. Later methods reach bars_ only
    // after finding a bar, and a bar exists only if bars_ made it; keep that order when adding
    // calls.
    if (pages && bars_)
        pageControlBar_ = bars_->createControlBar(docId, item_->adapter());
    if (type_ == DocType::H5Courseware) {
        if (bars_) {
            // The control bar has to exist by now, because the scroll bar is created with a
            // pointer to it.
            scrollBar_ = bars_->createScrollBar(docId, item_->adapter(), scrollBarHost, pageControlBar_.data());
            topControlBar_ = bars_->createTopControlBar(item_->adapter());
        }
        connect(item_->adapter(), &SlideAdapter::signal_subTypeUpdate, this, &DocContainer::docSubtypeUpdate);
    }
}

DocContainer::~DocContainer()
{
    // A detached bar has no parent that would delete it, so it is done here. This body runs before
    // item_ is destroyed, so the bars go before the adapter they were created with.
    delete pageControlBar_.data();
    delete scrollBar_.data();
    delete topControlBar_.data();
}

QWidget *DocContainer::pageControlBar() const
{
    return pageControlBar_.data();
}

QWidget *DocContainer::scrollBar() const
{
    return scrollBar_.data();
}

SlideAdapter *DocContainer::adapter() const
{
    return item_ ? item_->adapter() : nullptr;
}

void DocContainer::putAlone(QWidget *host, QWidget *child)
{
    if (!host || !child)
        return;
    // A widget accepts no second layout while it has one, so the old one goes first. Deleting a
    // layout leaves its widgets alive as children of the host.
    delete host->layout();
    auto *layout = new QHBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(child);
}

void DocContainer::takeOut(QWidget *host, QWidget *child)
{
    if (!host || !host->layout())
        return;
    if (child)
        host->layout()->removeWidget(child);
    // The child is still parented to the host after this; a caller that wants it out completely
    // must also clear the parent.
    delete host->layout();
}

void DocContainer::attachToContainer()
{
    qInfo().noquote() << "DocContainer::attachToContainer, filepath:" << (item_ ? item_->docName() : QString());
    SlideAdapter *slide = adapter();
    if (!slide)
        return;
    if (pageControlBar_ && controlBarHost_) {
        putAlone(controlBarHost_, pageControlBar_.data());
        qInfo() << "DocContainer::attachToContainer, attach controlbar";
        bars_->showBar(pageControlBar_.data());
    }
    if (topControlBar_ && topControlBarHost_) {
        putAlone(topControlBarHost_, topControlBar_.data());
        qInfo() << "DocContainer::attachToContainer, attach topcontrolbar";
        bars_->showBar(topControlBar_.data());
    }
    // The scroll bar is put into the layout and also attached to its host through bars_, so
    // detaching has to undo both.
    if (scrollBar_ && scrollBarHost_) {
        putAlone(scrollBarHost_, scrollBar_.data());
        bars_->attachScrollBar(scrollBarHost_.data(), scrollBar_.data());
        bars_->showBar(scrollBar_.data());
    }
    if (slide->widget())
        putAlone(container_, slide->widget());
    // Simulated mouse input is on only between attach and detach. The layout update comes last,
    // when the slide is in its container and shown.
    slide->setSimulatedMouseEnabled(true);
    slide->show();
    slide->updateLayout(false);
}

void DocContainer::detachToContainer()
{
    qInfo().noquote() << "DocContainer::detachToContainer, filepath:" << (item_ ? item_->docName() : QString());
    SlideAdapter *slide = adapter();
    if (!slide)
        return;
    slide->setSimulatedMouseEnabled(false);
    slide->hide();
    // A bar without a host is still hidden and loses its parent; only the layout step needs the
    // host.
    for (const auto &[bar, host] : {std::make_pair(pageControlBar_.data(), controlBarHost_.data()),
                                     std::make_pair(topControlBar_.data(), topControlBarHost_.data())}) {
        if (!bar)
            continue;
        bars_->hideBar(bar);
        qInfo() << "DocContainer::attachToContainer, detach controlbar";
        if (host && host->layout()) {
            qInfo() << "DocContainer::attachToContainer, remove controlbar";
            takeOut(host, bar);
        }
        // The bar leaves the host's child list too, so a later host layout does not show it.
        bar->setParent(nullptr);
    }
    if (scrollBar_) {
        bars_->hideBar(scrollBar_.data());
        bars_->detachScrollBar(scrollBarHost_.data());
        takeOut(scrollBarHost_, scrollBar_.data());
        scrollBar_->setParent(nullptr);
    }
    // Unlike the bars, the slide's widget keeps the container as its parent and is merely hidden.
    takeOut(container_, slide->widget());
}

QPixmap DocContainer::takePicture() const
{
    if (type_ == DocType::PowerPoint) {
        // The deck's show is a window of its own over the container: only the screen has it.
        QScreen *screen = container_->screen();
        // Window 0 is the desktop, so the container's corner is mapped to global coordinates.
        // Whatever covers the container on the screen ends up in the picture too.
        const QPoint origin = container_->mapToGlobal(QPoint(0, 0));
        return screen ? screen->grabWindow(0, origin.x(), origin.y(), container_->width(), container_->height())
                      : QPixmap();
    }
    DocWhiteboard *whiteboard = MutiDocManager::instance()->whiteBoardPanel();
    QWidget *panel = whiteboard ? whiteboard->panelWidget() : nullptr;
    QPixmap picture;
    QPixmap strokes;
    if (type_ == DocType::H5Courseware) {
        // The page and the strokes are each cut to 800 x 450 around their own centre, so that they
        // line up when drawn from the same corner.
        picture = container_->grab(centredShot(container_->rect()));
        if (panel)
            strokes = panel->grab(centredShot(whiteboard->drawAreaRect()));
    } else {
        picture = container_->grab();
        // Moves only the left edge: a draw area 1000 wide starting at 0 is grabbed from 45 on, 955
        // wide.
        if (panel)
            strokes = panel->grab(whiteboard->drawAreaRect().adjusted(45, 0, 0, 0));
    }
    // Without a whiteboard panel strokes stays null and the page is returned alone.
    if (!picture.isNull() && !strokes.isNull()) {
        QPainter painter(&picture);
        painter.drawPixmap(0, 0, strokes);
    }
    return picture;
}

void DocContainer::updateThumbnail()
{
    // A hidden container is not grabbed, so a detached document keeps the picture from its last
    // visible time.
    if (container_ && container_->isVisible()) {
        // A picture that could not be taken keeps the previous one.
        const QPixmap picture = takePicture();
        if (!picture.isNull())
            thumbnail_ = picture;
    }
    // For these types a fixed icon replaces whatever was grabbed above; for video and audio the
    // second picture is the playing state.
    if (type_ == DocType::Video) {
        thumbnail_.load(QStringLiteral(":/icon/images/class_mangaer_video.png"));
        secondThumbnail_.load(QStringLiteral(":/icon/images/class_mangaer_video_playing.png"));
    } else if (type_ == DocType::Audio) {
        thumbnail_.load(QStringLiteral(":/icon/images/class_mangaer_audio.png"));
        secondThumbnail_.load(QStringLiteral(":/icon/images/class_mangaer_audio_playing.png"));
    } else if (type_ == DocType::Placeholder) {
        thumbnail_.load(QStringLiteral(":/icon/images/icon_primary_teacher_doc.png"));
        secondThumbnail_ = thumbnail_;
    }
    // The proportions are not kept: an 800 x 450 shot shrinks evenly by 5, while a container of
    // another shape is stretched to fit.
    if (!thumbnail_.isNull())
        thumbnail_ = thumbnail_.scaled(160, 90, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (!secondThumbnail_.isNull())
        secondThumbnail_ = secondThumbnail_.scaled(160, 90, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The stored picture is filed under the item's names, so without an item it stays in memory
    // only.
    if (!item_)
        return;
    QByteArray raw;
    QDataStream out(&raw, QIODevice::WriteOnly);
    // This is QDataStream's own pixmap format, so the reader has to stream it back in the same way
    // and not load it as an image file.
    out << thumbnail_;
    serializationCenter *store = serializationCenter::instance();
    const QString title = type_ == DocType::Whiteboard ? QString() : item_->title();
    // Under the class, not the user: the saved list's entries are the class's, and the restore
    // reads the picture back the same way.
    store->setDocSnapShot(raw, title, item_->docName(), store->classId(), store->institutionId());
}

void DocContainer::docSubtypeUpdate()
{
    SlideAdapter *slide = adapter();
    if (!slide || !scrollBar_ || !scrollBarHost_)
        return;
    // The page kind can change while the document is open, so the host, the attachment and the bar
    // are brought in line on each signal.
    if (isScrollablePage(slide->getSyncDocType())) {
        scrollBarHost_->show();
        bars_->attachScrollBar(scrollBarHost_.data(), scrollBar_.data());
        // isHidden() asks whether the bar itself was hidden; isVisible() would also be false
        // whenever a parent is not on screen.
        if (scrollBar_->isHidden())
            bars_->showBar(scrollBar_.data());
        bars_->adjustScrollStep(scrollBar_.data());
    } else {
        scrollBarHost_->hide();
        bars_->detachScrollBar(scrollBarHost_.data());
        if (!scrollBar_->isHidden())
            bars_->hideBar(scrollBar_.data());
    }
}

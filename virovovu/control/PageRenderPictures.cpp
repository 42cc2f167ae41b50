// Pictures placed on a page and completed after their upload, the clipboard, the tool, drawing
// switch and permission signals of the room, remote cursor labels, the host's command buttons
// and the teacher's drawing-time report.
#include "control/PageRender.h"

#include "data/MouseMoveData.h"
#include "interface/PageData.h"
#include "interface/VirovovuLog.h"
#include "model/DrawCommand.h"
#include "model/TextureStroke.h"
#include "user/BoardBackend.h"
#include "user/GlobalManager.h"
#include "user/IManager.h"
#include "user/RoomData.h"
#include "view/IVirovovu.h"
#include "view/VirovovuArea.h"

#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPixmap>
#include <QTemporaryFile>
#include <QUndoStack>
#include <QUrl>

// Places a picture as a stroke first and completes it later: drawImage returns the stroke's id, or
// -1 if none was made, and updateImageurl finds the stroke by that id and announces the change.
// Pasted pictures go to the view through insertImage instead of becoming strokes here. Pen changes
// and command buttons act on the same m_selection and m_undoStack as the input handlers, and
// mostly clear the selection first. A teacher's draw report needs its start call before its finish
// call, which sends the text.
int PageRender::drawImage(QString url)
{
    m_pressMode = PressNone;
    BrushDataPtr record(new BrushData);
    initBrushData(record);
    record->setImageUrl(url);
    record->setAction(ActionStart);
    Point centre;
    if (m_view)
        m_view->visibleCenter(centre);
    record->appendPoint(centre);
    record->setWidth(PictureWidth);
    record->setHeight(PictureHeight);
    m_currentStroke = m_strokeFactory.CreateStroke(record, m_pageData);
    if (!m_currentStroke) {
        VLOG("stroke is null");
        return -1;
    }
    m_currentStroke->setView(m_view);
    connect(m_currentStroke.data(), &Stroke::signal_strokeInRectNeedPaint, this, &PageRender::strokeInRectNeedPaint);
    addStroke(m_currentStroke);
    sendStroke(record);
    m_undoStack->push(new DrawCommand(this, m_currentStroke));
    // Switching to the select tool lets the user move or resize the new picture at once. The type
    // is changed on a copy of the room's pen, so its other settings stay.
    if (m_roomData) {
        Pen pen = m_roomData->getPen();
        pen.type = PenSelect;
        m_roomData->setPen(pen);
    }
    if (!m_selection.contains(m_currentStroke))
        dropSelection();
    IAuthorPtr frame = makeFrame(m_currentStroke);
    frame->update();
    m_selection.insert(m_currentStroke, frame);
    return record->strokeId();
}

// Matches the id together with the local user. There is no test for live strokes, so a picture
// deleted during its upload but still in the list gets its address too. A failed upload is stored
// and sent in the same way, with uploadResult false.
void PageRender::updateImageurl(int id, QString url, bool uploadResult)
{
    for (const StrokePtr &stroke : qAsConst(m_strokes)) {
        const BrushDataPtr record = stroke->data();
        if (record->strokeId() != id || record->userId() != localUserId())
            continue;
        record->setImageUrl(url);
        record->setUploaded(uploadResult);
        stroke->setData(record);
        if (!record->remote()) {
            CmdData command;
            command.setType(CmdChange);
            command.setStrokes({record});
            sendCommand(&command);
        }
        return;
    }
    VCRITICAL("do not find stoke when update image url");
}

void PageRender::insertImage(const QString &path, bool upload)
{
    if (m_view)
        m_view->insertImage(path, upload);
}

void PageRender::copyImageDataToClipboard()
{
    QList<StrokePtr> pictures;
    const QList<StrokePtr> selected = m_selection.keys();
    for (int i = selected.size() - 1; i >= 0; --i) {
        const StrokePtr &stroke = selected.at(i);
        // The cast to TextureStroke below relies on this test of the kind.
        if (stroke->kind() == 6 && isOwnLive(stroke))
            pictures.append(stroke);
    }
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (pictures.isEmpty()) {
        VLOG("no image stroke to copy");
        return;
    }
    auto *data = new QMimeData;
    markOwnClipboardData(data);
    // One picture is copied as image data, several as the addresses of their cached files. If the
    // single picture has no image yet, the clipboard still gets the marked data, without an image.
    if (pictures.size() == 1) {
        auto *picture = static_cast<TextureStroke *>(pictures.first().data());
        VLOG("select one image stroke, copy image data %s", VTEXT(picture->data()->imageUrl()));
        if (picture->image())
            data->setImageData(*picture->image());
    } else {
        QList<QUrl> urls;
        for (const StrokePtr &stroke : qAsConst(pictures)) {
            const QString path = TextureStroke::cachePath(stroke->data()->imageUrl());
            VLOG("copy image local cache path  %s", VTEXT(path));
            urls.append(QUrl::fromLocalFile(path));
        }
        data->setUrls(urls);
    }
    // QClipboard takes ownership of the data; without a clipboard it has to be deleted here.
    if (clipboard)
        clipboard->setMimeData(data);
    else
        delete data;
}

bool PageRender::tryPasteImageFromClipboard()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    const QMimeData *data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data)
        return false;
    // When the clipboard holds addresses, they alone decide the result and image data beside them
    // is not looked at. Local names ending in .jpg or .png count in either case: photo.PNG is
    // inserted, photo.gif is passed over.
    if (data->hasUrls()) {
        bool inserted = false;
        for (const QUrl &url : data->urls()) {
            VLOG("Clipboard file %s", VTEXT(url.toString()));
            const QString path = url.toLocalFile();
            if (!url.isLocalFile()
                || !(path.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive)
                     || path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)))
                continue;
            VLOG("paste image with local file %s", VTEXT(path));
            insertImage(path, true);
            inserted = true;
        }
        return inserted;
    }
    if (!data->hasImage())
        return false;
    const QImage image = qvariant_cast<QImage>(data->imageData());
    // Without a temporary folder that can be made, the name has no folder (the working folder).
    const QString folder = QDir().mkpath(QDir::tempPath()) ? QDir::tempPath() + QLatin1Char('/') : QString();
    // A private file of our own, not a guessable name in the shared temporary folder.
    QTemporaryFile file(folder + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz"))
                        + QStringLiteral("_XXXXXX.jpg"));
    // The file must outlive this object, because the view gets only its path. The failure branch
    // therefore has to remove it by hand.
    file.setAutoRemove(false);
    if (!file.open() || !image.save(&file, "JPG")) {
        VLOG("paste image data with local file failed %s", VTEXT(file.fileName()));
        file.remove();
        return false;
    }
    file.close();
    VLOG("paste image data with local file %s", VTEXT(file.fileName()));
    insertImage(file.fileName(), true);
    return true;
}

void PageRender::changeEnbaleDraw(bool candraw)
{
    // The room state's change reaches every page of every area: only the shown page, and only
    // when its drawing stops, hides the pointer, so that the others get one record for it.
    const bool hides = !candraw && m_drawEnabled && m_pageState == StateShown;
    // Set after hides has read the old value, and before the returns below, so that the switch
    // also holds on pages that send nothing.
    m_drawEnabled = candraw;
    if (!hides || !m_owner || !m_roomData)
        return;
    BoardBackend *room = backend();
    if (!room)
        return;
    MouseMoveData data;
    data.userId = QString::number(m_roomData->getUserId());
    data.shown = false;
    room->sendCursor(m_pageData ? m_pageData->docId : QString(), data);
    // The line names this source file, as every line of the library names its own.
    VLOG("EnableDraw change,send noshow mousemovelabel.");
}

void PageRender::changePermi(Virovovu::Permission)
{
    // Drawing rights reach the page only through the drawing switch.
}

void PageRender::showRemoteCursor(MouseMoveData *info)
{
    if (!info)
        return;
    // Keeps a copy of a user's first pen record only; a second one from the same user leaves it as
    // it is. The label in the view is updated for each call all the same.
    if (info->strokeType == PenPen && m_cursorRecords.find(info->userId) == m_cursorRecords.end())
        m_cursorRecords.emplace(info->userId, std::make_unique<MouseMoveData>(*info));
    if (m_view && m_pageData)
        m_view->updateUserCursor(info, m_pageData->areaWidth, m_pageData->areaHeight);
}

void PageRender::updateSmartEraserCursor(bool pressed)
{
    if (!m_view)
        return;
    QString name;
    // Sizes 3, 6 and 9 pick images 1, 2 and 3. Any other size, or no room data, gives the view an
    // empty pixmap.
    switch (m_roomData ? m_roomData->getPen().eraserSize : 0) {
    case 3: name = pressed ? QStringLiteral("ico_smart_eraser_press1.png") : QStringLiteral("ico_smart_eraser1.png"); break;
    case 6: name = pressed ? QStringLiteral("ico_smart_eraser_press2.png") : QStringLiteral("ico_smart_eraser2.png"); break;
    case 9: name = pressed ? QStringLiteral("ico_smart_eraser_press3.png") : QStringLiteral("ico_smart_eraser3.png"); break;
    default: break;
    }
    m_view->setCursorPixmap(name.isEmpty() ? QPixmap() : QPixmap(QStringLiteral(":/ico/images/") + name));
}

void PageRender::onPenChanged(const Pen &pen)
{
    VLOG("new stroke type : %s , docid %s,  pageid %d ", penTypeName(pen.type),
        m_pageData ? VTEXT(m_pageData->docId) : "", m_pageData ? m_pageData->pageId : -1);
    // A change of colour or size alone keeps the selection; only another tool clears it.
    if (pen.type == m_lastPenType)
        return;
    m_lastPenType = pen.type;
    clearSelection();
}

void PageRender::onCmdClicked(Virovovu::CmdType command)
{
    switch (command) {
    case Virovovu::CmdInsertImage:
        if (m_view)
            m_view->insertImage(QString(), true);
        break;
    case Virovovu::CmdDeleteSelection: deleteSelected(); break;
    case Virovovu::CmdClearPage: clearPage(); break;
    case Virovovu::CmdRedo:
        if (!m_undoStack)
            break;
        // Cleared before the redo, as for the undo below, so that no frame is left round a stroke
        // that the step removes or changes.
        clearSelection();
        m_undoStack->redo();
        break;
    case Virovovu::CmdUndo:
        if (!m_undoStack)
            break;
        clearSelection();
        m_undoStack->undo();
        break;
    default: break;
    }
}

void PageRender::clearUserCache()
{
    if (auto *area = dynamic_cast<VirovovuArea *>(m_view))
        area->clearUserCache();
}

// Replayed remote records only set the flag, so many changes cost a single rebuild here.
void PageRender::refreshIfPending()
{
    if (m_refreshPending)
        updateGeometry();
    m_refreshPending = false;
}

// Colour and size are taken at the start, so a pen changed during the stroke does not alter its
// report. Other roles than the teacher record nothing.
void PageRender::startDrawReport(bool own, const Pen &pen)
{
    if (!m_roomData || m_roomData->getRole() != Virovovu::RoleTeacher)
        return;
    DrawReport &report = drawReport(own);
    report.color = pen.color;
    report.size = pen.size;
    report.start = report.sinceBase();
}

void PageRender::finishDrawReport(bool own)
{
    if (!m_roomData || m_roomData->getRole() != Virovovu::RoleTeacher)
        return;
    DrawReport &report = drawReport(own);
    report.end = report.sinceBase();
    // A start of 1000, an end of 1500, tag 7, colour 0xff0000 and size 3 give
    // v1-1-1000-1500-500-7-ff0000-3; the colour is written in hexadecimal without padding.
    const QString text = QStringLiteral("v1-1-%1-%2-%3-%4-%5-%6")
                             .arg(report.start)
                             .arg(report.end)
                             .arg(report.end - report.start)
                             .arg(report.tag)
                             .arg(report.color, 0, 16)
                             .arg(report.size);
    if (BoardBackend *room = backend())
        room->sendReport(text);
}

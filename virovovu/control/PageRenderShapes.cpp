// Lines, arrows, rectangles, triangles, ellipses and texts from the local user's input, and the
// page's link to the drawing widget's text editor while it is the shown page.
#include "control/PageRender.h"

#include "control/LayerCache.h"
#include "interface/PageData.h"
#include "interface/VirovovuLog.h"
#include "model/DrawCommand.h"
#include "model/TextChangedCommand.h"
#include "user/RoomData.h"
#include "view/IVirovovu.h"
#include "view/VirovovuArea.h"

#include <QUndoStack>

namespace {

// Default sizes of a shape placed by a click.
constexpr int TriangleWidth = 100;
constexpr int TriangleHeight = 86;
constexpr int BoxSide = 100;

BrushDataPtr stepRecord(int action, const Point &point)
{
    BrushDataPtr step(new BrushData);
    step->setAction(action);
    step->appendPoint(point);
    return step;
}

} // namespace

void PageRender::onDrawLine(const Point &point, int action)
{
    if (action == MousePress) {
        m_currentStroke = beginStroke(BrushDataPtr(new BrushData), point);
        if (!m_currentStroke)
            return;
        addStroke(m_currentStroke);
        m_drawing = true;
    } else if (action == MouseMove) {
        if (!m_drawing || !m_currentStroke)
            return;
        QRect dirty = m_currentStroke->boundingRect();
        m_currentStroke->compoundStoke(stepRecord(ActionContinue, point), true);
        dirty = dirty.united(m_currentStroke->boundingRect());
        m_inProgress.insert(m_currentStroke);
        repaintTop(dirty);
    } else if (action == MouseRelease) {
        if (!m_drawing || !m_currentStroke)
            return;
        m_drawing = false;
        m_currentStroke->compoundStoke(stepRecord(ActionEnd, point), true);
        const Point first = m_currentStroke->data()->points().value(0);
        m_inProgress.remove(m_currentStroke);
        if (first.x == point.x && first.y == point.y) {
            // Released where it started: no line.
            dropStroke(m_currentStroke);
            return;
        }
        sendStroke(m_currentStroke->data());
        m_undoStack->push(new DrawCommand(this, m_currentStroke));
        const QRect r = m_currentStroke->boundingRect();
        const QList<StrokePtr> one{m_currentStroke};
        repaintStrokes(&one, &r, BaseLayer);
        requestUpdate(&r);
    }
}

void PageRender::onDrawLineArrow(const Point &point, int action)
{
    onDrawLine(point, action);
}

void PageRender::onDrawRect(const Point &point, int action)
{
    onDrawGeometric(point, action, BoxSide, BoxSide);
}

void PageRender::onDrawTriangle(const Point &point, int action)
{
    onDrawGeometric(point, action, TriangleWidth, TriangleHeight);
}

void PageRender::onDrawEllipse(const Point &point, int action)
{
    onDrawGeometric(point, action, BoxSide, BoxSide);
}

void PageRender::onDrawGeometric(const Point &point, int action, int defaultWidth, int defaultHeight)
{
    if (action == MousePress) {
        m_pressPoint = point;
        m_drawing = true;
        if (hitHandle(point)) {
            m_pressMode = PressResize;
            m_dragStarted = false;
        } else if (isOwnLive(m_currentStroke) && m_currentStroke->hitTest(point) && m_selection.contains(m_currentStroke)) {
            m_pressMode = PressMove;
            m_dragStarted = false;
        } else {
            m_pressMode = PressNew;
            m_currentStroke = beginStroke(BrushDataPtr(new BrushData), point, QSize(defaultWidth, defaultHeight));
            if (!m_currentStroke) {
                m_drawing = false;
                m_pressMode = PressNone;
                return;
            }
            addStroke(m_currentStroke);
        }
    } else if (action == MouseMove) {
        if (m_drawing)
            onShapeDragMove(point);
    } else if (action == MouseRelease) {
        if (!m_drawing)
            return;
        const int dx = point.x - m_pressPoint.x;
        const int dy = point.y - m_pressPoint.y;
        // A move or resize ends its gesture too: left set, the next tool's moves would take the
        // moved stroke for one being drawn and reshape it.
        if (m_pressMode == PressResize) {
            resizeSelection(dx, dy, true);
            m_pressMode = PressNone;
            m_drawing = false;
            return;
        }
        if (m_pressMode == PressMove) {
            moveSelection(dx, dy, true);
            m_pressMode = PressNone;
            m_drawing = false;
            return;
        }
        m_pressMode = PressNone;
        m_drawing = false;
        if (!m_currentStroke || !m_currentStroke->boundingRect().isValid())
            return;
        sendStroke(m_currentStroke->data());
        m_undoStack->push(new DrawCommand(this, m_currentStroke));
        m_inProgress.remove(m_currentStroke);
        QRect r;
        if (!m_selection.contains(m_currentStroke))
            takeSelection(&r);
        // A frame only to know what the shape covers; the new shape is not selected.
        IAuthorPtr frame = makeFrame(m_currentStroke);
        frame->setView(m_view);
        r = r.united(frame->outerRect());
        frame->update();
        const QList<StrokePtr> one{m_currentStroke};
        repaintStrokes(&one, &r, BaseLayer);
        requestUpdate(&r);
    }
}

void PageRender::onDrawText(const Point &point, int action)
{
    if (action == MousePress) {
        if (hitHandle(point)) {
            if (m_view)
                m_view->finishTextEdit();
            onCursorMousePressSelectForText(point);
            return;
        }
        if (m_currentStroke && editCurrentText(point)) {
            m_pressMode = PressNone;
            return;
        }
        const int fontSize = m_roomData ? m_roomData->getFont().size : 0;
        const int offset = fontSize == 15 ? 12 : fontSize == 30 ? 30 : 23;
        const Point origin(point.x, point.y - offset);
        if (m_view)
            m_view->startTextEdit(origin, QString());
        m_textOrigin = origin;
        m_pressMode = PressNew;
    } else if (action == MouseMove) {
        onCursorMouseMoveSelectForText(point);
    } else if (action == MouseRelease) {
        onCursorMouseReleaseSelectForText(point);
    }
}

bool PageRender::isCurrentText() const
{
    return m_currentStroke && m_currentStroke->data()->pen().type == PenText;
}

void PageRender::onTextEditMouseRelease(QPoint &pos)
{
    onDrawText(Point(pos.x(), pos.y()), MouseRelease);
    VLOG("onTextEditMouseRelease");
}

void PageRender::onTextEditStarted(QString text, QRect)
{
    if (text.isEmpty()) {
        BrushDataPtr record(new BrushData);
        initBrushData(record);
        const Font font = m_roomData ? m_roomData->getFont() : Font();
        record->setText(TextDrawable(text, font.family, char(font.size)));
        record->setAction(ActionStart);
        record->setWidth(0);
        record->setHeight(0);
        m_currentStroke = m_strokeFactory.CreateStroke(record, m_pageData);
        if (!m_currentStroke) {
            VLOG("stroke is null");
            return;
        }
        // A room that takes whole strokes learns of the text when its editing ends.
        if (!sendsWholeStrokes())
            sendStroke(m_currentStroke->data());
        addStroke(m_currentStroke);
    }
    // Only a text takes the editor's content; the current stroke may be a shape drawn last.
    if (!isCurrentText())
        return;
    m_pendingTextCommand = std::make_unique<TextChangedCommand>(this, m_currentStroke);
    if (!m_pendingTextCommand->isBeforeEmpty())
        m_pendingTextCommand->hideForEdit();
    m_pressMode = PressNone;
    QRect r;
    if (!m_selection.contains(m_currentStroke))
        takeSelection(&r);
    // The text under the editor is framed anew, also an existing one that hideForEdit unselected.
    IAuthorPtr frame = makeFrame(m_currentStroke);
    m_selection.insert(m_currentStroke, frame);
    r = r.united(frame->outerRect());
    frame->update();
    repaintTop(r.adjusted(-5, -5, 5, 5));
}

void PageRender::onTextEditChanged(QString text, QRect rect, bool)
{
    // A text record given to a shape drawn last would corrupt it: only a text takes the change.
    if (!isCurrentText())
        return;
    BrushDataPtr record(new BrushData);
    initBrushData(record);
    const Font font = m_roomData ? m_roomData->getFont() : Font();
    record->setText(TextDrawable(text, font.family, char(font.size)));
    record->setAction(ActionContinue);
    record->appendPoint(Point(m_textOrigin.x + rect.x(), m_textOrigin.y + rect.y()));
    record->setWidth(short(rect.width()));
    record->setHeight(short(rect.height()));
    record->updateTextPosition(rect.width());
    m_currentStroke->compoundStoke(record, true);
    if (!sendsWholeStrokes())
        sendStroke(m_currentStroke->data());
    for (auto it = m_selection.cbegin(); it != m_selection.cend(); ++it)
        it.value()->update();
    QRect r;
    selectionRect(&r);
    r.setWidth(r.width() + 30);
    if (m_lastTextRect.contains(r))
        r = m_lastTextRect;
    repaintTop(r);
    m_lastTextRect = r;
}

void PageRender::onTextEditCompeleted(QString, QRect)
{
    if (!m_pendingTextCommand)
        return;
    std::unique_ptr<TextChangedCommand> command = std::move(m_pendingTextCommand);
    command->setAfter();
    if (command->isBeforeEmpty()) {
        const BrushDataPtr after = command->after();
        if (!after || after->text().text.isEmpty()) {
            // A new text left empty: the others drop it too.
            BrushDataPtr record(new BrushData);
            initBrushData(record);
            record->setAction(ActionRemove);
            if (m_currentStroke) {
                m_currentStroke->compoundStoke(record, true);
                if (!sendsWholeStrokes())
                    sendStroke(m_currentStroke->data());
                // The text leaves the page, so its frame leaves the selection and the paper with it.
                const IAuthorPtr frame = m_selection.take(m_currentStroke);
                dropStroke(m_currentStroke);
                if (frame)
                    repaintTop(frame->outerRect());
            }
            return;
        }
        m_undoStack->push(command.release());
        return;
    }
    if (!command->isChanged()) {
        command->applyAfter();
        return;
    }
    m_undoStack->push(command.release());
}

void PageRender::abandonTextEdit()
{
    if (m_pendingTextCommand && m_currentStroke && !m_currentStroke->data()->text().text.isEmpty()) {
        m_currentStroke->data()->setAction(ActionTextFinished);
        // A text still on the page (a new one joins it when the editor opens) is not listed twice.
        if (!m_strokes.contains(m_currentStroke))
            addStroke(m_currentStroke);
    }
    m_pendingTextCommand.reset();
}

void PageRender::activate()
{
    auto *area = dynamic_cast<VirovovuArea *>(m_view);
    if (area && !m_textSignalsConnected) {
        connect(area, &VirovovuArea::signal_textEditCompeleted, this, &PageRender::onTextEditCompeleted);
        connect(area, &VirovovuArea::signal_textEditChanged, this, &PageRender::onTextEditChanged);
        connect(area, &VirovovuArea::signal_textEditStarted, this, &PageRender::onTextEditStarted);
        connect(area, &VirovovuArea::signal_textEditMouseRelease, this, &PageRender::onTextEditMouseRelease);
        m_textSignalsConnected = true;
    }
    m_pageState = StateShown;
    // The room's switch, not true: a page shown while drawing is off must not take itself as
    // drawing, or leaving it would tell the others once more to hide the pointer.
    changeEnbaleDraw(!m_roomData || m_roomData->isDrawEnabled());
    m_activationTime = QDateTime::currentDateTime();
}

void PageRender::deactivate()
{
    auto *area = dynamic_cast<VirovovuArea *>(m_view);
    if (m_textSignalsConnected) {
        if (area) {
            // An open editor hands its text to this page before the page lets go of it.
            if (area->isTextEditing())
                area->textEditorFocusOut();
            disconnect(area, &VirovovuArea::signal_textEditCompeleted, this, &PageRender::onTextEditCompeleted);
            disconnect(area, &VirovovuArea::signal_textEditChanged, this, &PageRender::onTextEditChanged);
            disconnect(area, &VirovovuArea::signal_textEditStarted, this, &PageRender::onTextEditStarted);
            disconnect(area, &VirovovuArea::signal_textEditMouseRelease, this, &PageRender::onTextEditMouseRelease);
        }
        m_textSignalsConnected = false;
    }
    // A shown page keeps its base layer, so that showing it again need not paint every stroke.
    if (area && m_layerCache && m_pageState == StateShown && !area->baseLayer().isNull()) {
        m_keptBase = area->baseLayer();
        m_layerCache->kept(this, qint64(m_keptBase.width()) * m_keptBase.height() * m_keptBase.depth() / 8);
    }
    baseChanging(nullptr);
    if (m_view) {
        m_view->clipImage(nullptr);
        m_view->clear(nullptr, BothLayers);
        m_view->endPaint();
    }
    // Still shown here: the page leaving the screen hides the pointer it showed.
    changeEnbaleDraw(false);
    m_pageState = StateHidden;
}
